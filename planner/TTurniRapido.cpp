// The year walk without scoring every worker for every place.
//
// A worker who is not excluded scores an integer part (the rest bonus with its penalties,
// the least-repeated bonus) plus a balancing share that depends only on the days worked and
// falls as they rise. So the best worker of each integer part is the one with the fewest
// days worked, the lowest number among equals, and the winner is found by walking workers
// in that order and stopping as soon as the highest score still possible falls below the
// best found. The scores compared are the same double-precision numbers the plain walk
// computes, built the same way, and equal scores still go to the lowest number: the choice
// is exactly the plain walk's.
//
// What the plain walk recounts over every worker on each pass is kept up to date instead:
// workers per day and shift, the earliest last working day and who holds it, the fewest
// repetitions of each shift and who has them, the fewest and most days worked.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Bit1.h"
#include "TTurniUnit.h"

class TCalcoloRapido {
public:
    explicit TCalcoloRapido(TTurni& turni)
        : t(turni)
    {
    }

    // False, having changed nothing, when the conditions are not the ordinary ones.
    bool Prepara();
    void Esegui();

private:
    using TCella = TTurni::TCella;
    using TBitGiorni = TTurni::TBitGiorni;
    using TMaschera = TTurni::TMaschera;

    static constexpr int32_t PUNTOBASE = TTurni::PUNTOBASE;
    static constexpr int32_t PENALIZZA = TTurni::PENALIZZA;
    // Shifts 1..12 are kept at [shift]; [0] stays unused.
    static constexpr int32_t TURNI = 13;

    // Keys of some members of the rest group, by days worked and number as in fGruppo. Who
    // leaves the group or works a day leaves an entry behind, dropped when the list is
    // tidied or, from the head, when a walk passes it.
    struct TListaChiavi {
        std::vector<int64_t> chiavi;
        size_t testa = 0; // entries before it are all left behind
        void svuota()
        {
            chiavi.clear();
            testa = 0;
        }
        void inserisci(int64_t chiave)
        {
            const auto inizio = chiavi.begin() + std::ptrdiff_t(testa);
            const auto dove = std::lower_bound(inizio, chiavi.end(), chiave);
            if (dove != chiavi.end() && *dove == chiave)
                return; // its old entry holds again
            if (dove == inizio && testa > 0)
                chiavi[--testa] = chiave;
            else
                chiavi.insert(dove, chiave);
        }
        // Drops the entries left behind once they outnumber the live ones.
        template <class Valida> void riordina(int32_t vivi, Valida valida)
        {
            if (chiavi.size() - testa <= 2 * size_t(vivi) + 32)
                return;
            chiavi.erase(chiavi.begin(), chiavi.begin() + std::ptrdiff_t(testa));
            testa = 0;
            std::erase_if(chiavi, [&](int64_t k) { return !valida(k); });
        }
    };

    // 64 days of a worker's row as the choice reads them: what a day's cell holds, one bit
    // per day for each question asked of it, side by side so that the days around the one
    // being filled come in together.
    struct TParola {
        uint64_t Lavorati = 0; // a number above 0
        uint64_t Occupati = 0; // not empty
        uint64_t Numeri = 0; // a number, written any way
        uint64_t Ultimi = 0; // the number of the last shift
    };
    static constexpr size_t PAROLE = std::tuple_size_v<TBitGiorni>;
    // What the walk reads and counts of a worker, packed together: a scan touches many
    // workers, and the team's rows and records are far larger than the cache. They are
    // brought up to date from it once the walk ends (Riporta).
    // Aligned to the cache's lines, the bits of two words share one line.
    struct alignas(64) TLavoratore {
        std::array<TParola, PAROLE> Parole {};
        int32_t GiorniLav = 0;
        int32_t Rango = 0; // position of UltGiorno among the values it can take
        int32_t NoTurno = 0;
        int32_t TurnoPref = 0;
        int32_t UltTurno = 0;
        std::array<int32_t, TURNI> RipTurno {};
    };
    // A positive number found in a cell before the walk: it moves the worker's last day.
    struct TFisso {
        int32_t lav;
        bool contaSenzaPunteggi; // a shift of this plan written plainly: counted on any pass
    };

    static int32_t Conta(const TLavoratore& x, const TMaschera& m)
    {
        int32_t n = Bit1(x.Parole[m.w0].Lavorati & m.m0);
        if (m.w1 != m.w0) {
            for (int32_t w = m.w0 + 1; w < m.w1; ++w)
                n += Bit1(x.Parole[w].Lavorati);
            n += Bit1(x.Parole[m.w1].Lavorati & m.m1);
        }
        return n;
    }
    static bool Ha(uint64_t TParola::*bits, const TLavoratore& x, int32_t giorno)
    {
        return (x.Parole[giorno / 64].*bits >> (giorno % 64)) & 1;
    }
    // Days worked then worker number, in one comparable key.
    static int64_t Chiave(int32_t giorniLav, int32_t lav)
    {
        return (int64_t(giorniLav) << 32) | lav;
    }
    static int32_t LavDellaChiave(int64_t k) { return static_cast<int32_t>(k & 0xFFFFFFFF); }
    static int32_t GiorniDellaChiave(int64_t k) { return static_cast<int32_t>(k >> 32); }

    bool FinestraPrecedenti(int32_t giorno, int32_t& da, int32_t& a) const;
    int32_t LavoratiPrima(const TLavoratore& x, int32_t giorno) const
    {
        return fHaFinestra[giorno] ? Conta(x, fFinestra[giorno]) : 0;
    }
    // Free on the day and rested enough for it.
    bool Disponibile(const TLavoratore& x, int32_t giorno) const
    {
        return !Ha(&TParola::Occupati, x, giorno) && LavoratiPrima(x, giorno) < t.fMaxGGCons;
    }
    // Entries of workers who left stay behind until the list is tidied: a worker's entry
    // holds while its rank and days worked are still the ones the entry was made with.
    bool InGruppo(int64_t chiave) const
    {
        const TStato& x = fStato[size_t(LavDellaChiave(chiave))];
        return x.Rango == fRangoGruppo && x.GiorniLav == GiorniDellaChiave(chiave);
    }
    bool NelGruppoRiposato(int32_t lav) const
    {
        return !fGruppoDaRifare && fRangoGruppo >= 0 && fLav[lav].Rango == fRangoGruppo;
    }
    static bool Numero(const TCella& c)
    {
        return c.Tipo == TTurni::NUMERO || c.Tipo == TTurni::NUMERO_ALTRO;
    }
    int32_t& Conteggio(std::vector<int32_t>& v, int32_t giorno, int32_t turno)
    {
        return v[size_t(giorno) * TURNI + turno];
    }

