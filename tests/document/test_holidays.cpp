// The local holidays field, the holidays of the grid's columns, and what the conditions
// hand the planner and the statistics when holidays count as Sundays.

#include <gtest/gtest.h>

#include "Conditions.h"
#include "GridLayout.h"
#include "GridStore.h"
#include "Holidays.h"
#include "TTurniUnit.h"
#include "ValidFields.h"

#include <QLocale>
#include <algorithm>

namespace {

// Days are compared as their normalised text, so a failure prints readable dates.
std::string giorni(const std::vector<TGiornoMese>& v)
{
    return s(localHolidaysText(v));
}

} // namespace

TEST(Holidays, LocalDaysRead)
{
    struct Caso {
        const char* testo;
        const char* letti;
    };
    // The reader normalises what was typed: two digits for day and month, one kind of separator,
    // date order and no duplicates.
    const Caso casi[] = {
        { "", "" },
        { "   ", "" },
        { "29/06", "29/06" },
        { "7/12", "07/12" },
        { "29/06, 7/12", "29/06, 07/12" },
        { "7/12 29/6;1/1", "01/01, 29/06, 07/12" }, // commas, blanks, semicolons; date order
        { " 29/06 ,, 29/06 ", "29/06" }, // twice is once
        { "29/02", "29/02" }, // kept: a holiday in leap years only
        { "31/12", "31/12" },
    };
    for (const Caso& caso : casi) {
        // The list starts with 1 January in it, so an accepted text must replace the content
        // rather than add to it. The empty and blank texts have to leave nothing.
        std::vector<TGiornoMese> letti { { 1, 1 } };
        QString errore;
        EXPECT_TRUE(readLocalHolidays(QString::fromUtf8(caso.testo), &letti, &errore))
            << caso.testo << ": " << s(errore);
        EXPECT_EQ(giorni(letti), caso.letti) << caso.testo;
    }
}

TEST(Holidays, LocalDaysRefusedByName)
{
    struct Caso {
        const char* testo;
        const char* errore;
    };
    // There are two kinds of refusal. A text of the wrong shape is quoted, such as 123/1 with its
    // three digits; one of the right shape that names no day of any year, such as 30/02 or 1/13,
    // is called not a day.
    const Caso casi[] = {
        { "29-06",
            "Festivi locali: «29-06» non è un giorno nella forma giorno/mese (per esempio "
            "29/06)." },
        { "29/06, santo",
            "Festivi locali: «santo» non è un giorno nella forma giorno/mese (per esempio "
            "29/06)." },
        { "29/06/2026",
            "Festivi locali: «29/06/2026» non è un giorno nella forma giorno/mese (per esempio "
            "29/06)." },
        { "30/02", "Festivi locali: 30/02 non è un giorno dell'anno." },
        { "31/04", "Festivi locali: 31/04 non è un giorno dell'anno." },
        { "0/1", "Festivi locali: 0/1 non è un giorno dell'anno." },
        { "1/13", "Festivi locali: 1/13 non è un giorno dell'anno." },
        { "123/1",
            "Festivi locali: «123/1» non è un giorno nella forma giorno/mese (per esempio "
            "29/06)." },
    };
    for (const Caso& caso : casi) {
        std::vector<TGiornoMese> letti { { 1, 1 } };
        QString errore;
        EXPECT_FALSE(readLocalHolidays(QString::fromUtf8(caso.testo), &letti, &errore))
            << caso.testo;
        EXPECT_EQ(s(errore), caso.errore);
        EXPECT_EQ(giorni(letti), "01/01") << "a refused text is not written";
    }
    std::vector<TGiornoMese> letti;
    QString errore;
    // Blanks alone would read as no days at all, so one character over the limit is refused for
    // its length only.
    EXPECT_FALSE(readLocalHolidays(QString(kMaxLocalHolidaysText + 1, QLatin1Char(' ')), &letti,
        &errore));
    EXPECT_EQ(s(errore), "Festivi locali: il testo è troppo lungo (al massimo 4000 caratteri).");
}

