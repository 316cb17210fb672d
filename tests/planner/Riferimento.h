/*
 * Fills a year's grid of shift cells, one place at a time. The fields are set first, then
 * Inizializza sizes the grid, and Calcola walks days, shifts and places in that order. For a place
 * still open it zeroes the scores, has Punteggi rate the workers and lets Scrive give the best one
 * a run of days. A run reaches past the current day, so later days can find their places already
 * taken. Cells and the counters in Sq are the shared state: each step reads what earlier runs left
 * there.
 */
#pragma once

// A second planner written step for step the plain way: text cells re-read every time,
// every phase its own loop over all workers, no early exits. The real planner keeps parsed
// cells, fuses loops and skips passes that cannot change anything; comparing the two on
// random cases shows that none of that changes a result.

#include <array>
#include <string>
#include <vector>

#include "TTurniUnit.h"

struct Riferimento {
    int32_t Anno = 2021, NumTurni = 0, RipTurni = 0, TipoScacchiera = 0, Lavoratori = 0,
            LavPerTurno = 0, MaxGGCons = 0;
    bool NoLavDomenica = false;
    TDateTime DataDa = 0, DataA = 0;
    std::vector<TSquadra> Sq;
    // Workers and days are numbered from 1, so row 0 and column 0 stand for nobody and no day;
    // column 366 serves leap years.
    std::vector<std::vector<std::string>> M;

    static bool numero(const std::string& t, int32_t& v) { return ProvaStrToInt(t, v); }
    TDateTime data(int32_t g) const { return DataDelGiorno(Anno, g); }
    std::string& cella(int32_t i, int32_t g)
    {
        ControllaIndice(i, 0, int64_t(M.size()) - 1, "lavoratore");
        ControllaIndice(g, 0, 366, "giorno");
        return M[i][g];
    }
    TSquadra& sq(int32_t i)
    {
        ControllaIndice(i, 0, int64_t(Sq.size()) - 1, "lavoratore");
        return Sq[i];
    }
    // Shifts and months count from 1 while the array starts at 0. The check stops a thirteenth
    // shift before it reads past the twelve entries.
    static int32_t& voce(std::array<int32_t, 12>& a, int32_t k)
    {
        ControllaIndice(k, 1, 12, "voce");
        return a[k - 1];
    }

    void Inizializza()
    {
        if (Lavoratori < 1)
            return;
        const int32_t n = SommaControllata(Lavoratori, 1);
        // resize keeps the text of existing rows, so cells typed beforehand survive a second call
        // while the counters below restart from zero.
        M.resize(n, std::vector<std::string>(367));
        Sq.resize(n);
        for (int32_t i = 1; i <= Lavoratori; ++i) {
            Sq[i].UltGiorno = 0;
            Sq[i].GiorniLav = Sq[i].Domeniche = 0;
            Sq[i].RipTurno.fill(0);
            Sq[i].GGPerMese.fill(0);
        }
    }

    // Counts the cells holding a number above 0 in the MaxGGCons days before giorno. For day 10
    // and a limit of 6 it reads days 4 to 9, so a result of 6 means none of them was free.
    int32_t Precedenti(int32_t lav, int32_t giorno)
    {
        int32_t conta = 0;
        int32_t g = DifferenzaControllata(giorno, MaxGGCons);
        if (g < 1)
            g = 1;
        // A Sunday found in the window moves its start back one day: in the case of day 10 and
        // limit 6, days 3 to 9 are counted instead of 4 to 9. The start is clamped again because
        // it may have dropped to 0.
        if (NoLavDomenica) {
            TDateTime d = data(g);
            bool aggiunge = false;
            const int32_t fine = SommaControllata(g, MaxGGCons);
            // The 64-bit counter can step past fine even when that is the largest int32_t.
            for (int64_t i = g; i <= fine; ++i) {
                if (GiornoSettimana(d) == 7) {
                    aggiunge = true;
                    break;
                }
                if (i > giorno)
                    break;
                d += 1;
            }
            if (aggiunge)
                g -= 1;
            if (g < 1)
                g = 1;
        }
        const int32_t fine = SommaControllata(g, MaxGGCons);
        for (int64_t i = g; i <= fine; ++i) {
            if (i >= giorno)
                break;
            int32_t v;
            if (numero(cella(lav, int32_t(i)), v) && v > 0)
                ++conta;
        }
        return conta;
    }

