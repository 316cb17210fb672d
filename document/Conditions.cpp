/*
 * Turns the text fields of the conditions into checked values and hands those values to the
 * planner. readConditions parses the numbers through intero, then checks the dates against the
 * year just read, and finally the size of the grid and the amount of work they imply; the first
 * failure ends it with an Italian sentence. applyConditions copies accepted conditions into a
 * TTurni. daysAsSundays is the one place here that decides which holidays count as Sundays, so its
 * users agree on them.
 */
#include "Conditions.h"

#include <limits>
#include <optional>

#include "Calendario.h"
#include "GridFile.h"
#include "Holidays.h"
#include "TTurniUnit.h"

namespace {

// Marks a field without a limit of its own. It is still enforced as the largest 32-bit value; only
// the wording of the messages changes.
constexpr int32_t kSenzaMassimo = std::numeric_limits<int32_t>::max();

QString intervallo(int32_t minimo, int32_t massimo)
{
    if (massimo == kSenzaMassimo)
        return QStringLiteral("almeno %1").arg(minimo);
    return QStringLiteral("ammessi da %1 a %2").arg(minimo).arg(massimo);
}

// The integer in a field, within minimo..massimo; otherwise a sentence that says what is
// wrong with it. A number beyond 32 bits is reported as too large (or too small), not as
// text that is no number, since the field shows digits only.
std::optional<int32_t> intero(
    const QString& testo, const QString& nome, int32_t minimo, int32_t massimo, QString* errore)
{
    const QString t = testo.trimmed();
    // The error pointer may be null when the caller only wants to know whether the text is valid.
    // Returning nullopt lets each check below fail in one statement.
    auto sbaglia = [&](const QString& perche) {
        if (errore)
            *errore = nome + QStringLiteral(": ") + perche + QLatin1Char('.');
        return std::nullopt;
    };
    if (t.isEmpty())
        return sbaglia(QStringLiteral("il campo è vuoto (%1)").arg(intervallo(minimo, massimo)));
    qsizetype i = t.startsWith(QLatin1Char('-')) ? 1 : 0;
    // A lone minus sign has no digits, and the loop below would let it through because it would
    // have nothing to look at.
    if (i == t.size())
        return sbaglia(QStringLiteral("«%1» non è un numero intero").arg(t));
    // Only the digits 0 to 9 pass, so a plus sign, a decimal point or inner spaces are refused.
    // This also means that a conversion failing later can only be a number too long for 64 bits.
    for (qsizetype k = i; k < t.size(); ++k)
        if (t[k] < QLatin1Char('0') || t[k] > QLatin1Char('9'))
            return sbaglia(QStringLiteral("«%1» non è un numero intero").arg(t));
    bool ok = false;
    const qlonglong valore = t.toLongLong(&ok);
    const bool negativo = i == 1;
    // The conversion gives no usable value on overflow, so the sign alone tells which side was
    // exceeded.
    if (!ok && negativo)
        return sbaglia(
            QStringLiteral("%1 è troppo piccolo (%2)").arg(t, intervallo(minimo, massimo)));
    // 3000000000 fits in 64 bits but not in 32: it is caught by the comparison and, for a field
    // without its own maximum, reported with "al massimo 2147483647".
    if (!ok || valore > massimo)
        return sbaglia(
            QStringLiteral("%1 è troppo grande (%2)")
                .arg(t,
                    massimo == kSenzaMassimo ? QStringLiteral("al massimo %1").arg(massimo)
                                             : intervallo(minimo, massimo)));
    // Where the minimum is just that of the 32-bit type the number is called too small; elsewhere
    // it is not allowed, as in "0 non è ammesso (almeno 1)".
    if (valore < minimo)
        return sbaglia(QString::fromUtf8(minimo == std::numeric_limits<int32_t>::min()
                ? "%1 è troppo piccolo (%2)"
                : "%1 non è ammesso (%2)")
                           .arg(t, intervallo(minimo, massimo)));
    return static_cast<int32_t>(valore);
}

QString dayDateText(const QDate& data)
{
    return data.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace

QString yearError(const QString& testo)
{
    // The parsed value is dropped: the string stays empty unless intero reports something.
    QString errore;
    intero(testo, QStringLiteral("Anno di elaborazione"), kMinYear, kMaxYear, &errore);
    return errore;
}

bool readConditions(const ConditionFields& campi, Conditions* out, QString* errore)
{
    // Everything is collected in a local copy and assigned to *out at the very end, so a failed
    // reading leaves the caller's conditions as they were.
    Conditions c;
    struct Campo {
        const QString& testo;
        const char* nome;
        int32_t minimo, massimo;
        int32_t& valore;
    };
    const int32_t minimoInt = std::numeric_limits<int32_t>::min();
    // Each row ties a field's text and limits to the member of `c` that receives the number.
    // Fields are checked in this order, so the order decides which error is reported when several
    // are wrong.
    const Campo elenco[] = {
        { campi.anno, "Anno di elaborazione", kMinYear, kMaxYear, c.anno },
        { campi.lavoratori, "Numero lavoratori presenti", 1, kSenzaMassimo, c.lavoratori },
        { campi.numTurni, "Numero turni", 1, kMaxShifts, c.numTurni },
        { campi.lavPerTurno, "Lavoratori per turno", 1, kSenzaMassimo, c.lavPerTurno },
        { campi.ripTurni, "Ripetizione turno preferibile", 1, kSenzaMassimo, c.ripTurni },
        { campi.tipoScacchiera, "Tipo scacchiera turno", minimoInt, kSenzaMassimo,
            c.tipoScacchiera },
        { campi.maxGGCons, "Massimo giorni consecutivi", 1, kMaxConsecutiveDays, c.maxGGCons },
    };
    for (const Campo& campo : elenco) {
        const auto v = intero(
            campo.testo, QString::fromUtf8(campo.nome), campo.minimo, campo.massimo, errore);
        if (!v)
            return false;
        campo.valore = *v;
    }
    c.noLavDomenica = campi.noLavDomenica;
    c.dataDa = campi.dataDa;
    c.dataA = campi.dataA;
    c.holidaysAsSundays = campi.holidaysAsSundays;
    if (!readLocalHolidays(campi.localHolidays, &c.localHolidays, errore))
        return false;

    auto sbaglia = [&](const QString& testo) {
        if (errore)
            *errore = testo;
        return false;
    };
    for (const auto& [data, nome] :
        { std::pair { c.dataDa, "Dal giorno" }, std::pair { c.dataA, "Al giorno" } }) {
        // Needs c.anno, which the loop over the fields has already set. Both dates must lie in
        // that year; equal dates pass the next check and give a period of one day.
        if (!data.isValid() || data.year() != c.anno)
            return sbaglia(QStringLiteral("%1: la data deve cadere nell'anno %2.")
                               .arg(QString::fromUtf8(nome))
                               .arg(c.anno));
    }
    if (c.dataDa > c.dataA)
        return sbaglia(QStringLiteral("Dal giorno (%1) è successivo ad Al giorno (%2): nessun "
                                      "giorno da pianificare.")
                           .arg(dayDateText(c.dataDa), dayDateText(c.dataA)));

    // The layout the conditions give must fit what a grid file and a worksheet hold: beyond
    // it the grid and the planner would take memory without limit.
    const int64_t L = c.lavoratori, S = int64_t(c.numTurni) * c.lavPerTurno;
    // With 10 workers, 3 shifts and 2 workers per shift this is 20 + 6 + 4 = 30 rows; a year of
    // 365 days has 366 columns, which makes 10980 cells. The 64-bit types matter, as the workers
    // alone may fill 32 bits.
    const int64_t righe = 2 * L + S + 4;
    const int64_t colonne = int64_t(c.giorniAnno()) + 1;
    QString massimo;
    // Rows are tested first, so the number of cells is computed only for a row count already
    // within its limit.
    if (righe > kGridFileMaxRows)
        massimo = QStringLiteral("%1 righe").arg(kGridFileMaxRows);
    else if (righe * colonne > kGridFileMaxCells)
        massimo = QStringLiteral("%1 celle (righe per colonne)").arg(kGridFileMaxCells);
    // Tested only for a grid that fits; otherwise the size message below is the one shown.
    if (massimo.isEmpty() && computationWork(c) > kMaxWork)
        return sbaglia(QStringLiteral("Le condizioni chiedono al calcolo troppo lavoro: %1 posti "
                                      "(giorni per «Numero turni» per «Lavoratori per turno») per "
                                      "%2 «Numero lavoratori presenti» fanno %3, il massimo è %4. "
                                      "Ridurre uno di questi campi.")
                           .arg(int64_t(c.giorniAnno()) * c.numTurni * c.lavPerTurno)
                           .arg(c.lavoratori)
                           .arg(computationWork(c))
                           .arg(kMaxWork));
    if (!massimo.isEmpty())
        return sbaglia(QStringLiteral("Le condizioni danno una griglia di %1 righe e %2 colonne: "
                                      "il massimo è %3. Ridurre il numero di lavoratori, di turni "
                                      "o di lavoratori per turno.")
                           .arg(righe)
                           .arg(colonne)
                           .arg(massimo));
    *out = c;
    return true;
}

int64_t computationWork(const Conditions& c)
{
    // In floating point: the fields alone may multiply beyond 64 bits.
    const double lavoro = double(c.giorniAnno()) * c.numTurni * c.lavPerTurno * c.lavoratori;
    // The threshold lies a little under the 64-bit maximum of about 9.22e18, so the cast is never
    // out of range; larger products are reported as INT64_MAX, which still compares as too much.
    // 365 days, 3 shifts, 2 places and 10 workers give 21900.
    return lavoro > 9e18 ? INT64_MAX : int64_t(lavoro);
}

std::vector<int32_t> daysAsSundays(const Conditions& c)
{
    return c.holidaysAsSundays ? GiorniFestivi(c.anno, c.localHolidays) : std::vector<int32_t> {};
}

// Does no checking of its own: it expects conditions accepted by readConditions, in particular
// valid dates, whose parts are taken one by one here.
void applyConditions(const Conditions& c, TTurni& turni)
{
    turni.SetAnno(c.anno);
    turni.SetLavoratori(c.lavoratori);
    turni.SetNumTurni(c.numTurni);
    turni.SetRipTurni(c.ripTurni);
    turni.SetLavPerTurno(c.lavPerTurno);
    turni.SetTipoScacchiera(c.tipoScacchiera);
    turni.SetMaxGGCons(c.maxGGCons);
    turni.SetNoLavDomenica(c.noLavDomenica);
    turni.SetDataDa(CodificaData(c.dataDa.year(), c.dataDa.month(), c.dataDa.day()));
    turni.SetDataA(CodificaData(c.dataA.year(), c.dataA.month(), c.dataA.day()));
    turni.SetGiorniComeDomenica(daysAsSundays(c));
}
