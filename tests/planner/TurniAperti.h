#pragma once

#include "TTurniUnit.h"

// Opens the planner's inner steps to the tests, which drive them one at a time.
class TurniAperti : public TTurni {
public:
    using TTurni::AssegnazionePunteggi;
    using TTurni::CalcolaCompleto;
    using TTurni::GiorniLavoratiPrecedenti;
    using TTurni::ScriveMatrice;
    using TTurni::Squadra;

    // Conditions of the everyday example: 4 workers, 3 shifts of 1, runs of 5,
    // checkerboard -1, at most 6 days in a row, the whole year open.
    explicit TurniAperti(int32_t anno = 2023, int32_t lavoratori = 4)
    {
        SetAnno(anno);
        SetLavoratori(lavoratori);
        SetNumTurni(3);
        SetLavPerTurno(1);
        SetRipTurni(5);
        SetTipoScacchiera(-1);
        SetMaxGGCons(6);
        SetNoLavDomenica(false);
        SetDataDa(CodificaData(anno, 1, 1));
        SetDataA(CodificaData(anno, 12, 31));
        Inizializza();
    }

    // Writes `testo` into the worker's cells from day `da` to day `a`.
    void Riempi(int32_t lav, int32_t da, int32_t a, const std::string& testo)
    {
        for (int32_t g = da; g <= a; ++g)
            SetRisultato(lav, g, testo);
    }

    // Scores as the year walk leaves them before the assignment.
    void Punteggia(int32_t giorno, int32_t turno)
    {
        for (int32_t i = 1; i <= GetLavoratori(); ++i)
            Squadra(i).Punteggio = 0;
        AssegnazionePunteggi(giorno, turno);
    }
};
