#include "TTurniUnit.h"

#include <algorithm>

#include "Bit1.h"

namespace {

// Shift and month counters are kept for numbers 1..12 only.
int32_t& Voce(std::array<int32_t, 12>& voci, int32_t numero, const char* cosa)
{
    ControllaIndice(numero, 1, 12, cosa);
    return voci[numero - 1];
}

int32_t Voce(const std::array<int32_t, 12>& voci, int32_t numero, const char* cosa)
{
    ControllaIndice(numero, 1, 12, cosa);
    return voci[numero - 1];
}

} // namespace

TTurni::TTurni()
    : fAnno(2021)
    , fDataDa(0)
    , fDataA(0)
    , fNumTurni(0)
    , fRipTurni(0)
    , fTipoScacchiera(0)
    , fLavoratori(0)
    , fLavPerTurno(0)
    , fMaxGGCons(0)
    , fNoLavDomenica(false)
{
}

void TTurni::SetGiorniComeDomenica(const std::vector<int32_t>& giorni)
{
    fComeDomenica = {};
    fHaComeDomenica = false;
    for (int32_t g : giorni)
        if (g >= 1 && g < GIORNI_MATRICE) {
            fComeDomenica[g / 64] |= uint64_t(1) << (g % 64);
            fHaComeDomenica = true;
        }
}

// ---------------------------------------------------------------------------------------
// Cells

const TTurni::TCella& TTurni::Cella(int32_t riga, int32_t giorno) const
{
    ControllaIndice(riga, 0, static_cast<int64_t>(fMatrLavoro.size()) - 1, "lavoratore");
    ControllaIndice(giorno, 0, GIORNI_MATRICE - 1, "giorno");
    return fMatrLavoro[riga].Celle[giorno];
}

void TTurni::ScriviCella(int32_t riga, int32_t giorno, std::string_view testo)
{
    TRiga& r = fMatrLavoro[riga];
    TCella& c = r.Celle[giorno];
    const int64_t chiave = int64_t(riga) * GIORNI_MATRICE + giorno;
    fTesti.erase(chiave);
    c.Valore = 0;
    if (testo.empty()) {
        c.Tipo = VUOTA;
    } else if (ProvaStrToInt(testo, c.Valore)) {
        c.Tipo = std::to_string(c.Valore) == testo ? NUMERO : NUMERO_ALTRO;
    } else {
        c.Tipo = TESTO;
    }
    if (c.Tipo == NUMERO_ALTRO || c.Tipo == TESTO)
        fTesti.emplace(chiave, std::string(testo));
    const uint64_t bit = uint64_t(1) << (giorno % 64);
    if (c.Tipo != VUOTA && c.Tipo != TESTO && c.Valore > 0)
        r.Lavorati[giorno / 64] |= bit;
    else
        r.Lavorati[giorno / 64] &= ~bit;
    if (c.Tipo != VUOTA)
        r.Occupati[giorno / 64] |= bit;
    else
        r.Occupati[giorno / 64] &= ~bit;
}

void TTurni::ScriviNumero(int32_t riga, int32_t giorno, int32_t numero)
{
    TRiga& r = fMatrLavoro[riga];
    fTesti.erase(int64_t(riga) * GIORNI_MATRICE + giorno);
    r.Celle[giorno] = TCella { numero, NUMERO };
    const uint64_t bit = uint64_t(1) << (giorno % 64);
    if (numero > 0)
        r.Lavorati[giorno / 64] |= bit;
    else
        r.Lavorati[giorno / 64] &= ~bit;
    r.Occupati[giorno / 64] |= bit;
}

TTurni::TMaschera TTurni::Maschera(int32_t da, int32_t a)
{
    TMaschera m;
    m.w0 = da / 64;
    m.w1 = a / 64;
    m.m0 = ~uint64_t(0) << (da % 64);
    m.m1 = a % 64 == 63 ? ~uint64_t(0) : (uint64_t(1) << (a % 64 + 1)) - 1;
    if (m.w0 == m.w1)
        m.m0 &= m.m1;
    return m;
}