    // Integer part of the rest bonus; false when yesterday's shift rules the worker out.
    bool PuntiRiposo(int32_t lav, int32_t giorno, int32_t turno, int32_t& punti) const;
    int32_t Scegli(int32_t giorno, int32_t turno);
    bool Scrivi(int32_t giorno, int32_t turno, int32_t lav);
    void SpostaUltGiorno(int32_t lav, int32_t giorno);
    // Brings the team's rows and records up to what the walk counted.
    void Riporta();
    void Cammina();

    // Membership of the workers at the earliest last day (the rest group).
    void Stacca(int32_t lav);
    void Attacca(int32_t lav, int32_t rango);
    void TogliDalGruppo(int32_t lav);
    void MettiNelGruppo(int32_t lav);
    void RifaiGruppo();
    void RiordinaGruppo();
    // Workers by days worked.
    void TogliDaiGiorni(int32_t lav);
    void MettiNeiGiorni(int32_t lav);
    int32_t SecchioSeguente(int32_t da) const; // first non-empty at or after `da`, -1 if none
    // Workers with the fewest repetitions of a shift.
    // Who never takes a shift may stay among its least repeated for good, and no walk for
    // its bonus can pick them: the lists and counts that serve those walks leave them out.
    bool Cercato(int32_t lav, int32_t turno) const
    {
        return MenoRipetuto(lav, turno) && fLav[lav].NoTurno != turno;
    }
    bool MenoRipetuto(int32_t lav, int32_t turno) const
    {
        return fLav[lav].RipTurno[turno] == fMinRip[turno];
    }
    void RifaiMenoRipetuti(int32_t turno);
    // A preferred shift the walk can meet, kept at [shift] in the per-shift arrays.
    bool Preferisce(const TLavoratore& x) const { return x.TurnoPref >= 1 && x.TurnoPref <= 12; }
    bool NelGruppoMenoRipetuti(int64_t chiave, int32_t turno) const
    {
        return InGruppo(chiave) && Cercato(LavDellaChiave(chiave), turno);
    }

    TTurni& t;
    int32_t fGiorni = 0;

    // Per day 0..giorni+1.
    std::vector<TDateTime> fData;
    std::vector<uint8_t> fDomenica, fMese, fAperto, fHaFinestra;
    std::vector<TMaschera> fFinestra;
    std::vector<int32_t> fSulTurno; // cells holding the plain decimal text of the shift
    std::vector<int32_t> fSulTurnoTutti; // cells holding the shift's number, written any way
    std::vector<int32_t> fInizioFissi; // fFissi of day g: [fInizioFissi[g], fInizioFissi[g+1])
    std::vector<TFisso> fFissi;

    std::vector<TLavoratore> fLav; // [1..Lavoratori]
    // Their rank and days worked again, all a walk reads of the entries it passes over:
    // small enough for the whole team to stay in the cache.
    struct TStato {
        int32_t GiorniLav = 0;
        int32_t Rango = 0;
    };
    std::vector<TStato> fStato;
    // The runs written, in order: a worker's runs never overlap, and every new cell between
    // a run's first day and its last is one of its own.
    struct TCorsa {
        int32_t lav, turno, primo, ultimo;
    };
    std::vector<TCorsa> fCorse;

    // Every value UltGiorno takes during the walk, sorted: the workers' starting values
    // and the days of the year.
    std::vector<TDateTime> fValori;
    std::vector<int32_t> fRangoGiorno;
    // Workers of each rank as a chain through fSeguente/fPrecedente, -1 ending it.
    std::vector<int32_t> fPrimoPerRango;
    std::vector<int32_t> fSeguente, fPrecedente;
    int32_t fRangoMinimo = 0;
    int32_t fRangoGruppo = -1; // the rest group's rank, -1 when nobody can have the bonus
    bool fGruppoDaRifare = true;
    TDateTime fLimiteUltGiorno = 0;
    // The rest group by days worked and number, from fTestaGruppo on, with fMortiGruppo
    // entries left behind.
    std::vector<int64_t> fGruppo;
    size_t fTestaGruppo = 0;
    size_t fMortiGruppo = 0;
    // Members of the rest group with the fewest repetitions of each shift: how many, and
    // their keys as in fGruppo, with entries of who left or moved on left behind. With a
    // large team they are a thin share of the group: walking the group for them would cost
    // a pass over a good part of it for every place.
    std::array<int32_t, TURNI> fGruppoMenoRipetuti {};
    std::array<TListaChiavi, TURNI> fGruppoConMenoRipetuti;
    // The same for the members who prefer each shift: only they can have its preference
    // bonus, and a walk of the whole group for them would be as long.
    std::array<int32_t, TURNI> fGruppoPreferito {};
    std::array<TListaChiavi, TURNI> fGruppoConPreferito;

    // Workers by days worked: one list by number for each count from fBaseGiorni on. Who
    // moves on leaves an entry behind, dropped when the list is next tidied.
    int32_t fBaseGiorni = 0;
    std::vector<std::vector<int32_t>> fPerGiorni;
    // For each of those lists and each shift, [list * TURNI + shift]: no worker of the list
    // numbered below it is still there with the fewest repetitions of the shift. The walk
    // for the least repeated outside the rest group starts from it, and so passes each entry
    // that is not one of them once, not once per place.
    std::vector<int32_t> fPrimoMenoRipetuto;
    std::vector<int32_t> fViviPerGiorni;
    std::vector<uint64_t> fSecchiPieni;
    int32_t fMinGiorni = 0, fMaxGiorni = 0;

