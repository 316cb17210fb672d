#pragma once

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Calendario.h"
#include "Errori.h"
#include "Numeri.h"

// Per-worker bookkeeping of one computation.
struct TSquadra {
    TDateTime UltGiorno = 0; // latest day the worker is known to work
    // Score given by AssegnazionePunteggi for the slot being filled; exactly -1 excludes.
    // Calcola mostly finds its winners without it: afterwards it holds nothing to rely on.
    double Punteggio = 0;
    int32_t NoTurno = 0; // shift never to give this worker, 0 for none
    int32_t TurnoPref = 0; // preferred shift, 0 for none
    int32_t GiorniLav = 0;
    int32_t Domeniche = 0;
    int32_t UltTurno = 0;
    std::array<int32_t, 12> RipTurno {}; // days per shift 1..12, kept at [shift - 1]
    std::array<int32_t, 12> GGPerMese {}; // days per month 1..12, kept at [month - 1]
};

// The shift planner: conditions, per-worker bookkeeping and the result matrix of one year.
// Cells are single-byte text of at most 255 bytes: empty is a free day, the decimal text of
// a shift number is that shift worked, anything else is a mark that makes the day
// unavailable.
class TTurni {
public:
    static constexpr int32_t GIORNI_MATRICE = 367; // day numbers 0..366 in every row
    static constexpr std::size_t MAX_CELLA = 255;

    TTurni();

    void Inizializza();
    bool Calcola();

    // Calcola looks at `flag` once a day and, once it is set, stops by throwing
    // EInterrotto, leaving the planner half-computed: a caller that may interrupt works on
    // a copy and keeps it only when the walk ended. Null (the default) never interrupts.
    void SetInterruzione(const std::atomic<bool>* flag) { fInterruzione = flag; }

    std::string GetRisultato(int32_t NumLavoratore, int32_t Giorno) const;
    void SetRisultato(int32_t Numlavoratore, int32_t Giorno, std::string_view Valore);
    // The cell's number when it holds one (GetRisultato is then its decimal digits), without
    // building the text: a whole rota is read this way after every computation.
    bool GetNumero(int32_t NumLavoratore, int32_t Giorno, int32_t& Valore) const
    {
        if (NumLavoratore < 0 || static_cast<size_t>(NumLavoratore) >= fMatrLavoro.size()
            || Giorno < 0 || Giorno >= GIORNI_MATRICE)
            return false;
        const TCella& c = fMatrLavoro[static_cast<size_t>(NumLavoratore)].Celle[static_cast<size_t>(Giorno)];
        Valore = c.Valore;
        return c.Tipo == NUMERO;
    }
    // Calls f(Giorno) for each day of a row whose cell is not empty, in day order. A large
    // team's rota is mostly free days: a reader of the whole of it passes over them unread.
    template <typename F>
    void PerOgniCellaPiena(int32_t NumLavoratore, F&& f) const
    {
        if (NumLavoratore < 0 || static_cast<size_t>(NumLavoratore) >= fMatrLavoro.size())
            return;
        const TBitGiorni& occupati = fMatrLavoro[static_cast<size_t>(NumLavoratore)].Occupati;
        for (size_t w = 0; w < occupati.size(); ++w)
            for (uint64_t bit = occupati[w]; bit != 0; bit &= bit - 1)
                f(static_cast<int32_t>(w * 64 + static_cast<size_t>(std::countr_zero(bit))));
    }

    int32_t GetAnno() const { return fAnno; }
    void SetAnno(int32_t v) { fAnno = v; }
    int32_t GetLavoratori() const { return fLavoratori; }
    void SetLavoratori(int32_t v) { fLavoratori = v; }
    int32_t GetNumTurni() const { return fNumTurni; }
    void SetNumTurni(int32_t v) { fNumTurni = v; }
    int32_t GetLavPerTurno() const { return fLavPerTurno; }
    void SetLavPerTurno(int32_t v) { fLavPerTurno = v; }
    int32_t GetRipTurni() const { return fRipTurni; }
    void SetRipTurni(int32_t v) { fRipTurni = v; }
    int32_t GetTipoScacchiera() const { return fTipoScacchiera; }
    void SetTipoScacchiera(int32_t v) { fTipoScacchiera = v; }
    int32_t GetMaxGGCons() const { return fMaxGGCons; }
    void SetMaxGGCons(int32_t v) { fMaxGGCons = v; }
    bool GetNoLavDomenica() const { return fNoLavDomenica; }
    void SetNoLavDomenica(bool v) { fNoLavDomenica = v; }
    TDateTime GetDataDa() const { return fDataDa; }
    void SetDataDa(TDateTime v) { fDataDa = v; }
    TDateTime GetDataA() const { return fDataA; }
    void SetDataA(TDateTime v) { fDataA = v; }
    // Day numbers of the year (1..366) that every rule takes for a Sunday: the Sunday off,
    // the rest count that a Sunday off stretches, and the Sundays worked. Public holidays
    // go here when they count as Sundays; empty (the default) leaves only the real ones.
    // Numbers outside 1..366 are ignored.
    void SetGiorniComeDomenica(const std::vector<int32_t>& giorni);