inline int32_t TTurni::ContaLavorati(int32_t riga, const TMaschera& m) const
{
    const TBitGiorni& bits = fMatrLavoro[riga].Lavorati;
    int32_t conta = Bit1(bits[m.w0] & m.m0);
    if (m.w1 != m.w0) {
        for (int32_t w = m.w0 + 1; w < m.w1; ++w)
            conta += Bit1(bits[w]);
        conta += Bit1(bits[m.w1] & m.m1);
    }
    return conta;
}

std::string TTurni::GetRisultato(int32_t NumLavoratore, int32_t Giorno) const
{
    if (NumLavoratore < 0 || static_cast<size_t>(NumLavoratore) >= fMatrLavoro.size() || Giorno < 0
        || Giorno >= GIORNI_MATRICE)
        return "-1";
    const TCella& c = fMatrLavoro[NumLavoratore].Celle[Giorno];
    switch (c.Tipo) {
    case VUOTA:
        return {};
    case NUMERO:
        return std::to_string(c.Valore);
    default:
        return fTesti.at(int64_t(NumLavoratore) * GIORNI_MATRICE + Giorno);
    }
}

void TTurni::SetRisultato(int32_t Numlavoratore, int32_t Giorno, std::string_view Valore)
{
    Cella(Numlavoratore, Giorno); // bounds
    ScriviCella(Numlavoratore, Giorno, Valore.substr(0, MAX_CELLA));
}

// ---------------------------------------------------------------------------------------
// Per-worker settings and statistics

TSquadra& TTurni::Squadra(int32_t i)
{
    ControllaIndice(i, 0, static_cast<int64_t>(fSquadra.size()) - 1, "lavoratore");
    return fSquadra[i];
}

const TSquadra& TTurni::Squadra(int32_t i) const
{
    ControllaIndice(i, 0, static_cast<int64_t>(fSquadra.size()) - 1, "lavoratore");
    return fSquadra[i];
}

int32_t TTurni::GetGiorLavorate(int32_t i) const
{
    return Squadra(i).GiorniLav;
}
int32_t TTurni::GetDomLavorate(int32_t i) const
{
    return Squadra(i).Domeniche;
}
int32_t TTurni::GetNoTurno(int32_t i) const
{
    return Squadra(i).NoTurno;
}
void TTurni::SetNoTurno(int32_t i, int32_t Value)
{
    Squadra(i).NoTurno = Value;
}
int32_t TTurni::GetTurnoPref(int32_t i) const
{
    return Squadra(i).TurnoPref;
}
void TTurni::SetTurnoPref(int32_t i, int32_t Value)
{
    Squadra(i).TurnoPref = Value;
}

int32_t TTurni::GetGiorMeseLavorate(int32_t Squadra_, int32_t Mese) const
{
    return Voce(Squadra(Squadra_).GGPerMese, Mese, "mese");
}

int32_t TTurni::GetTurniLavorati(int32_t Squadra_, int32_t Turno) const
{
    return Voce(Squadra(Squadra_).RipTurno, Turno, "turno");
}

// ---------------------------------------------------------------------------------------
// Sizing

void TTurni::Inizializza()
{
    if (fLavoratori < 1)
        return;
    const int32_t righe = SommaControllata(fLavoratori, 1);
    // Existing rows keep their cells: a computation starts from what the caller leaves.
    fMatrLavoro.resize(righe);
    fTesti.erase(fTesti.lower_bound(int64_t(righe) * GIORNI_MATRICE), fTesti.end());
    fSquadra.resize(righe);
    for (int32_t i = 1; i <= fLavoratori; ++i) {
        TSquadra& s = fSquadra[i];
        s.UltGiorno = 0;
        s.GiorniLav = 0;
        s.Domeniche = 0;
        s.RipTurno.fill(0);
        s.GGPerMese.fill(0);
    }
}

// ---------------------------------------------------------------------------------------
// Rest rule: worked days in the look-back window before a day

bool TTurni::FinestraPrecedenti(int32_t giorno, int32_t& da, int32_t& a) const
{
    int32_t g = DifferenzaControllata(giorno, fMaxGGCons);
    if (g < 1)
        g = 1;
    if (fNoLavDomenica) {
        // A Sunday off in the window does not break a stretch of work: look one day further.
        TDateTime data = DataGiorno(g);
        bool aggiunge = false;
        const int32_t fine = SommaControllata(g, fMaxGGCons);
        for (int64_t i = g; i <= fine; ++i) {
            if (ComeDomenica(i, data)) {
                aggiunge = true;
                break;
            }
            if (i > giorno)
                break;
            data += 1;
        }
        if (aggiunge)
            g = DifferenzaControllata(g, 1);
        if (g < 1)
            g = 1;
    }
    const int32_t fine = SommaControllata(g, fMaxGGCons);
    da = g;
    a = std::min<int64_t>(fine, int64_t(giorno) - 1);
    return da <= a;
}