    // Rates every worker for shift T on day G. A score of -1 means excluded, and each later phase
    // has to leave it untouched, or a barred worker could win the place.
    void Punteggi(int32_t G, int32_t T)
    {
        for (int32_t i = 1; i <= Lavoratori; ++i) {
            TSquadra& s = sq(i);
            if (s.NoTurno == T)
                s.Punteggio = -1;
            if (Precedenti(i, G) >= MaxGGCons)
                s.Punteggio = -1;
            const std::string& c = cella(i, G);
            if (!c.empty())
                s.Punteggio = -1;
            int32_t v;
            if (numero(c, v) && v > 0 && data(G) > s.UltGiorno)
                s.UltGiorno = data(G);
        }
        TDateTime ult = CodificaData(2050, 12, 31);
        // The minimum includes excluded workers. If only they hold the oldest last day, nobody
        // earns the 50 points of the next loop.
        for (int32_t i = 1; i <= Lavoratori; ++i)
            if (sq(i).UltGiorno <= ult)
                ult = sq(i).UltGiorno;
        for (int32_t i = 1; i <= Lavoratori; ++i) {
            TSquadra& s = sq(i);
            if (s.UltGiorno != ult || s.Punteggio == -1)
                continue;
            s.Punteggio += 50;
            const std::string ieri = G > 1 ? cella(i, G - 1) : std::string();
            int32_t v;
            if (numero(ieri, v)) {
                if (v > 0)
                    s.Punteggio -= 10;
                if (v == NumTurni && T == 1)
                    s.Punteggio = -1;
            }
            // With 3 shifts, a worker who did shift 3 two days ago and was free yesterday gets 50
            // - 10 - 10 = 30 for shift 1 and 50 - 10 = 40 for shift 2. The preference bonus needs
            // only a number in that older cell.
            if (G > 2 && ieri.empty() && numero(cella(i, G - 2), v)) {
                if (v == NumTurni && (T == 1 || (T == 2 && NumTurni == 4)))
                    s.Punteggio -= 10;
                if (v == NumTurni)
                    s.Punteggio -= 10;
                if (s.TurnoPref == T)
                    s.Punteggio += 50;
            }
        }
        int32_t minRip = 10000;
        for (int32_t i = 1; i <= Lavoratori; ++i)
            if (voce(sq(i).RipTurno, T) <= minRip)
                minRip = voce(sq(i).RipTurno, T);
        for (int32_t i = 1; i <= Lavoratori; ++i)
            if (voce(sq(i).RipTurno, T) == minRip && sq(i).Punteggio != -1)
                sq(i).Punteggio += 50;
        int32_t minGG = 366, maxGG = 0;
        for (int32_t i = 1; i <= Lavoratori; ++i) {
            if (sq(i).GiorniLav < minGG)
                minGG = sq(i).GiorniLav;
            if (sq(i).GiorniLav > maxGG)
                maxGG = sq(i).GiorniLav;
        }
        // Spreads up to 20 points in favour of those who worked less. With 10, 12 and 15 days, pen
        // is 4 and the bonuses are 20, 12 and 0. Equal counts skip this, which also avoids
        // dividing by zero.
        if (minGG < maxGG) {
            const double pen = (10.0 / (maxGG - minGG)) * 2;
            for (int32_t i = 1; i <= Lavoratori; ++i)
                if (sq(i).Punteggio >= 0)
                    sq(i).Punteggio += (maxGG - sq(i).GiorniLav) * pen;
        }
    }