    std::array<int32_t, TURNI> fMinRip {};
    std::array<int32_t, TURNI> fQuantiMinRip {};
    std::array<int32_t, TURNI> fQuantiCercati {}; // of them, who may take the shift
    std::array<std::vector<int32_t>, TURNI> fMenoRipetuti; // may hold workers who moved on
};

bool TTurni::CalcolaRapido()
{
    TCalcoloRapido c(*this);
    if (!c.Prepara())
        return false;
    c.Esegui();
    return true;
}

bool TCalcoloRapido::Prepara()
{
    // Beyond these ranges an error may be due at a precise point of the walk; the plain
    // walk raises it there.
    constexpr int32_t LIMITE = 100000;
    constexpr int32_t CONTATORE = 100000000;
    const int32_t L = t.fLavoratori;
    if (L < 1 || int64_t(L) >= int64_t(t.fMatrLavoro.size())
        || t.fSquadra.size() != t.fMatrLavoro.size())
        return false;
    if (t.fNumTurni < 1 || t.fNumTurni > 12 || t.fLavPerTurno < 1)
        return false;
    for (int32_t v : { t.fMaxGGCons, t.fRipTurni, t.fTipoScacchiera })
        if (v < -LIMITE || v > LIMITE)
            return false;
    const auto fuori = [](int32_t v) { return v < 0 || v > CONTATORE; };
    int32_t minGiorni = CONTATORE, maxGiorni = 0;
    for (int32_t i = 1; i <= L; ++i) {
        const TSquadra& s = t.fSquadra[i];
        if (fuori(s.GiorniLav) || fuori(s.Domeniche) || std::isnan(s.UltGiorno))
            return false;
        for (int32_t k = 0; k < 12; ++k)
            if (fuori(s.RipTurno[k]) || fuori(s.GGPerMese[k]))
                return false;
        minGiorni = std::min(minGiorni, s.GiorniLav);
        maxGiorni = std::max(maxGiorni, s.GiorniLav);
    }
    if (maxGiorni - minGiorni > LIMITE)
        return false;

    TDateTime vigilia;
    bool bisestile;
    try {
        fGiorni = GiorniDellAnno(t.fAnno);
        bisestile = AnnoBisestile(t.fAnno);
        vigilia = t.DataGiorno(0);
        fLimiteUltGiorno = CodificaData(2050, 12, 31);
    } catch (const ERangeError&) {
        return false;
    } catch (const EConvertError&) {
        return false;
    } catch (const EIntOverflow&) {
        return false;
    }
    // The calendar of the year by counting: DataGiorno(g) is the eve of the year plus g.
    fData.resize(fGiorni + 2);
    fDomenica.resize(fGiorni + 2);
    fMese.resize(fGiorni + 2);
    fAperto.resize(fGiorni + 2);
    const int32_t giornoVigilia = GiornoSettimana(vigilia) - 1; // 0 = Monday
    const int32_t lunghezze[12]
        = { 31, bisestile ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    fMese[0] = 12;
    for (int32_t m = 1, g = 1; m <= 12; ++m)
        for (int32_t k = 0; k < lunghezze[m - 1]; ++k)
            fMese[g++] = static_cast<uint8_t>(m);
    fMese[fGiorni + 1] = 1;
    for (int32_t g = 0; g <= fGiorni + 1; ++g) {
        const TDateTime d = vigilia + g;
        fData[g] = d;
        fDomenica[g] = (giornoVigilia + g) % 7 == 6 || t.FestaComeDomenica(g);
        fAperto[g] = !(fDomenica[g] && t.fNoLavDomenica) && t.fDataDa <= d && d <= t.fDataA;
    }
    fFinestra.resize(fGiorni + 1);
    fHaFinestra.assign(fGiorni + 1, 0);
    for (int32_t g = 1; g <= fGiorni; ++g) {
        int32_t da, a;
        if (FinestraPrecedenti(g, da, a)) {
            fHaFinestra[g] = 1;
            fFinestra[g] = TTurni::Maschera(da, a);
        }
    }
    // A run goes past the last day of the year only over a Sunday off, and only when the
    // window reaches into the next year.
    if (t.fNoLavDomenica && fDomenica[fGiorni] && !(t.fDataA < fData[fGiorni + 1]))
        return false;

    // From here on nothing can fail: the walk is ours.
    const int32_t NT = t.fNumTurni;
    fLav.resize(L + 1);
    fStato.resize(L + 1);
    fSulTurno.assign(size_t(fGiorni + 2) * TURNI, 0);
    fSulTurnoTutti.assign(size_t(fGiorni + 2) * TURNI, 0);
    fInizioFissi.assign(fGiorni + 3, 0);
    for (int32_t pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            for (int32_t g = 1; g <= fGiorni + 2; ++g)
                fInizioFissi[g] += fInizioFissi[g - 1];
            fFissi.resize(fInizioFissi[fGiorni + 2]);
        }
        for (int32_t i = 1; i <= L; ++i) {
            const TTurni::TRiga& r = t.fMatrLavoro[i];
            for (size_t w = 0; w < r.Lavorati.size(); ++w)
                for (uint64_t b = r.Lavorati[w]; b; b &= b - 1) {
                    const int32_t g = int32_t(w * 64) + __builtin_ctzll(b);
                    if (g < 1 || g > fGiorni)
                        continue;
                    const TCella& c = r.Celle[g];
                    const bool semplice = c.Tipo == TTurni::NUMERO;
                    if (pass == 0) {
                        ++fInizioFissi[g + 1];
                        if (c.Valore <= 12) {
                            ++Conteggio(fSulTurnoTutti, g, c.Valore);
                            if (semplice)
                                ++Conteggio(fSulTurno, g, c.Valore);
                        }
                    } else {
                        fFissi[fInizioFissi[g]++] = { i, semplice && c.Valore <= NT };
                    }
                }
        }
    }
    // The fill moved every start to the next day's.
    for (int32_t g = fGiorni + 2; g >= 1; --g)
        fInizioFissi[g] = fInizioFissi[g - 1];
    fInizioFissi[0] = 0;

    for (int32_t i = 1; i <= L; ++i) {
        const TSquadra& s = t.fSquadra[i];
        TLavoratore& x = fLav[i];
        x.GiorniLav = s.GiorniLav;
        fStato[size_t(i)].GiorniLav = s.GiorniLav;
        x.NoTurno = s.NoTurno;
        x.TurnoPref = s.TurnoPref;
        x.UltTurno = s.UltTurno;
        for (int32_t k = 1; k <= 12; ++k)
            x.RipTurno[k] = s.RipTurno[k - 1];
        const TTurni::TRiga& r = t.fMatrLavoro[i];
        for (size_t w = 0; w < PAROLE; ++w) {
            TParola& p = x.Parole[w];
            p.Lavorati = r.Lavorati[w];
            p.Occupati = r.Occupati[w];
            for (uint64_t b = r.Occupati[w]; b; b &= b - 1) {
                const int32_t g = int32_t(w * 64) + __builtin_ctzll(b);
                const TCella& c = r.Celle[g];
                if (Numero(c)) {
                    p.Numeri |= b & -b;
                    if (c.Valore == NT)
                        p.Ultimi |= b & -b;
                }
            }
        }
    }

    // The days are already in order: sort the workers' values and merge them in.
    std::vector<TDateTime> iniziali(L);
    for (int32_t i = 1; i <= L; ++i)
        iniziali[i - 1] = t.fSquadra[i].UltGiorno;
    std::sort(iniziali.begin(), iniziali.end());
    fValori.resize(iniziali.size() + fData.size());
    std::merge(iniziali.begin(), iniziali.end(), fData.begin(), fData.end(), fValori.begin());
    fValori.erase(std::unique(fValori.begin(), fValori.end()), fValori.end());
    const auto rango = [&](TDateTime v) {
        return int32_t(std::lower_bound(fValori.begin(), fValori.end(), v) - fValori.begin());
    };
    fRangoGiorno.resize(fGiorni + 2);
    for (int32_t g = 0; g <= fGiorni + 1; ++g)
        fRangoGiorno[g] = rango(fData[g]);
    fPrimoPerRango.assign(fValori.size(), -1);
    fSeguente.assign(L + 1, -1);
    fPrecedente.assign(L + 1, -1);
    fRangoMinimo = int32_t(fValori.size());
    for (int32_t i = 1; i <= L; ++i)
        Attacca(i, rango(t.fSquadra[i].UltGiorno));
    fGruppoDaRifare = true;

    fBaseGiorni = minGiorni;
    // Each cell written adds a day, and a worker gets at most one a day.
    const size_t secchi = size_t(maxGiorni - minGiorni) + fGiorni + 2;
    fPerGiorni.resize(secchi);
    fPrimoMenoRipetuto.assign(secchi * TURNI, 0);
    fViviPerGiorni.assign(secchi, 0);
    fSecchiPieni.assign((secchi + 63) / 64, 0);
    fMinGiorni = minGiorni;
    fMaxGiorni = maxGiorni;
    for (int32_t i = 1; i <= L; ++i) {
        const size_t k = size_t(fLav[i].GiorniLav - fBaseGiorni);
        fPerGiorni[k].push_back(i);
        ++fViviPerGiorni[k];
        fSecchiPieni[k / 64] |= uint64_t(1) << (k % 64);
    }
    for (int32_t k = 1; k <= NT; ++k)
        RifaiMenoRipetuti(k);
    return true;
}