int32_t TTurni::LavoratiNellaFinestra(int32_t riga, int32_t da, int32_t a) const
{
    Cella(riga, da); // bounds of the row, and of the first day read
    if (a >= GIORNI_MATRICE)
        Cella(riga, GIORNI_MATRICE); // reading beyond the last day is the error it always was
    return ContaLavorati(riga, Maschera(da, a));
}

int32_t TTurni::GiorniLavoratiPrecedenti(int32_t Lavoratore, int32_t giorno) const
{
    int32_t da, a;
    if (!FinestraPrecedenti(giorno, da, a))
        return 0;
    return LavoratiNellaFinestra(Lavoratore, da, a);
}

// ---------------------------------------------------------------------------------------
// Candidate scoring

void TTurni::AssegnazionePunteggi(int32_t Giorno, int32_t NumTurno)
{
    const int32_t L = fLavoratori;
    if (L < 1) {
        // Nobody to score, but a shift above 12 is still the range error it is with a team:
        // without it a walk over a huge number of shifts would never end.
        ControllaIndice(NumTurno, 1, 12, "turno");
        return;
    }

    Squadra(1);
    // The look-back window is the same for every worker.
    int32_t finDa, finA;
    const bool finestra = FinestraPrecedenti(Giorno, finDa, finA);
    const bool turnoValido = NumTurno >= 1 && NumTurno <= 12;
    // Every worker's record, row and cell of the day is checked once here, not per access.
    Cella(L, Giorno);
    TMaschera maschera {};
    if (finestra) {
        LavoratiNellaFinestra(L, finDa, finA);
        maschera = Maschera(finDa, finA);
    }

    // Exclusions. The minima that later steps need are gathered in the same pass: they read
    // fields this step does not change, or (UltGiorno) only the worker's own.
    TDateTime UltGiornoLav = CodificaData(2050, 12, 31);
    int32_t MinRipTurno = 10000;
    int32_t MinGGLav = 366;
    int32_t MaxGGLav = 0;
    bool dataCalcolata = false;
    TDateTime dataGiorno = 0;
    for (int32_t i = 1; i <= L; ++i) {
        TSquadra& s = fSquadra[i];
        if (s.NoTurno == NumTurno)
            s.Punteggio = ESCLUSO;
        if ((finestra ? ContaLavorati(i, maschera) : 0) >= fMaxGGCons)
            s.Punteggio = ESCLUSO;
        const TCella& c = fMatrLavoro[i].Celle[Giorno];
        if (c.Tipo != VUOTA) {
            s.Punteggio = ESCLUSO;
            // A shift fixed in advance on this day is work the worker is known to do:
            // without this, an old UltGiorno would win the rest bonus away from everyone.
            if ((c.Tipo == NUMERO || c.Tipo == NUMERO_ALTRO) && c.Valore > 0) {
                if (!dataCalcolata) {
                    dataGiorno = DataGiorno(Giorno);
                    dataCalcolata = true;
                }
                if (dataGiorno > s.UltGiorno)
                    s.UltGiorno = dataGiorno;
            }
        }
        if (s.UltGiorno <= UltGiornoLav)
            UltGiornoLav = s.UltGiorno;
        if (turnoValido && s.RipTurno[NumTurno - 1] <= MinRipTurno)
            MinRipTurno = s.RipTurno[NumTurno - 1];
        if (s.GiorniLav < MinGGLav)
            MinGGLav = s.GiorniLav;
        if (s.GiorniLav > MaxGGLav)
            MaxGGLav = s.GiorniLav;
    }
    if (!turnoValido)
        Voce(fSquadra[1].RipTurno, NumTurno, "turno"); // the range error of an impossible shift

    const bool bilancia = MinGGLav < MaxGGLav;
    const double PenaleGGLav
        = bilancia ? (double(PENALIZZA) / DifferenzaControllata(MaxGGLav, MinGGLav)) * 2 : 0;

    // Rest, least-repeated shift and balancing: each touches only the worker's own score,
    // in this order.
    for (int32_t i = 1; i <= L; ++i) {
        TSquadra& s = fSquadra[i];
        if (s.UltGiorno == UltGiornoLav && s.Punteggio != ESCLUSO) {
            s.Punteggio += PUNTOBASE;
            const TCella* ieri = Giorno > 1 ? &fMatrLavoro[i].Celle[Giorno - 1] : nullptr;
            const bool ieriVuoto = !ieri || ieri->Tipo == VUOTA;
            if (ieri && (ieri->Tipo == NUMERO || ieri->Tipo == NUMERO_ALTRO)) {
                if (ieri->Valore > 0)
                    s.Punteggio -= PENALIZZA;
                // Last shift of yesterday, then the first of today: no rest in between.
                if (ieri->Valore == fNumTurni && NumTurno == 1)
                    s.Punteggio = ESCLUSO;
            }
            if (Giorno > 2 && ieriVuoto) {
                const TCella& altroieri = fMatrLavoro[i].Celle[Giorno - 2];
                if (altroieri.Tipo == NUMERO || altroieri.Tipo == NUMERO_ALTRO) {
                    if (altroieri.Valore == fNumTurni
                        && (NumTurno == 1 || (NumTurno == 2 && fNumTurni == 4)))
                        s.Punteggio -= PENALIZZA;
                    if (altroieri.Valore == fNumTurni)
                        s.Punteggio -= PENALIZZA;
                    if (s.TurnoPref == NumTurno)
                        s.Punteggio += PUNTOBASE;
                }
            }
        }
        if (s.RipTurno[NumTurno - 1] == MinRipTurno && s.Punteggio != ESCLUSO)
            s.Punteggio += PUNTOBASE;
        if (bilancia && s.Punteggio >= 0)
            s.Punteggio += DifferenzaControllata(MaxGGLav, s.GiorniLav) * PenaleGGLav;
    }
}