    void Scrive(int32_t G, int32_t T)
    {
        int32_t num = 1;
        double max = sq(1).Punteggio;
        // The strict comparison gives a tie to the lowest worker number.
        for (int32_t i = 1; i <= Lavoratori; ++i)
            if (sq(i).Punteggio > max) {
                num = i;
                max = sq(i).Punteggio;
            }
        if (max == -1)
            return;
        int32_t rip = DifferenzaControllata(RipTurni, 1);
        // On the opening day the runs are staggered so that they do not all end together. With
        // RipTurni 5 and TipoScacchiera -1, rip goes from 4 to 3 for shift 2 and 2 for shift 3,
        // giving runs of 5, 4 and 3 days.
        if (T > 1 && (G == 1 || data(G) == DataDa)) {
            if (TipoScacchiera > 0)
                rip = 0;
            for (int64_t k = 2; k <= NumTurni; ++k) {
                rip = SommaControllata(rip, TipoScacchiera);
                if (TipoScacchiera < 0) {
                    if (rip <= 0) {
                        rip = 0;
                        break;
                    }
                } else if (rip > DifferenzaControllata(RipTurni, 1)) {
                    rip = 0;
                    break;
                }
                if (k >= T)
                    break;
            }
        }
        int32_t contati = 0, g = G;
        // Closed Sundays and days before DataDa are stepped over without using up the run; a cell
        // already filled is kept but does use up a day.
        while (contati <= rip) {
            const TDateTime d = data(g);
            if (GiornoSettimana(d) == 7 && NoLavDomenica) {
                ++g;
                continue;
            }
            if (d < DataDa) {
                ++g;
                continue;
            }
            if (d > DataA)
                return;
            if (cella(num, g).empty()) {
                int32_t op = 0, v;
                for (int32_t i = 1; i <= Lavoratori; ++i)
                    if (numero(cella(i, g), v) && v == T)
                        ++op;
                if (op >= LavPerTurno)
                    return;
                if (Precedenti(num, g) >= MaxGGCons)
                    return;
                cella(num, g) = std::to_string(T);
                TSquadra& s = sq(num);
                s.UltGiorno = d;
                s.GiorniLav += 1;
                voce(s.GGPerMese, MeseDi(d)) += 1;
                s.UltTurno = T;
                if (T >= 1 && T <= 12)
                    voce(s.RipTurno, T) += 1;
                if (GiornoSettimana(d) == 7)
                    s.Domeniche += 1;
            }
            if (g == GiorniDellAnno(Anno))
                return;
            ++contati;
            ++g;
        }
    }

    bool Calcola()
    {
        if (M.empty())
            return false;
        const int32_t giorni = GiorniDellAnno(Anno);
        for (int32_t g = 1; g <= giorni; ++g) {
            const TDateTime d = data(g);
            for (int32_t t = 1; t <= NumTurni; ++t)
                for (int32_t p = 1; p <= LavPerTurno; ++p) {
                    int32_t gia = 0;
                    // The text must match exactly, so "01" does not fill a place of shift 1 here,
                    // although Scrive reads it as the number 1.
                    for (int32_t i = 1; i <= Lavoratori; ++i)
                        if (cella(i, g) == std::to_string(t)) {
                            ++gia;
                            if (d > sq(i).UltGiorno)
                                sq(i).UltGiorno = d;
                        }
                    if (!(gia < LavPerTurno))
                        continue;
                    if (GiornoSettimana(d) == 7 && NoLavDomenica)
                        continue;
                    if (!(DataDa <= d && d <= DataA))
                        continue;
                    for (int32_t i = 1; i <= Lavoratori; ++i)
                        sq(i).Punteggio = 0;
                    Punteggi(g, t);
                    Scrive(g, t);
                }
        }
        return true;
    }
};