// ---------------------------------------------------------------------------------------
// The rest group

void TCalcoloRapido::TogliDalGruppo(int32_t lav)
{
    const TLavoratore& x = fLav[lav];
    ++fMortiGruppo;
    for (int32_t k = 1; k <= t.fNumTurni; ++k)
        fGruppoMenoRipetuti[k] -= Cercato(lav, k);
    if (Preferisce(x))
        --fGruppoPreferito[x.TurnoPref];
}

void TCalcoloRapido::MettiNelGruppo(int32_t lav)
{
    const TLavoratore& x = fLav[lav];
    const int64_t chiave = Chiave(x.GiorniLav, lav);
    const auto testa = fGruppo.begin() + std::ptrdiff_t(fTestaGruppo);
    const auto pos = std::lower_bound(testa, fGruppo.end(), chiave);
    if (pos != fGruppo.end() && *pos == chiave)
        --fMortiGruppo; // its old entry holds again
    else if (pos == testa && fTestaGruppo > 0)
        fGruppo[--fTestaGruppo] = chiave;
    else
        fGruppo.insert(pos, chiave);
    for (int32_t k = 1; k <= t.fNumTurni; ++k)
        if (Cercato(lav, k)) {
            ++fGruppoMenoRipetuti[k];
            fGruppoConMenoRipetuti[k].inserisci(chiave);
        }
    if (Preferisce(x)) {
        ++fGruppoPreferito[x.TurnoPref];
        fGruppoConPreferito[x.TurnoPref].inserisci(chiave);
    }
}

void TCalcoloRapido::RiordinaGruppo()
{
    size_t n = 0;
    for (size_t k = fTestaGruppo; k < fGruppo.size(); ++k)
        if (InGruppo(fGruppo[k]))
            fGruppo[n++] = fGruppo[k];
    fGruppo.resize(n);
    fTestaGruppo = 0;
    fMortiGruppo = 0;
}

void TCalcoloRapido::Stacca(int32_t lav)
{
    if (NelGruppoRiposato(lav))
        TogliDalGruppo(lav);
    TLavoratore& x = fLav[lav];
    const int32_t prec = fPrecedente[lav], seg = fSeguente[lav];
    if (prec >= 0)
        fSeguente[prec] = seg;
    else
        fPrimoPerRango[x.Rango] = seg;
    if (seg >= 0)
        fPrecedente[seg] = prec;
    if (fPrimoPerRango[x.Rango] < 0 && x.Rango == fRangoMinimo)
        fGruppoDaRifare = true;
    x.Rango = -1;
    fStato[size_t(lav)].Rango = -1;
}

