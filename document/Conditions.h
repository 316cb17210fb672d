#pragma once

#include <QDate>
#include <QString>
#include <cstdint>
#include <vector>

#include "Festivi.h"

class TTurni;

// The conditions of a rota as the user typed them on the "Condizioni" tab.
struct ConditionFields {
    QString anno;
    QString lavoratori;
    QString numTurni;
    QString lavPerTurno;
    QString ripTurni;
    QString tipoScacchiera;
    QString maxGGCons;
    bool noLavDomenica = false;
    QDate dataDa;
    QDate dataA;
    QString localHolidays; // "Festivi locali": day/month pairs
    bool holidaysAsSundays = false; // "Festivi come domenica"
    // How far a count may stray before the check calls it unfair, and whether "Equilibra"
    // follows "Calcola!": settings of the plan, not of the planner.
    int32_t toleranceDays = 2;
    int32_t tolerancePercent = 5;
    bool balanceAfterCompute = false; // "Equilibra dopo il calcolo"

    bool operator==(const ConditionFields&) const = default;
};

// The conditions once read and checked: every value is one the planner and the grid layout
// can work with, so applying them cannot fail half-way.
struct Conditions {
    int32_t anno = 0;
    int32_t lavoratori = 0;
    int32_t numTurni = 0;
    int32_t lavPerTurno = 0;
    int32_t ripTurni = 0;
    int32_t tipoScacchiera = 0;
    int32_t maxGGCons = 0;
    bool noLavDomenica = false;
    QDate dataDa;
    QDate dataA;
    std::vector<TGiornoMese> localHolidays;
    bool holidaysAsSundays = false;

    int32_t giorniAnno() const { return QDate(anno, 1, 1).daysInYear(); }
};

inline constexpr int32_t kMinYear = 1900;
inline constexpr int32_t kMaxYear = 9999;
inline constexpr int32_t kMaxShifts = 12;
// A run of work cannot be longer than the longest year: any larger maximum of consecutive
// days means the same as this one, and near 2^31 the planner's look-back window would
// overflow.
inline constexpr int32_t kMaxConsecutiveDays = 366;
// The planner's work grows with the places to fill times the workers it may look at: beyond
// this the largest cases would take minutes instead of seconds.
inline constexpr int64_t kMaxWork = 5'000'000'000;

// Places of the year (days x shifts x workers per shift) times the workers.
int64_t computationWork(const Conditions& c);

// Reads and checks the fields. On failure answers false, leaves *out as it was and sets
// *errore to an Italian sentence that names the field and what it admits.
bool readConditions(const ConditionFields& campi, Conditions* out, QString* errore);

// Checks the year field alone, for the hint shown beside it while the user types: empty
// when the text is a year the program works with.
QString yearError(const QString& testo);

// Day numbers of the year that the rules take for Sundays: the holidays, national and local,
// when they count as Sundays; none otherwise.
std::vector<int32_t> daysAsSundays(const Conditions& c);

// Copies the conditions into the planner's properties.
void applyConditions(const Conditions& c, TTurni& turni);