TEST(Holidays, ConditionsReadTheFieldAndRefuseIt)
{
    ConditionFields campi = campiValidi();
    campi.localHolidays = "29/06";
    campi.holidaysAsSundays = true;
    Conditions c;
    QString errore;
    ASSERT_TRUE(readConditions(campi, &c, &errore)) << s(errore);
    EXPECT_EQ(giorni(c.localHolidays), "29/06");
    EXPECT_TRUE(c.holidaysAsSundays);
    // 2026: the national eleven and 29 June (day 180), ascending.
    const std::vector<int32_t> domeniche = daysAsSundays(c);
    // The local 29 June falls on none of the national holidays in 2026, so the list grows from
    // eleven to twelve.
    ASSERT_EQ(domeniche.size(), 12u);
    EXPECT_EQ(domeniche.front(), 1);
    EXPECT_NE(std::find(domeniche.begin(), domeniche.end(), 180), domeniche.end());
    // With the option off the list is empty, although the local days are still in the conditions.
    c.holidaysAsSundays = false;
    EXPECT_TRUE(daysAsSundays(c).empty());

    campi.localHolidays = "30/02";
    // The year 7 stands in for earlier content. The year field itself is valid, so an early write
    // would turn it into 2026 before the holidays are refused.
    c.anno = 7;
    EXPECT_FALSE(readConditions(campi, &c, &errore));
    EXPECT_EQ(s(errore), "Festivi locali: 30/02 non è un giorno dell'anno.");
    EXPECT_EQ(c.anno, 7);
}

TEST(Holidays, ColumnsOfTheFields)
{
    // More columns are asked for than the year has days: the result has the size asked for, and
    // columns beyond the year stay empty.
    const std::vector<QString> nomi = holidayColumnsOfFields("2026", "29/06", 400);
    ASSERT_EQ(nomi.size(), 400u);
    // Index 0 is the grid's label column, so the index of a name equals the day of the year.
    EXPECT_EQ(s(nomi[0]), "");
    EXPECT_EQ(s(nomi[1]), "Capodanno");
    EXPECT_EQ(s(nomi[96]), "Lunedì dell'Angelo"); // 6 April 2026
    EXPECT_EQ(s(nomi[180]), "Festa locale");
    EXPECT_EQ(s(nomi[227]), "Ferragosto");
    EXPECT_EQ(s(nomi[366]), "");
    // Local days that cannot be read leave the national ones; no year, no holidays.
    EXPECT_EQ(s(holidayColumnsOfFields("2026", "santo", 400)[180]), "");
    EXPECT_EQ(s(holidayColumnsOfFields("2026", "santo", 400)[227]), "Ferragosto");
    // An unreadable year gives a list of the full size with empty names, so callers can index it
    // without a special case.
    EXPECT_EQ(holidayColumnsOfFields("20x6", "", 400), std::vector<QString>(400));
    // A grid narrower than the year gets a list cut to its own width.
    EXPECT_EQ(holidayColumnsOfFields("2026", "", 10).size(), 10u);
}

TEST(Holidays, StatisticsCountHolidaysAsSundaysWhenAsked)
{
    // Worker 1 works 15 August 2026 (a Saturday, day 227) and Sunday 16 August.
    const GridLayout l { 2026, 1, 1, 1, 365 };
    GridStore g;
    layOutGrid(g, l, {}, QLocale(QLocale::Italian));
    g.setCell(227, 1, QStringLiteral("1"));
    g.setCell(228, 1, QStringLiteral("1"));
    // The first row below the statistics header belongs to worker 1.
    const int riga = l.rigaStatistiche() + 1;
    writeStatistics(g, l);
    EXPECT_EQ(s(g.cell(4, riga)), "1");
    // Sundays are known from the year itself, so just the extra day is passed. The figure becomes
    // 2 and not 3, because the second call overwrites the first one's result.
    writeStatistics(g, l, { 227 });
    EXPECT_EQ(s(g.cell(4, riga)), "2");
    // A holiday changes the Sunday count, never the days worked, which remain two.
    EXPECT_EQ(s(g.cell(3, riga)), "2");
}