void TCalcoloRapido::Attacca(int32_t lav, int32_t rango)
{
    fLav[lav].Rango = rango;
    fStato[size_t(lav)].Rango = rango;
    const int32_t primo = fPrimoPerRango[rango];
    fSeguente[lav] = primo;
    fPrecedente[lav] = -1;
    if (primo >= 0)
        fPrecedente[primo] = lav;
    fPrimoPerRango[rango] = lav;
    if (rango < fRangoMinimo) {
        fRangoMinimo = rango;
        fGruppoDaRifare = true;
    } else if (NelGruppoRiposato(lav)) {
        MettiNelGruppo(lav);
    }
}

void TCalcoloRapido::RifaiGruppo()
{
    while (fPrimoPerRango[fRangoMinimo] < 0)
        ++fRangoMinimo;
    // UltGiornoLav starts from 31 December 2050: later last days give nobody the bonus.
    fRangoGruppo = fValori[fRangoMinimo] <= fLimiteUltGiorno ? fRangoMinimo : -1;
    fGruppo.clear();
    fTestaGruppo = 0;
    fMortiGruppo = 0;
    fGruppoMenoRipetuti.fill(0);
    fGruppoPreferito.fill(0);
    for (int32_t k = 0; k < TURNI; ++k) {
        fGruppoConMenoRipetuti[k].svuota();
        fGruppoConPreferito[k].svuota();
    }
    fGruppoDaRifare = false;
    if (fRangoGruppo < 0)
        return;
    for (int32_t i = fPrimoPerRango[fRangoGruppo]; i >= 0; i = fSeguente[i])
        fGruppo.push_back(Chiave(fLav[i].GiorniLav, i));
    std::sort(fGruppo.begin(), fGruppo.end());
    for (int64_t chiave : fGruppo) {
        const int32_t lav = LavDellaChiave(chiave);
        for (int32_t k = 1; k <= t.fNumTurni; ++k)
            if (Cercato(lav, k)) {
                ++fGruppoMenoRipetuti[k];
                fGruppoConMenoRipetuti[k].chiavi.push_back(chiave);
            }
        if (Preferisce(fLav[lav])) {
            ++fGruppoPreferito[fLav[lav].TurnoPref];
            fGruppoConPreferito[fLav[lav].TurnoPref].chiavi.push_back(chiave);
        }
    }
}

bool TCalcoloRapido::FinestraPrecedenti(int32_t giorno, int32_t& da, int32_t& a) const
{
    // TTurni::FinestraPrecedenti with the calendar at hand; within the ranges Prepara
    // admits no sum overflows, and the days looked at lie in 0..giorni+1.
    const int32_t M = t.fMaxGGCons;
    int32_t g = std::max(giorno - M, 1);
    if (t.fNoLavDomenica) {
        bool aggiunge = false;
        const int32_t fine = g + M;
        for (int64_t i = g; i <= fine; ++i) {
            if (fDomenica[i]) {
                aggiunge = true;
                break;
            }
            if (i > giorno)
                break;
        }
        if (aggiunge)
            g = std::max(g - 1, 1);
    }
    da = g;
    a = static_cast<int32_t>(std::min<int64_t>(int64_t(g) + M, int64_t(giorno) - 1));
    return da <= a;
}

void TCalcoloRapido::SpostaUltGiorno(int32_t lav, int32_t giorno)
{
    if (fLav[lav].Rango == fRangoGiorno[giorno])
        return;
    Stacca(lav);
    Attacca(lav, fRangoGiorno[giorno]);
}

// ---------------------------------------------------------------------------------------
// Days worked and least-repeated shifts

void TCalcoloRapido::TogliDaiGiorni(int32_t lav)
{
    const int32_t k = fLav[lav].GiorniLav - fBaseGiorni;
    std::vector<int32_t>& secchio = fPerGiorni[k];
    const int32_t vivi = --fViviPerGiorni[k];
    if (vivi == 0) {
        secchio.clear();
        fSecchiPieni[k / 64] &= ~(uint64_t(1) << (k % 64));
    } else if (secchio.size() > 2 * size_t(vivi) + 16) {
        const int32_t giorni = fLav[lav].GiorniLav;
        std::erase_if(secchio, [&](int32_t i) { return i == lav || fLav[i].GiorniLav != giorni; });
    }
}

void TCalcoloRapido::MettiNeiGiorni(int32_t lav)
{
    const int32_t giorni = fLav[lav].GiorniLav;
    const int32_t k = giorni - fBaseGiorni;
    std::vector<int32_t>& secchio = fPerGiorni[k];
    // Days worked only grow: nobody comes back to a list they left, and a newcomer is
    // mostly the highest number so far.
    if (secchio.empty() || secchio.back() < lav)
        secchio.push_back(lav);
    else
        secchio.insert(std::lower_bound(secchio.begin(), secchio.end(), lav), lav);
    ++fViviPerGiorni[k];
    fSecchiPieni[k / 64] |= uint64_t(1) << (k % 64);
    int32_t* primo = &fPrimoMenoRipetuto[size_t(k) * TURNI];
    for (int32_t turno = 1; turno <= t.fNumTurni; ++turno)
        if (Cercato(lav, turno))
            primo[turno] = std::min(primo[turno], lav);
    fMaxGiorni = std::max(fMaxGiorni, giorni);
    fMinGiorni = fBaseGiorni + SecchioSeguente(fMinGiorni - fBaseGiorni);
}

int32_t TCalcoloRapido::SecchioSeguente(int32_t da) const
{
    size_t w = size_t(da) / 64;
    if (w >= fSecchiPieni.size())
        return -1;
    uint64_t b = fSecchiPieni[w] & (~uint64_t(0) << (da % 64));
    while (!b) {
        if (++w == fSecchiPieni.size())
            return -1;
        b = fSecchiPieni[w];
    }
    return int32_t(w * 64) + __builtin_ctzll(b);
}