// ---------------------------------------------------------------------------------------
// Assignment and run writing

bool TTurni::ScriveMatrice(int32_t Giorno, int32_t NumTurno)
{
    int32_t NumSq = 1;
    double PunteggioMax = Squadra(1).Punteggio;
    if (fLavoratori >= 1)
        Squadra(fLavoratori);
    for (int32_t i = 1; i <= fLavoratori; ++i) {
        if (fSquadra[i].Punteggio > PunteggioMax) {
            NumSq = i;
            PunteggioMax = fSquadra[i].Punteggio;
        }
    }
    if (PunteggioMax == ESCLUSO)
        return false;

    // Checkerboard: on the first day the later shifts get shorter first runs, so the
    // shifts do not all change hands on the same day.
    int32_t RipeteTurno = DifferenzaControllata(fRipTurni, 1);
    if (NumTurno > 1 && (Giorno == 1 || DataGiorno(Giorno) == fDataDa)) {
        if (fTipoScacchiera > 0)
            RipeteTurno = 0;
        for (int64_t k = 2; k <= fNumTurni; ++k) {
            RipeteTurno = SommaControllata(RipeteTurno, fTipoScacchiera);
            if (fTipoScacchiera < 0) {
                if (RipeteTurno <= 0) {
                    RipeteTurno = 0;
                    break;
                }
            } else if (RipeteTurno > DifferenzaControllata(fRipTurni, 1)) {
                RipeteTurno = 0;
                break;
            }
            if (k >= NumTurno)
                break;
        }
    }

    bool scritto = false;
    int32_t contati = 0;
    int32_t g = Giorno;
    while (contati <= RipeteTurno) {
        const TDateTime Data = DataGiorno(g);
        if ((fNoLavDomenica && ComeDomenica(g, Data)) || Data < fDataDa) {
            g = SommaControllata(g, 1); // skipped days neither count nor end the run
            continue;
        }
        if (Data > fDataA)
            return scritto;
        if (Cella(NumSq, g).Tipo == VUOTA) {
            int32_t NumOp = 0;
            if (fLavoratori >= 1)
                Cella(fLavoratori, g);
            for (int32_t i = 1; i <= fLavoratori; ++i) {
                const TCella& c = fMatrLavoro[i].Celle[g];
                if ((c.Tipo == NUMERO || c.Tipo == NUMERO_ALTRO) && c.Valore == NumTurno)
                    ++NumOp;
            }
            if (NumOp >= fLavPerTurno)
                return scritto;
            if (GiorniLavoratiPrecedenti(NumSq, g) >= fMaxGGCons)
                return scritto;
            // A filled next-day cell is the user's fixed entry: it is kept, and counted as a
            // day of the run when the loop gets there.
            ScriviNumero(NumSq, g, NumTurno);
            scritto = true;
            TSquadra& s = fSquadra[NumSq];
            s.UltGiorno = Data;
            s.GiorniLav = SommaControllata(s.GiorniLav, 1);
            int32_t& mese = Voce(s.GGPerMese, MeseDi(Data), "mese");
            mese = SommaControllata(mese, 1);
            s.UltTurno = NumTurno;
            if (NumTurno >= 1 && NumTurno <= 12)
                s.RipTurno[NumTurno - 1] = SommaControllata(s.RipTurno[NumTurno - 1], 1);
            if (ComeDomenica(g, Data))
                s.Domeniche = SommaControllata(s.Domeniche, 1);
        }
        if (g == GiorniDellAnno(fAnno))
            return scritto;
        contati = SommaControllata(contati, 1);
        g = SommaControllata(g, 1);
    }
    return scritto;
}