    int32_t GetGiorLavorate(int32_t i) const;
    int32_t GetGiorMeseLavorate(int32_t Squadra, int32_t Mese) const;
    int32_t GetTurniLavorati(int32_t Squadra, int32_t Turno) const;
    int32_t GetDomLavorate(int32_t i) const;
    int32_t GetNoTurno(int32_t i) const;
    void SetNoTurno(int32_t i, int32_t Value);
    int32_t GetTurnoPref(int32_t i) const;
    void SetTurnoPref(int32_t i, int32_t Value);

protected:
    // The steps of Calcola; protected so tests can drive them one at a time.
    int32_t GiorniLavoratiPrecedenti(int32_t Lavoratore, int32_t giorno) const;
    void AssegnazionePunteggi(int32_t Giorno, int32_t NumTurno);
    // Answers whether a cell was written (the slot may stay open when nobody fits).
    bool ScriveMatrice(int32_t Giorno, int32_t NumTurno);
    // The year walk the plain way: every pass scores every worker. It takes any condition
    // the setters accept, and is what Calcola's quicker walk must match choice for choice.
    bool CalcolaCompleto();

    TSquadra& Squadra(int32_t i);
    const TSquadra& Squadra(int32_t i) const;

private:
    // Score parts: the rest and least-repeated bonuses, a penalty step, the excluded mark.
    static constexpr int32_t PUNTOBASE = 50;
    static constexpr int32_t PENALIZZA = 10;
    static constexpr double ESCLUSO = -1;

    // A cell keeps its parsed value beside its kind, so the hot loops never re-read text.
    // Only texts that cannot be rebuilt from the number are stored as text (fTesti).
    enum TipoCella : uint8_t {
        VUOTA, // empty text: a free day
        NUMERO, // the exact decimal text of Valore
        NUMERO_ALTRO, // holds a number, written another way ("007", "-0")
        TESTO, // any other mark
    };
    struct TCella {
        int32_t Valore = 0;
        TipoCella Tipo = VUOTA;
    };
    // Days whose cell holds a number above 0, one bit per day number: the look-back count
    // of the rest rule becomes a population count.
    using TBitGiorni = std::array<uint64_t, (GIORNI_MATRICE + 63) / 64>;
    struct TRiga {
        std::array<TCella, GIORNI_MATRICE> Celle;
        TBitGiorni Lavorati {};
        TBitGiorni Occupati {}; // days whose cell is not empty
    };

    const TCella& Cella(int32_t riga, int32_t giorno) const;
    void ScriviCella(int32_t riga, int32_t giorno, std::string_view testo);
    void ScriviNumero(int32_t riga, int32_t giorno, int32_t numero);
    // Bits of the days da..a within the words of TBitGiorni, worked out once per window.
    struct TMaschera {
        int32_t w0, w1;
        uint64_t m0, m1;
    };
    static TMaschera Maschera(int32_t da, int32_t a);
    int32_t ContaLavorati(int32_t riga, const TMaschera& m) const;
    // Days examined by the rest rule before `giorno`: false when there are none.
    bool FinestraPrecedenti(int32_t giorno, int32_t& da, int32_t& a) const;
    int32_t LavoratiNellaFinestra(int32_t riga, int32_t da, int32_t a) const;
    TDateTime DataGiorno(int32_t giorno) const { return DataDelGiorno(fAnno, giorno); }
    // Day `giorno`, whose date is `data`, is a Sunday to the rules.
    bool ComeDomenica(int64_t giorno, TDateTime data) const
    {
        return EDomenica(data) || FestaComeDomenica(giorno);
    }
    // Day `giorno` is one of those SetGiorniComeDomenica named.
    bool FestaComeDomenica(int64_t giorno) const
    {
        return fHaComeDomenica && giorno >= 0 && giorno < GIORNI_MATRICE
            && (fComeDomenica[giorno / 64] >> (giorno % 64) & 1);
    }

    // The same walk, finding each winner without scoring everyone (TTurniRapido.cpp). It
    // answers false, having changed nothing, when the conditions or the workers' counters
    // lie outside the ordinary ranges it is written for.
    bool CalcolaRapido();
    friend class TCalcoloRapido;

    int32_t fAnno;
    TDateTime fDataDa;
    TDateTime fDataA;
    int32_t fNumTurni;
    int32_t fRipTurni;
    int32_t fTipoScacchiera;
    int32_t fLavoratori;
    int32_t fLavPerTurno;
    int32_t fMaxGGCons;
    bool fNoLavDomenica;
    TBitGiorni fComeDomenica {};
    bool fHaComeDomenica = false;
    std::vector<TSquadra> fSquadra;
    std::vector<TRiga> fMatrLavoro;
    // Texts of NUMERO_ALTRO and TESTO cells, keyed by row * GIORNI_MATRICE + day.
    std::map<int64_t, std::string> fTesti;
    const std::atomic<bool>* fInterruzione = nullptr;

    void ControllaInterruzione() const
    {
        if (fInterruzione && fInterruzione->load(std::memory_order_relaxed))
            throw EInterrotto();
    }
};