void TCalcoloRapido::RifaiMenoRipetuti(int32_t turno)
{
    // MinRipTurno starts from 10000: more repetitions than that give nobody the bonus.
    int32_t minimo = 10000;
    for (int32_t i = 1; i <= t.fLavoratori; ++i)
        minimo = std::min(minimo, fLav[i].RipTurno[turno]);
    fMinRip[turno] = minimo;
    std::vector<int32_t>& lista = fMenoRipetuti[turno];
    lista.clear();
    int32_t quanti = 0;
    for (int32_t i = 1; i <= t.fLavoratori; ++i)
        if (fLav[i].RipTurno[turno] == minimo) {
            ++quanti;
            if (fLav[i].NoTurno != turno)
                lista.push_back(i);
        }
    fQuantiMinRip[turno] = quanti;
    fQuantiCercati[turno] = int32_t(lista.size());
    // Only the lists from the fewest days worked to the most can hold anyone: days worked only
    // grow, so a list below is left for good and one above has never been used.
    const size_t ultima = std::min(fPerGiorni.size(), size_t(std::max(0, fMaxGiorni - fBaseGiorni + 1)));
    for (size_t k = size_t(std::max(0, fMinGiorni - fBaseGiorni)); k < ultima; ++k)
        fPrimoMenoRipetuto[k * TURNI + size_t(turno)] = 0;
    // The rest group, when there is one, holds every worker of its rank, in order.
    TListaChiavi& meno = fGruppoConMenoRipetuti[turno];
    meno.svuota();
    if (!fGruppoDaRifare && fRangoGruppo >= 0)
        for (size_t k = fTestaGruppo; k < fGruppo.size(); ++k)
            if (NelGruppoMenoRipetuti(fGruppo[k], turno))
                meno.chiavi.push_back(fGruppo[k]);
    fGruppoMenoRipetuti[turno] = int32_t(meno.chiavi.size());
}

// ---------------------------------------------------------------------------------------
// The choice

bool TCalcoloRapido::PuntiRiposo(int32_t lav, int32_t giorno, int32_t turno, int32_t& punti) const
{
    // The cells of yesterday and the day before, read from the worker's bits.
    const int32_t NT = t.fNumTurni;
    const TLavoratore& x = fLav[lav];
    punti = PUNTOBASE;
    bool ieriVuoto = true;
    if (giorno > 1) {
        ieriVuoto = !Ha(&TParola::Occupati, x, giorno - 1);
        if (Ha(&TParola::Lavorati, x, giorno - 1))
            punti -= PENALIZZA;
        if (turno == 1 && Ha(&TParola::Ultimi, x, giorno - 1))
            return false;
    }
    if (giorno > 2 && ieriVuoto && Ha(&TParola::Numeri, x, giorno - 2)) {
        if (Ha(&TParola::Ultimi, x, giorno - 2)) {
            if (turno == 1 || (turno == 2 && NT == 4))
                punti -= PENALIZZA;
            punti -= PENALIZZA;
        }
        if (x.TurnoPref == turno)
            punti += PUNTOBASE;
    }
    return true;
}