// ---------------------------------------------------------------------------------------
// Year walk

bool TTurni::Calcola()
{
    if (fMatrLavoro.empty())
        return false;
    return CalcolaRapido() || CalcolaCompleto();
}

bool TTurni::CalcolaCompleto()
{
    const int32_t giorni = GiorniDellAnno(fAnno);
    for (int32_t g = 1; g <= giorni; ++g) {
        ControllaInterruzione();
        const TDateTime data = DataGiorno(g);
        const bool giornoAperto
            = !(ComeDomenica(g, data) && fNoLavDomenica) && fDataDa <= data && data <= fDataA;
        if (fLavPerTurno < 1 || fNumTurni < 1)
            continue; // no pass on any shift: the day changes nothing
        if (!giornoAperto) {
            // A closed day only moves the last day of whoever holds one of its shifts; done
            // once for all the shifts, since their number may be anything the setter takes.
            if (fLavoratori >= 1)
                Cella(fLavoratori, g);
            for (int32_t i = 1; i <= fLavoratori; ++i) {
                const TCella& c = fMatrLavoro[i].Celle[g];
                if (c.Tipo == NUMERO && c.Valore >= 1 && c.Valore <= fNumTurni) {
                    TSquadra& s = fSquadra[i];
                    if (data > s.UltGiorno)
                        s.UltGiorno = data;
                }
            }
            continue;
        }
        // 64-bit counters: the limits may be the largest 32-bit values. Shifts above 12 end
        // in the range error of the first one scored, which comes after at most one shift
        // per worker already covered, so the walk always ends.
        for (int64_t NumT = 1; NumT <= fNumTurni; ++NumT) {
            for (int64_t NLavPT = 1; NLavPT <= fLavPerTurno; ++NLavPT) {
                int32_t NLavGiaAssegnati = 0;
                if (fLavoratori >= 1)
                    Cella(fLavoratori, g);
                for (int32_t i = 1; i <= fLavoratori; ++i) {
                    const TCella& c = fMatrLavoro[i].Celle[g];
                    if (c.Tipo == NUMERO && c.Valore == NumT) {
                        ++NLavGiaAssegnati;
                        TSquadra& s = fSquadra[i];
                        if (data > s.UltGiorno)
                            s.UltGiorno = data;
                    }
                }
                // A pass that assigns nothing leaves the state as it found it, so every
                // further pass on this shift and day would do exactly the same nothing.
                if (NLavGiaAssegnati >= fLavPerTurno)
                    break;
                for (int32_t i = 1; i <= fLavoratori; ++i)
                    fSquadra[i].Punteggio = 0;
                AssegnazionePunteggi(g, static_cast<int32_t>(NumT));
                if (!ScriveMatrice(g, static_cast<int32_t>(NumT)))
                    break;
            }
        }
    }
    return true;
}
