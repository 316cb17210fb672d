// The conditions as typed, read and checked.

#include <gtest/gtest.h>

#include "Conditions.h"
#include "TTurniUnit.h"
#include "ValidFields.h"

TEST(Conditions, ValidFieldsGiveTheirValues)
{
    Conditions c;
    QString errore;
    ASSERT_TRUE(readConditions(campiValidi(), &c, &errore)) << s(errore);
    EXPECT_EQ(c.anno, 2026);
    // The chessboard type may be negative. The refusals below show its lower bound is the smallest
    // 32-bit integer, not 0 or 1 as for the other numbers.
    EXPECT_EQ(c.tipoScacchiera, -1);
    EXPECT_EQ(c.giorniAnno(), 365);
}

TEST(Conditions, RefusalsNameTheFieldAndLeaveTheValue)
{
    struct Caso {
        // A pointer to member lets one table aim each bad text at a different field.
        QString ConditionFields::*campo;
        const char* testo;
        const char* errore;
    };
    // The bad numbers lie just past a limit: 13 for a maximum of 12, 2147483648 for the largest
    // int. The twenty-digit year overflows even 64 bits, yet it must be called too large rather
    // than not a number.
    const Caso casi[] = {
        { &ConditionFields::anno, "",
            "Anno di elaborazione: il campo è vuoto (ammessi da 1900 a 9999)." },
        { &ConditionFields::anno, "1899",
            "Anno di elaborazione: 1899 non è ammesso (ammessi da 1900 a 9999)." },
        { &ConditionFields::anno, "99999999999999999999",
            "Anno di elaborazione: 99999999999999999999 è troppo grande (ammessi da 1900 a "
            "9999)." },
        { &ConditionFields::lavoratori, "2147483648",
            "Numero lavoratori presenti: 2147483648 è troppo grande (al massimo 2147483647)." },
        { &ConditionFields::numTurni, "13",
            "Numero turni: 13 è troppo grande (ammessi da 1 a 12)." },
        { &ConditionFields::lavPerTurno, "0", "Lavoratori per turno: 0 non è ammesso (almeno 1)." },
        { &ConditionFields::tipoScacchiera, "-2147483649",
            "Tipo scacchiera turno: -2147483649 è troppo piccolo (almeno -2147483648)." },
        { &ConditionFields::tipoScacchiera, "-",
            "Tipo scacchiera turno: «-» non è un numero intero." },
        { &ConditionFields::maxGGCons, "1x",
            "Massimo giorni consecutivi: «1x» non è un numero intero." },
    };
    for (const Caso& caso : casi) {
        ConditionFields campi = campiValidi();
        // One field is spoilt in an otherwise valid set, so the message can only come from that
        // field.
        campi.*caso.campo = QString::fromUtf8(caso.testo);
        Conditions c;
        // No accepted year can be 7, so finding 7 afterwards proves that the refused read wrote
        // nothing here.
        c.anno = 7;
        QString errore;
        EXPECT_FALSE(readConditions(campi, &c, &errore)) << caso.testo;
        EXPECT_EQ(s(errore), caso.errore);
        EXPECT_EQ(c.anno, 7) << "a refused value is not written";
    }
}

TEST(Conditions, DatesBelongToTheYearInOrder)
{
    ConditionFields campi = campiValidi();
    campi.dataDa = QDate(2025, 12, 31);
    Conditions c;
    QString errore;
    EXPECT_FALSE(readConditions(campi, &c, &errore));
    EXPECT_EQ(s(errore), "Dal giorno: la data deve cadere nell'anno 2026.");
    // Both dates now lie in 2026, so the refusal comes from their order alone: 2 March to 1 March.
    campi.dataDa = QDate(2026, 3, 2);
    campi.dataA = QDate(2026, 3, 1);
    EXPECT_FALSE(readConditions(campi, &c, &errore));
    campi.dataA = campi.dataDa;
    EXPECT_TRUE(readConditions(campi, &c, &errore)) << "a window of one day";
}

// Beyond a year's days a maximum of consecutive days limits nothing more; the field admits
// up to the longest year, and every value it admits is one the planner computes with.
TEST(Conditions, ConsecutiveDaysUpToTheLongestYear)
{
    struct Case {
        const char* year;
        const char* days;
        bool noSundays;
        const char* error;
    };
    // The limit of 366 does not follow the year: 2023 has 365 days and still admits 366. The
    // admitted extremes are also run with Sundays off.
    const Case cases[] = {
        { "2024", "1", false, "" },
        { "2024", "366", false, "" },
        { "2024", "366", true, "" },
        { "2023", "366", true, "" },
        { "2024", "367", false,
            "Massimo giorni consecutivi: 367 è troppo grande (ammessi da 1 a 366)." },
        { "2024", "2147483647", true,
            "Massimo giorni consecutivi: 2147483647 è troppo grande (ammessi da 1 a 366)." },
        { "2024", "0", false, "Massimo giorni consecutivi: 0 non è ammesso (ammessi da 1 a 366)." },
    };
    for (const Case& c : cases) {
        ConditionFields fields = campiValidi();
        const int year = QString(c.year).toInt();
        fields.anno = c.year;
        // The window must move with the year, because dates outside the year of the conditions are
        // refused.
        fields.dataDa = QDate(year, 1, 1);
        fields.dataA = QDate(year, 12, 31);
        fields.maxGGCons = c.days;
        fields.noLavDomenica = c.noSundays;
        Conditions read;
        QString error;
        const bool admitted = readConditions(fields, &read, &error);
        EXPECT_EQ(s(error), c.error) << c.days;
        // Refused rows end here, since their conditions hold nothing to plan with.
        if (!admitted)
            continue;
        TTurni planner;
        // The order matters: the conditions go into the planner first, then it is initialised,
        // then it computes.
        applyConditions(read, planner);
        planner.Inizializza();
        EXPECT_NO_THROW(EXPECT_TRUE(planner.Calcola())) << c.days;
    }
}