int32_t TCalcoloRapido::Scegli(int32_t giorno, int32_t turno)
{
    if (fGruppoDaRifare)
        RifaiGruppo();
    else if (fMortiGruppo > 32 && 2 * fMortiGruppo > fGruppo.size() - fTestaGruppo)
        RiordinaGruppo();
    // The balancing share, exactly as the plain walk computes it.
    const int32_t minGG = std::min(fMinGiorni, 366);
    const int32_t maxGG = std::max(fMaxGiorni, 0);
    const bool bilancia = minGG < maxGG;
    const double penale
        = bilancia ? (double(PENALIZZA) / DifferenzaControllata(maxGG, minGG)) * 2 : 0;
    const auto quota = [&](int32_t giorniLav) {
        return bilancia ? DifferenzaControllata(maxGG, giorniLav) * penale : 0.0;
    };
    const int32_t minRip = fMinRip[turno];
    const auto ammesso = [&](int32_t lav) {
        const TLavoratore& x = fLav[lav];
        return x.NoTurno != turno && Disponibile(x, giorno);
    };

    double migliore = -std::numeric_limits<double>::infinity();
    int32_t vincitore = -1;
    const auto prova = [&](double punti, int32_t lav) {
        if (punti > migliore || (punti == migliore && lav < vincitore)) {
            migliore = punti;
            vincitore = lav;
        }
    };

    // The rest group, by days worked: the best score still possible only falls. Who prefers
    // the shift, and then who has the least-repeated bonus, are scored first from their own
    // lists; the walk of the whole group then looks only for the others, whose best is 50 or
    // 100 lower. Only who prefers the shift can have its preference bonus.
    if (fRangoGruppo >= 0) {
        // Walks a list of the group with the highest integer part its members can reach;
        // `punteggia` answers false for those the list leaves to another walk.
        const auto percorri = [&](TListaChiavi& lista, int32_t tetto, auto valida, auto punteggia) {
            std::vector<int64_t>& chiavi = lista.chiavi;
            for (size_t k = lista.testa; k < chiavi.size();) {
                const int64_t chiave = chiavi[k];
                if (!valida(chiave)) {
                    if (k++ == lista.testa)
                        ++lista.testa;
                    continue;
                }
                const int32_t giorni = GiorniDellaChiave(chiave);
                const int32_t lav = LavDellaChiave(chiave);
                const double massimo = double(tetto) + quota(giorni);
                if (massimo < migliore)
                    break;
                if (massimo == migliore && lav > vincitore) {
                    // Those left with these days have higher numbers and cannot do better.
                    k = size_t(std::lower_bound(chiavi.begin() + std::ptrdiff_t(k), chiavi.end(),
                                   Chiave(giorni + 1, 0))
                        - chiavi.begin());
                    continue;
                }
                ++k;
                int32_t punti;
                if (punteggia(lav, punti))
                    prova(double(punti) + quota(giorni), lav);
            }
        };
        if (fGruppoPreferito[turno] > 0) {
            const auto valida = [&](int64_t k) { return InGruppo(k); };
            TListaChiavi& lista = fGruppoConPreferito[turno];
            lista.riordina(fGruppoPreferito[turno], valida);
            percorri(lista, 3 * PUNTOBASE, valida, [&](int32_t lav, int32_t& punti) {
                if (!ammesso(lav) || !PuntiRiposo(lav, giorno, turno, punti))
                    return false;
                punti += MenoRipetuto(lav, turno) ? PUNTOBASE : 0;
                return true;
            });
        }
        if (fGruppoMenoRipetuti[turno] > 0) {
            const auto valida = [&](int64_t k) { return NelGruppoMenoRipetuti(k, turno); };
            TListaChiavi& lista = fGruppoConMenoRipetuti[turno];
            lista.riordina(fGruppoMenoRipetuti[turno], valida);
            percorri(lista, 2 * PUNTOBASE, valida, [&](int32_t lav, int32_t& punti) {
                if (fLav[lav].TurnoPref == turno || !ammesso(lav)
                    || !PuntiRiposo(lav, giorno, turno, punti))
                    return false;
                punti += PUNTOBASE;
                return true;
            });
        }
        for (size_t k = fTestaGruppo; k < fGruppo.size();) {
            const int64_t chiave = fGruppo[k];
            if (!InGruppo(chiave)) {
                if (k++ == fTestaGruppo) {
                    ++fTestaGruppo;
                    --fMortiGruppo;
                }
                continue;
            }
            const int32_t giorni = GiorniDellaChiave(chiave);
            const int32_t lav = LavDellaChiave(chiave);
            const double massimo = double(PUNTOBASE) + quota(giorni);
            if (massimo < migliore)
                break;
            if (massimo == migliore && lav > vincitore) {
                k = size_t(std::lower_bound(fGruppo.begin() + std::ptrdiff_t(k), fGruppo.end(),
                               Chiave(giorni + 1, 0))
                    - fGruppo.begin());
                continue;
            }
            ++k;
            int32_t punti;
            if (MenoRipetuto(lav, turno) || fLav[lav].TurnoPref == turno || !ammesso(lav)
                || !PuntiRiposo(lav, giorno, turno, punti))
                continue;
            prova(double(punti) + quota(giorni), lav);
        }
    }

    // Outside the group the integer part is the least-repeated bonus or nothing. The best
    // with the bonus is the one with the fewest days worked, the lowest number among equals.
    const auto fuori = [&](int32_t lav) { return !NelGruppoRiposato(lav) && ammesso(lav); };
    if (fQuantiCercati[turno] > 0 && double(PUNTOBASE) + quota(minGG) >= migliore) {
        // Few of them: look at each. Many: walk by days worked, where one comes up soon.
        if (fQuantiCercati[turno] <= std::min(64, t.fLavoratori / 4)) {
            // Drop who moved on since the list was made.
            std::vector<int32_t>& lista = fMenoRipetuti[turno];
            std::erase_if(lista, [&](int32_t lav) { return !MenoRipetuto(lav, turno); });
            int64_t primo = std::numeric_limits<int64_t>::max();
            for (int32_t lav : lista)
                if (fuori(lav))
                    primo = std::min(primo, Chiave(fLav[lav].GiorniLav, lav));
            if (primo != std::numeric_limits<int64_t>::max())
                prova(double(PUNTOBASE) + quota(GiorniDellaChiave(primo)), LavDellaChiave(primo));
        } else {
            for (int32_t s = SecchioSeguente(fMinGiorni - fBaseGiorni); s >= 0;
                 s = SecchioSeguente(s + 1)) {
                const double massimo = double(PUNTOBASE) + quota(fBaseGiorni + s);
                if (massimo < migliore)
                    break;
                const int32_t giorni = fBaseGiorni + s;
                const std::vector<int32_t>& secchio = fPerGiorni[s];
                int32_t& primo = fPrimoMenoRipetuto[size_t(s) * TURNI + size_t(turno)];
                auto it = std::lower_bound(secchio.begin(), secchio.end(), primo);
                bool primoTrovato = false;
                for (; it != secchio.end(); ++it) {
                    const int32_t lav = *it;
                    if (massimo == migliore && lav > vincitore)
                        break;
                    if (fLav[lav].GiorniLav == giorni && Cercato(lav, turno)) {
                        if (!primoTrovato) {
                            primo = lav;
                            primoTrovato = true;
                        }
                        if (fuori(lav)) {
                            prova(massimo, lav);
                            break;
                        }
                    }
                }
                if (!primoTrovato)
                    primo = it == secchio.end() ? std::numeric_limits<int32_t>::max() : *it;
            }
        }
    }
    // Without the bonus: only the share, which cannot reach 50.
    if (quota(minGG) >= migliore) {
        for (int32_t s = SecchioSeguente(fMinGiorni - fBaseGiorni); s >= 0;
             s = SecchioSeguente(s + 1)) {
            const double massimo = quota(fBaseGiorni + s);
            if (massimo < migliore)
                break;
            const int32_t giorni = fBaseGiorni + s;
            for (int32_t lav : fPerGiorni[s]) {
                if (massimo == migliore && lav > vincitore)
                    break;
                if (fLav[lav].GiorniLav == giorni && fLav[lav].RipTurno[turno] != minRip
                    && fuori(lav)) {
                    prova(massimo, lav);
                    break;
                }
            }
        }
    }
    return vincitore;
}

// ---------------------------------------------------------------------------------------
// The run

bool TCalcoloRapido::Scrivi(int32_t Giorno, int32_t NumTurno, int32_t NumSq)
{
    // As ScriveMatrice, with the calendar, the counts and the look-back windows at hand.
    int32_t RipeteTurno = DifferenzaControllata(t.fRipTurni, 1);
    if (NumTurno > 1 && (Giorno == 1 || fData[Giorno] == t.fDataDa)) {
        if (t.fTipoScacchiera > 0)
            RipeteTurno = 0;
        for (int64_t k = 2; k <= t.fNumTurni; ++k) {
            RipeteTurno = SommaControllata(RipeteTurno, t.fTipoScacchiera);
            if (t.fTipoScacchiera < 0) {
                if (RipeteTurno <= 0) {
                    RipeteTurno = 0;
                    break;
                }
            } else if (RipeteTurno > DifferenzaControllata(t.fRipTurni, 1)) {
                RipeteTurno = 0;
                break;
            }
            if (k >= NumTurno)
                break;
        }
    }

    TLavoratore& x = fLav[NumSq];
    const int32_t ripPrima = x.RipTurno[NumTurno];
    bool scritto = false;
    int32_t ultimo = 0;
    int32_t contati = 0;
    int32_t g = Giorno;
    while (contati <= RipeteTurno) {
        const TDateTime Data = fData[g];
        if ((t.fNoLavDomenica && fDomenica[g]) || Data < t.fDataDa) {
            g = SommaControllata(g, 1);
            continue;
        }
        if (Data > t.fDataA)
            break;
        if (!Ha(&TParola::Occupati, x, g)) {
            if (Conteggio(fSulTurnoTutti, g, NumTurno) >= t.fLavPerTurno)
                break;
            if (LavoratiPrima(x, g) >= t.fMaxGGCons)
                break;
            if (!scritto) {
                // Logged before anything moves: the run's cells can always be written out.
                fCorse.push_back({ NumSq, NumTurno, g, g });
                Stacca(NumSq);
                TogliDaiGiorni(NumSq);
                scritto = true;
            }
            // The cell, its row's bits and the worker's record follow in Riporta; the
            // counters Prepara admits cannot overflow.
            fCorse.back().ultimo = g;
            const uint64_t bit = uint64_t(1) << (g % 64);
            TParola& p = x.Parole[g / 64];
            p.Lavorati |= bit;
            p.Occupati |= bit;
            p.Numeri |= bit;
            if (NumTurno == t.fNumTurni)
                p.Ultimi |= bit;
            ++Conteggio(fSulTurno, g, NumTurno);
            ++Conteggio(fSulTurnoTutti, g, NumTurno);
            ++x.GiorniLav;
            ++fStato[size_t(NumSq)].GiorniLav;
            ++x.RipTurno[NumTurno];
            x.UltTurno = NumTurno;
            ultimo = g;
        }
        if (g == fGiorni)
            break;
        contati = SommaControllata(contati, 1);
        g = SommaControllata(g, 1);
    }
    if (!scritto)
        return false;

    // Before a new least count is looked for: that pass takes in this worker as it is now.
    // The worker took the shift, so may take it: one fewer of each count.
    if (ripPrima == fMinRip[NumTurno])
        --fQuantiCercati[NumTurno];
    if (ripPrima == fMinRip[NumTurno] && --fQuantiMinRip[NumTurno] == 0)
        RifaiMenoRipetuti(NumTurno);
    MettiNeiGiorni(NumSq);
    Attacca(NumSq, fRangoGiorno[ultimo]);
    return true;
}

// ---------------------------------------------------------------------------------------
// The walk

void TCalcoloRapido::Esegui()
{
    try {
        Cammina();
    } catch (...) {
        // An interrupted walk leaves the planner as far as it got.
        Riporta();
        throw;
    }
    Riporta();
}

void TCalcoloRapido::Riporta()
{
    // The cells first, while the rows' bits still tell the new ones; one after the other,
    // the rows' far lines are fetched together. The cells are empty, so no text to drop.
    for (const TCorsa& c : fCorse) {
        TTurni::TRiga& r = t.fMatrLavoro[c.lav];
        const TLavoratore& x = fLav[c.lav];
        for (int32_t g = c.primo; g <= c.ultimo; ++g)
            if (Ha(&TParola::Occupati, x, g) && !((r.Occupati[g / 64] >> (g % 64)) & 1))
                r.Celle[g] = TCella { c.turno, TTurni::NUMERO };
    }
    fCorse.clear();
    for (int32_t i = 1; i <= t.fLavoratori; ++i) {
        const TLavoratore& x = fLav[i];
        TTurni::TRiga& r = t.fMatrLavoro[i];
        TSquadra& s = t.fSquadra[i];
        for (size_t w = 0; w < PAROLE; ++w) {
            const TParola& p = x.Parole[w];
            // The walk writes only empty cells: the new bits are its cells.
            for (uint64_t b = p.Occupati & ~r.Occupati[w]; b; b &= b - 1) {
                const int32_t g = int32_t(w * 64) + __builtin_ctzll(b);
                ++s.GGPerMese[fMese[g] - 1];
                if (fDomenica[g])
                    ++s.Domeniche;
            }
            r.Lavorati[w] = p.Lavorati;
            r.Occupati[w] = p.Occupati;
        }
        s.GiorniLav = x.GiorniLav;
        s.UltTurno = x.UltTurno;
        for (int32_t k = 1; k <= 12; ++k)
            s.RipTurno[k - 1] = x.RipTurno[k];
        // Without a rank only when the walk was stopped by an error while moving this
        // worker: its last day stays as it was.
        if (x.Rango >= 0)
            s.UltGiorno = fValori[size_t(x.Rango)];
    }
}

void TCalcoloRapido::Cammina()
{
    const int32_t NT = t.fNumTurni;
    const int32_t perTurno = t.fLavPerTurno;
    for (int32_t g = 1; g <= fGiorni; ++g) {
        t.ControllaInterruzione();
        // A day is scored when it is open and some shift still has room; the count of a
        // shift changes only while that shift is filled, so this is known now.
        bool punteggia = false;
        if (fAperto[g])
            for (int32_t k = 1; k <= NT && !punteggia; ++k)
                punteggia = Conteggio(fSulTurno, g, k) < perTurno;
        // The plain walk moves the last day of whoever holds a positive number today when
        // it scores, and of whoever holds one of the day's shifts on every pass. Cells the
        // walk itself wrote need nothing: their runs already moved it.
        for (int32_t f = fInizioFissi[g]; f < fInizioFissi[g + 1]; ++f) {
            const TFisso& fisso = fFissi[f];
            if ((punteggia || fisso.contaSenzaPunteggi)
                && fData[g] > fValori[size_t(fLav[fisso.lav].Rango)])
                SpostaUltGiorno(fisso.lav, g);
        }
        if (!punteggia)
            continue;
        for (int32_t k = 1; k <= NT; ++k)
            while (Conteggio(fSulTurno, g, k) < perTurno) {
                const int32_t vincitore = Scegli(g, k);
                if (vincitore < 0 || !Scrivi(g, k, vincitore))
                    break;
            }
    }
}
