// The plan file: written and read back, refused whole, read from regular files only.

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPoint>
#include <QTemporaryDir>
#include <random>
#include <sys/stat.h>

#include "Conditions.h"
#include "GridLayout.h"
#include "GridStore.h"
#include "HandEntries.h"
#include "PlanFile.h"
#include "StopRequest.h"

namespace {

// Texts are compared as standard strings, which the test library prints readably when a check
// fails.
std::string s(const QString& q)
{
    return q.toStdString();
}

// A plan whose conditions are all valid, so loading it gives no warning, with a grid small enough
// to reason about: columns 0 to 2, rows 0 to 3 and one filled cell at (1, 1).
PlanFile smallPlan()
{
    PlanFile plan;
    plan.condizioni.anno = "2026";
    plan.condizioni.lavoratori = "4";
    plan.condizioni.numTurni = "3";
    plan.condizioni.lavPerTurno = "1";
    plan.condizioni.ripTurni = "5";
    plan.condizioni.tipoScacchiera = "-1";
    plan.condizioni.maxGGCons = "6";
    plan.condizioni.dataDa = QDate(2026, 1, 1);
    plan.condizioni.dataA = QDate(2026, 12, 31);
    plan.griglia.setColCount(3);
    plan.griglia.setRowCount(4);
    plan.griglia.setCell(1, 1, "1");
    return plan;
}

// A plan the program writes, with one of its parts replaced by hand: `part` is the JSON text
// that follows "\"key\":" in place of what the program wrote there.
QByteArray withPart(const QByteArray& bytes, const QByteArray& key, const QByteArray& part)
{
    // The search relies on compact JSON, with no blank between key and colon, and takes the first
    // place where the key occurs.
    const QByteArray head = '"' + key + "\":";
    const qsizetype start = bytes.indexOf(head);
    EXPECT_GE(start, 0) << key.constData();
    qsizetype end = start + head.size();
    int depth = 0;
    bool inText = false;
    // Walks to the end of the value without parsing it. In "celle":["","\n1"],"colonne":3 the
    // comma inside the brackets is at depth 1 and is passed over, while the one after the bracket
    // is at depth 0 and ends the value.
    for (; end < bytes.size(); ++end) {
        const char ch = bytes[end];
        if (inText) {
            // An escaped character is skipped whole, so the quote in \" does not end the text.
            if (ch == '\\')
                ++end;
            else if (ch == '"')
                inText = false;
        } else if (ch == '"') {
            inText = true;
        } else if (ch == '[' || ch == '{') {
            ++depth;
        } else if (ch == ']' || ch == '}') {
            // A closing bracket at depth 0 belongs to the object around the value, which happens
            // when the key is the last one in it.
            if (depth == 0)
                break;
            --depth;
        } else if (ch == ',' && depth == 0) {
            break;
        }
    }
    QByteArray result = bytes;
    // Only the value goes; key, colon and the comma or bracket after it stay, so the rest of the
    // file remains as written.
    return result.replace(start + head.size(), end - start - head.size(), part);
}

// Builds a list of the given length as raw text, such as ["n","n"] for 2 and [] for 0, so that the
// writer's own limit on names does not get in the way.
QByteArray namesJson(qsizetype count)
{
    QByteArray json = "[";
    for (qsizetype i = 0; i < count; ++i)
        json += i ? ",\"n\"" : "\"n\"";
    return json + ']';
}

} // namespace

TEST(PlanFile, RoundTripKeepsEveryCellAndMark)
{
    PlanFile piano;
    piano.condizioni.anno = "2026";
    piano.condizioni.tipoScacchiera = "-1";
    piano.condizioni.noLavDomenica = true;
    piano.condizioni.dataDa = QDate(2026, 3, 1);
    piano.condizioni.dataA = QDate(2026, 3, 31);
    piano.condizioni.localHolidays = "29/06, 7/12";
    piano.condizioni.holidaysAsSundays = true;
    // An accented or foreign letter, an empty name in the middle, and a quote, backslash and tab
    // that need escaping: each must keep its content and its place.
    piano.nomi = { "Ω", "", "€ \"quoted\" \\ tab\t" };
    GridStore& g = piano.griglia;
    g.setColCount(4);
    g.setRowCount(6);
    g.setCell(1, 1, "1");
    g.setCell(1, 3, ""); // an empty cell between two full ones
    g.setCell(1, 4, "ferie");
    g.setCell(2, 2, "two\nlines"); // a column that cannot be one text
    g.setCell(3, 5, "last");
    // Hand entries are keys made of column and row; both of these point at cells that hold text.
    piano.manuali = { cellKey(1, 4), cellKey(2, 2) };

    PlanFile letto;
    QString errore;
    ASSERT_TRUE(parsePlanFile(planFileBytes(piano), &letto, &errore)) << s(errore);
    EXPECT_EQ(letto.condizioni, piano.condizioni);
    EXPECT_EQ(letto.nomi, piano.nomi);
    EXPECT_EQ(letto.griglia.colCount(), 4);
    EXPECT_EQ(letto.griglia.rowCount(), 6);
    // The loops run two columns and two rows past the 4 x 6 grid, so cells outside it must also
    // answer alike in both.
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 8; ++r)
            EXPECT_EQ(s(letto.griglia.cell(c, r)), s(g.cell(c, r))) << c << "," << r;
    EXPECT_EQ(letto.manuali, piano.manuali);
}

TEST(PlanFile, AnyBytesRefusedWholeOrReadWhole)
{
    PlanFile piano;
    piano.condizioni.anno = "2026";
    piano.condizioni.dataDa = QDate(2026, 1, 1);
    piano.condizioni.dataA = QDate(2026, 12, 31);
    piano.griglia.setCell(2, 2, "x");
    const QByteArray intero = planFileBytes(piano);
    // The fixed seed makes the 3000 damaged files the same on each run, so a failure can be
    // repeated.
    std::mt19937 caso(7);
    for (int prova = 0; prova < 3000; ++prova) {
        QByteArray byte = intero;
        // One to four changes per file overwrite a byte, remove up to eight or insert one. At most
        // 32 bytes can go, fewer than the plan has, so the remainder by the size below never
        // divides by zero.
        const int modifiche = 1 + int(caso() % 4);
        for (int m = 0; m < modifiche; ++m) {
            const int dove = int(caso() % byte.size());
            switch (caso() % 3) {
            case 0:
                // Any byte value may come, so the text can stop being valid UTF-8 as well as valid
                // JSON.
                byte[dove] = char(caso());
                break;
            case 1:
                byte.remove(dove, 1 + int(caso() % 8));
                break;
            default:
                byte.insert(dove, char(caso()));
            }
        }
        PlanFile letto;
        letto.condizioni.anno = "prima";
        QString errore;
        if (!parsePlanFile(byte, &letto, &errore)) {
            EXPECT_EQ(s(letto.condizioni.anno), "prima") << "a refused file changes nothing";
            EXPECT_FALSE(errore.isEmpty());
        } else {
            // Damage may leave a readable plan, for instance by changing a letter inside a text.
            // That is accepted, provided the grid still has its label column.
            EXPECT_GE(letto.griglia.colCount(), 1);
        }
    }
}

TEST(PlanFile, OnlyRegularFilesAreRead)
{
    // The folder and what is in it are removed when the test ends, whatever its result.
    QTemporaryDir cartella;
    const QString fifo = cartella.filePath("turni.orvanta");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PlanFile piano;
    QString errore;
    // A FIFO would block the open until a writer came; it is refused at once.
    EXPECT_FALSE(readPlanFile(fifo, &piano, &errore));
    // The message has to name the file, so the user knows which one was refused.
    EXPECT_NE(s(errore).find("turni.orvanta"), std::string::npos) << s(errore);
    // A directory can be opened on some systems but is no regular file either.
    EXPECT_FALSE(readPlanFile(cartella.path(), &piano, &errore));
    EXPECT_FALSE(readPlanFile(cartella.filePath("nessuno.orvanta"), &piano, &errore));
    // A search from position 0 that answers 0 means the message begins with these words.
    EXPECT_EQ(s(errore).rfind("File non trovato", 0), 0u) << s(errore);
}

// The names bound is the workers of the largest layout the conditions admit, so no plan the
// program makes holds more names than that.
TEST(PlanFile, NamesBoundIsTheLargestLayoutsWorkers)
{
    struct Case {
        const char* year;
        qsizetype workers;
        bool admitted;
    };
    const Case cases[] = {
        { "2026", kPlanFileMaxNames, true }, { "2026", kPlanFileMaxNames + 1, false },
        { "2024", kPlanFileMaxNames, false }, // a leap year's extra column
    };
    for (const Case& c : cases) {
        ConditionFields fields = smallPlan().condizioni;
        fields.anno = c.year;
        // The dates must belong to the year under test, so the window is moved there; its length
        // has no part in the bound.
        fields.dataDa = QDate(QString(c.year).toInt(), 1, 1);
        fields.dataA = fields.dataDa;
        fields.lavoratori = QString::number(c.workers);
        // With one shift of one worker, the roster takes as few rows as the conditions allow. That
        // leaves the most room for workers, which is the case the bound is made for.
        fields.numTurni = "1";
        Conditions read;
        QString error;
        EXPECT_EQ(readConditions(fields, &read, &error), c.admitted) << c.year << " " << c.workers;
    }
}

TEST(PlanFile, NamesBeyondTheBoundAreRefusedBeforeReading)
{
    struct Case {
        qsizetype names;
        bool read;
    };
    // The bound itself must pass and one more must fail; the last row is far beyond any doubt
    // about the edge.
    const Case cases[] = {
        { 0, true },
        { kPlanFileMaxNames, true },
        { kPlanFileMaxNames + 1, false },
        { 1'000'000, false },
    };
    // The valid plan is written once, and each case swaps in its own list of names.
    const QByteArray plan = planFileBytes(smallPlan());
    for (const Case& c : cases) {
        PlanFile read;
        read.condizioni.anno = "before";
        QString error;
        EXPECT_EQ(parsePlanFile(withPart(plan, "nomi", namesJson(c.names)), &read, &error), c.read)
            << c.names;
        if (c.read) {
            EXPECT_EQ(read.nomi.size(), size_t(c.names));
        } else {
            EXPECT_EQ(s(read.condizioni.anno), "before") << "a refused file changes nothing";
            // The message gives both the limit and the key, so whoever edited the file can find
            // the part that is too long.
            EXPECT_NE(s(error).find(std::to_string(kPlanFileMaxNames)), std::string::npos)
                << s(error);
            EXPECT_NE(s(error).find("nomi"), std::string::npos) << s(error);
        }
    }
}

// More names than any layout's workers may be typed; those that label nothing are not saved,
// so the file written stays one the program reads.
TEST(PlanFile, WriterKeepsNoNameBeyondTheBound)
{
    PlanFile plan = smallPlan();
    plan.nomi.assign(size_t(kPlanFileMaxNames) + 3, QStringLiteral("n"));
    // The last of the three surplus names is different, so a writer that kept the end of the list
    // instead of its start would be caught.
    plan.nomi.back() = QStringLiteral("last");
    PlanFile read;
    QString error;
    ASSERT_TRUE(parsePlanFile(planFileBytes(plan), &read, &error)) << s(error);
    // Cutting the original list to the bound gives what the reader must return: the first names,
    // in order.
    plan.nomi.resize(size_t(kPlanFileMaxNames));
    EXPECT_EQ(read.nomi, plan.nomi);
}

// A name longer than a label can show is cut where a character ends, and the load says so:
// a megabyte of name would otherwise fill every roster cell of the year.
TEST(PlanFile, LongNamesAreCutAtACharacterAndSaid)
{
    // The flag is made of two code points, each a surrogate pair. A cut counted in units could
    // fall inside a pair or between the two halves of the flag.
    const QString flag = QString::fromUtf8("\U0001F1EE\U0001F1F9"); // one character, 4 units
    // The third name is two units over the bound. Cutting at the bound would leave half a flag, so
    // the whole flag goes and the result is two units short. In the fourth the flag ends exactly
    // at the bound, so it stays and only the x is lost.
    const struct {
        QString name;
        QString read;
        bool said;
    } cases[] = {
        { QString(kMaxNameChars, QLatin1Char('a')), QString(kMaxNameChars, QLatin1Char('a')), false },
        { QString(1 << 20, QLatin1Char('b')), QString(kMaxNameChars, QLatin1Char('b')), true },
        { QString(kMaxNameChars - 2, QLatin1Char('c')) + flag,
            QString(kMaxNameChars - 2, QLatin1Char('c')), true },
        { QString(kMaxNameChars - 4, QLatin1Char('d')) + flag + QStringLiteral("x"),
            QString(kMaxNameChars - 4, QLatin1Char('d')) + flag, true },
    };
    for (const auto& c : cases) {
        PlanFile plan = smallPlan();
        // The second name shows that a cut leaves its neighbours untouched and in place.
        plan.nomi = { c.name, QStringLiteral("Bruno") };
        PlanFile read;
        QString error;
        ASSERT_TRUE(parsePlanFile(planFileBytes(plan), &read, &error)) << s(error);
        EXPECT_EQ(read.nomi, (std::vector<QString> { c.read, QStringLiteral("Bruno") }))
            << c.name.size();
        EXPECT_EQ(read.warning.contains(QStringLiteral("accorciato")), c.said) << s(read.warning);
        // Names typed in the editor take the same cut as names read from a file, so both ways give
        // equal lists.
        EXPECT_EQ(namesFromText(c.name + QStringLiteral("\nBruno")), read.nomi);
    }
}

// The names editor holds one name per line: a line break inside a name, written by an older
// program or typed into a cell, would split the name and shift every later one.
TEST(PlanFile, NamesStayOneLineThroughSaveAndLoad)
{
    struct Case {
        const char* name;
        const char* read;
    };
    // Each line break or control character becomes one blank, so \r\n leaves two. The tab is kept,
    // as it does not end a line, and accented letters pass unchanged.
    const Case cases[] = {
        { "Anna\nMaria", "Anna Maria" },
        { "Anna\r\nMaria", "Anna  Maria" },
        { "Anna\rMaria", "Anna Maria" },
        { "Anna\u2028Maria", "Anna Maria" },
        { "Anna\u2029Maria", "Anna Maria" },
        { "Anna\u0085Maria", "Anna Maria" },
        { "Anna\u0001\u007fMaria", "Anna  Maria" },
        { "Anna\tMaria", "Anna\tMaria" },
        { "Ànna Mària", "Ànna Mària" },
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const std::vector<QString> typed = { name, QStringLiteral("Bruno") };
        const std::vector<QString> expected
            = { QString::fromUtf8(c.read), QStringLiteral("Bruno") };
        PlanFile plan = smallPlan();
        plan.nomi = typed;
        PlanFile saved;
        QString error;
        ASSERT_TRUE(parsePlanFile(planFileBytes(plan), &saved, &error)) << s(error);
        EXPECT_EQ(saved.nomi, expected) << "written: " << c.name;
        // Two names go through the editor's text and come back as two; a surviving line break
        // would make them three.
        EXPECT_EQ(namesFromText(textFromNames(saved.nomi)).size(), 2u) << c.name;

        // A file of an older program, holding the name as typed.
        const QByteArray json = QJsonDocument(QJsonArray { name, QStringLiteral("Bruno") })
                                    .toJson(QJsonDocument::Compact);
        // The list is put into the file by hand because today's writer would already have replaced
        // the breaks. This way the reader has to do it alone.
        PlanFile older;
        ASSERT_TRUE(
            parsePlanFile(withPart(planFileBytes(smallPlan()), "nomi", json), &older, &error))
            << s(error);
        EXPECT_EQ(older.nomi, expected) << "read: " << c.name;
    }
}

TEST(PlanFile, ByteOrderMarkStillMakesAPlan)
{
    struct Case {
        QByteArray start;
        bool plan;
    };
    // A complete UTF-8 mark and blanks may come before the opening brace. Two of the mark's three
    // bytes do not count as a mark, and a mark with nothing after it is no plan.
    const Case cases[] = {
        { "{\"formato\"", true },
        { "\xEF\xBB\xBF{\"formato\"", true },
        { "\xEF\xBB\xBF \r\n\t{", true },
        { "3\r\n4\r\n", false },
        { "\xEF\xBB\xBF"
          "3\r\n",
            false },
        { "\xEF\xBB{", false },
        { "\xEF\xBB\xBF", false },
        { "", false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(looksLikePlanFile(c.start), c.plan) << c.start.toHex().constData();

    const PlanFile plan = smallPlan();
    PlanFile read;
    QString error;
    // Recognising the mark is not enough: the reader has to skip it before parsing.
    ASSERT_TRUE(parsePlanFile("\xEF\xBB\xBF" + planFileBytes(plan), &read, &error)) << s(error);
    EXPECT_EQ(s(read.griglia.cell(1, 1)), "1");
}

TEST(PlanFile, DamagedPartsAreRefusedNotTakenAsEmpty)
{
    struct Case {
        const char* key;
        QByteArray part;
        const char* error;
    };
    // A value of the wrong kind must not pass for an empty list, which would load a blank grid
    // without a word. The last pair is column 1, row 4, one past the small plan's last row, 3.
    const Case cases[] = {
        { "celle", "{}", "mancano le celle" },
        { "celle", "\"1\"", "mancano le celle" },
        { "celle", "7", "mancano le celle" },
        { "celle", "null", "mancano le celle" },
        { "manuali", "[[1.5,1]]", "non intera" },
        { "manuali", "[[1,0.25]]", "non intera" },
        { "manuali", "[[1,4]]", "fuori dalla tabella" },
    };
    // Hand entries as pairs belong to the first version of the file.
    const QByteArray plan = withPart(planFileBytes(smallPlan()), "versione", "1");
    for (const Case& c : cases) {
        PlanFile read;
        read.condizioni.anno = "before";
        QString error;
        EXPECT_FALSE(parsePlanFile(withPart(plan, c.key, c.part), &read, &error))
            << c.key << " " << c.part.constData();
        // Just a part of the message is looked for, enough to tell which check refused the file.
        EXPECT_NE(s(error).find(c.error), std::string::npos) << s(error);
        EXPECT_EQ(s(read.condizioni.anno), "before");
    }
    PlanFile read;
    QString error;
    // A good pair in the same first-version file is read, which shows that the refusals above come
    // from the values and not from the version.
    ASSERT_TRUE(parsePlanFile(withPart(plan, "manuali", "[[1,1]]"), &read, &error)) << s(error);
    EXPECT_EQ(read.manuali, HandEntries { cellKey(1, 1) });
}

// Conditions the fields refuse still load with the grid, and the reader says which.
TEST(PlanFile, InvalidConditionsLoadWithAWarning)
{
    struct Case {
        QString ConditionFields::*field;
        const char* text;
        const char* warning;
    };
    // The row without a field leaves the plan valid and must give no warning, so a reader that
    // warned on each load would fail here.
    const Case cases[] = {
        { nullptr, "", "" },
        { &ConditionFields::anno, "0", "Anno di elaborazione: 0 non è ammesso" },
        { &ConditionFields::numTurni, "13", "Numero turni: 13 è troppo grande" },
        { &ConditionFields::lavoratori, "", "Numero lavoratori presenti: il campo è vuoto" },
        { &ConditionFields::localHolidays, "30/02", "Festivi locali: 30/02 non è un giorno" },
    };
    for (const Case& c : cases) {
        PlanFile plan = smallPlan();
        if (c.field)
            plan.condizioni.*c.field = QString::fromUtf8(c.text);
        PlanFile read;
        QString error;
        ASSERT_TRUE(parsePlanFile(planFileBytes(plan), &read, &error)) << s(error);
        // The refused texts are kept exactly as typed, so the user finds them in the fields and
        // can correct them.
        EXPECT_EQ(read.condizioni, plan.condizioni);
        EXPECT_EQ(s(read.griglia.cell(1, 1)), "1") << "the grid is kept";
        if (*c.warning == '\0') {
            EXPECT_EQ(s(read.warning), "");
        } else {
            EXPECT_NE(s(read.warning).find(c.warning), std::string::npos) << s(read.warning);
            // The general sentence comes first and the field's own message, the one the conditions
            // reader gives, follows it.
            EXPECT_EQ(s(read.warning).rfind("Le condizioni del piano non sono valide", 0), 0u);
        }
    }
}

// Values are counted on the bytes, before the parser gives each its own block: a file of
// more than a plan can hold is refused without being parsed.
TEST(PlanFile, MoreValuesThanAPlanHoldsAreRefusedUnparsed)
{
    // Cells of the largest grid as lists, names, a text per column of cells and of hand
    // entries, three per first-version hand entry, keys and conditions.
    const qsizetype mostValues
        = kGridFileMaxCells + kPlanFileMaxNames + 2 * kGridFileMaxCols + 3 * 1'000'000 + 64;
    struct Case {
        const char* key;
        const char* item;
        qsizetype items;
        const char* error;
    };
    // Texts and numbers count alike towards the limit. The million and one small lists hold about
    // two million values in all, which is under that limit, so it is their own limit that refuses
    // them.
    const Case cases[] = {
        { "celle", "\"\"", mostValues + 1, "troppi valori" },
        { "celle", "0", mostValues + 1, "troppi valori" },
        { "nomi", "\"\"", mostValues + 1, "troppi valori" },
        { "celle", "[\"a\"]", 1'000'001, "troppi elenchi" },
        // Within the count, refused by what the plan says instead.
        { "celle", "\"\"", 1'000'000, "più colonne" },
    };
    const QByteArray plan = planFileBytes(smallPlan());
    for (const Case& c : cases) {
        // Each item is followed by a comma, and the last comma is then turned into the closing
        // bracket: three zeros become [0,0,0]. This builds millions of items in one
        // allocation-friendly step.
        QByteArray part = '[' + (QByteArray(c.item) + ',').repeated(c.items);
        part.back() = ']';
        PlanFile read;
        read.condizioni.anno = "before";
        QString error;
        EXPECT_FALSE(parsePlanFile(withPart(plan, c.key, part), &read, &error)) << c.items;
        EXPECT_NE(s(error).find(c.error), std::string::npos) << s(error);
        // The earlier content must survive whichever of the checks refuses the file.
        EXPECT_EQ(s(read.condizioni.anno), "before");
    }
}

// The parser cannot be stopped, the count before it can: a stop request ends the read of
// any file, even one the parser would take long to refuse.
TEST(PlanFile, StopRequestEndsTheReadBeforeParsing)
{
    // A valid plan, three mebibytes of blanks with a stray letter at the end, and two million open
    // brackets. The first would be read and the others refused, but a stop must come before either
    // result.
    const QByteArray cases[] = {
        planFileBytes(smallPlan()),
        QByteArray(3 << 20, ' ') + "x",
        QByteArray(2'000'000, '['),
    };
    for (const QByteArray& bytes : cases) {
        // The flag is already set when the read begins, so the first look at it must end the work.
        // It is declared before the scope that points to it and so outlives it.
        std::atomic<bool> stop { true };
        StopFlagScope scope(&stop);
        PlanFile read;
        read.condizioni.anno = "before";
        QString error;
        // A stop comes out as an exception, not as false with a message: the file was not judged,
        // so it must not be reported as bad.
        EXPECT_THROW(parsePlanFile(bytes, &read, &error), WorkStopped) << bytes.size();
        EXPECT_EQ(s(read.condizioni.anno), "before");
    }
}

// A plan saved before holidays existed has neither of their keys: it loads with no local
// days and the option off. Present, each must be of its kind.
// The holidays and the fairness settings came after the first plans.
TEST(PlanFile, AddedConditionKeysAreOptionalButNotAnyValue)
{
    PlanFile plan = smallPlan();
    plan.condizioni.localHolidays = "29/06";
    plan.condizioni.holidaysAsSundays = true;
    // Zero days and one hundred per cent are the ends of their ranges, as the refusals of -1 and
    // 101 below show, and must come back unchanged.
    plan.condizioni.toleranceDays = 0;
    plan.condizioni.tolerancePercent = 100;
    plan.condizioni.balanceAfterCompute = true;
    PlanFile again;
    QString error;
    ASSERT_TRUE(parsePlanFile(planFileBytes(plan), &again, &error)) << s(error);
    EXPECT_EQ(again.condizioni, plan.condizioni);

    QJsonDocument doc = QJsonDocument::fromJson(planFileBytes(plan));
    QJsonObject root = doc.object();
    QJsonObject conditions = root.value("condizioni").toObject();
    for (const char* key : { "festiviLocali", "festiviComeDomenica", "tolleranzaGiorni",
             "tolleranzaPercento", "equilibraDopoIlCalcolo" })
        conditions.remove(key);
    // The object taken out above is a copy, so the shortened one has to be put back to have an
    // effect.
    root.insert("condizioni", conditions);
    // This call writes indented JSON, so the reader also meets blanks and line breaks between the
    // values.
    const QByteArray older = QJsonDocument(root).toJson();

    PlanFile read;
    // The target starts with values that differ from the defaults. A missing key must set its
    // default, not leave what an earlier plan had there.
    read.condizioni.localHolidays = "before";
    read.condizioni.holidaysAsSundays = true;
    read.condizioni.toleranceDays = 9;
    read.condizioni.balanceAfterCompute = true;
    ASSERT_TRUE(parsePlanFile(older, &read, &error)) << s(error);
    EXPECT_EQ(s(read.condizioni.localHolidays), "");
    EXPECT_FALSE(read.condizioni.holidaysAsSundays);
    EXPECT_EQ(read.condizioni.toleranceDays, ConditionFields().toleranceDays);
    EXPECT_EQ(read.condizioni.tolerancePercent, ConditionFields().tolerancePercent);
    EXPECT_FALSE(read.condizioni.balanceAfterCompute);
    EXPECT_EQ(s(read.warning), "");
    EXPECT_EQ(s(read.griglia.cell(1, 1)), "1");

    const QByteArray bytes = planFileBytes(plan);
    // Each value is of the wrong kind or just outside its range: 1 is not a truth value, 2.5 is
    // not whole, and 1e300 fits no integer.
    const std::pair<const char*, QByteArray> damaged[] = {
        { "festiviLocali", "7" },
        { "festiviLocali", "[\"29/06\"]" },
        { "festiviComeDomenica", "\"si\"" },
        { "festiviComeDomenica", "1" },
        { "tolleranzaGiorni", "-1" },
        { "tolleranzaGiorni", "367" },
        { "tolleranzaGiorni", "2.5" },
        { "tolleranzaGiorni", "\"2\"" },
        { "tolleranzaPercento", "101" },
        { "tolleranzaPercento", "1e300" },
        { "equilibraDopoIlCalcolo", "1" },
    };
    for (const auto& [key, part] : damaged) {
        PlanFile refused;
        refused.condizioni.anno = "before";
        EXPECT_FALSE(parsePlanFile(withPart(bytes, key, part), &refused, &error))
            << key << " " << part.constData();
        // The message names the key as it stands in the file, which is where the damage has to be
        // looked for.
        EXPECT_NE(s(error).find(key), std::string::npos) << s(error);
        EXPECT_EQ(s(refused.condizioni.anno), "before");
    }
}

namespace {

// The plan as one QJsonDocument, the way it was written before the writer streamed it: the
// streamed bytes must be these, byte for byte. The hand entries are not compared here: both
// write them through the same small document.
QByteArray wholeDocumentBytes(const PlanFile& plan)
{
    // QJsonObject keeps its keys sorted, so the order of the insertions here does not matter. The
    // streaming writer has to put out its keys in that sorted order to match.
    QJsonObject condizioni;
    condizioni.insert("anno", plan.condizioni.anno);
    condizioni.insert("lavoratori", plan.condizioni.lavoratori);
    condizioni.insert("numTurni", plan.condizioni.numTurni);
    condizioni.insert("lavPerTurno", plan.condizioni.lavPerTurno);
    condizioni.insert("ripTurni", plan.condizioni.ripTurni);
    condizioni.insert("tipoScacchiera", plan.condizioni.tipoScacchiera);
    condizioni.insert("maxGGCons", plan.condizioni.maxGGCons);
    condizioni.insert("noLavDomenica", plan.condizioni.noLavDomenica);
    condizioni.insert("dataDa", plan.condizioni.dataDa.toString(Qt::ISODate));
    condizioni.insert("dataA", plan.condizioni.dataA.toString(Qt::ISODate));
    condizioni.insert("festiviLocali", plan.condizioni.localHolidays);
    condizioni.insert("festiviComeDomenica", plan.condizioni.holidaysAsSundays);
    condizioni.insert("tolleranzaGiorni", plan.condizioni.toleranceDays);
    condizioni.insert("tolleranzaPercento", plan.condizioni.tolerancePercent);
    condizioni.insert("equilibraDopoIlCalcolo", plan.condizioni.balanceAfterCompute);
    QJsonArray nomi;
    // Names go through the same one-line rule as in the writer, or a name with a line break would
    // make the two differ.
    for (const QString& n : plan.nomi)
        nomi.append(oneLineName(n));
    const GridStore& g = plan.griglia;
    QJsonArray colonne;
    for (int c = 0; c < g.colCount(); ++c) {
        QString testo;
        // A column normally becomes one text with a line break between cells. If a cell holds a
        // line break itself, that text could not be split back, so the column becomes a list.
        bool aCapo = false;
        for (int r = 0; r < g.rowCount(); ++r) {
            testo += (r > 0 ? QStringLiteral("\n") : QString()) + g.cell(c, r);
            aCapo = aCapo || g.cell(c, r).contains('\n');
        }
        if (!aCapo) {
            // Empty cells at the bottom leave only line breaks, which are dropped. Four rows with
            // "1" in row 1 join to "\n1\n\n" and are stored as "\n1"; the row count restores the
            // rest.
            while (testo.endsWith('\n'))
                testo.chop(1);
            colonne.append(testo);
            continue;
        }
        // The list form also stops at the last filled cell, while empty cells above it stay to
        // keep the rows in place.
        int ultima = g.rowCount() - 1;
        while (ultima >= 0 && g.cell(c, ultima).isEmpty())
            --ultima;
        QJsonArray colonna;
        for (int r = 0; r <= ultima; ++r)
            colonna.append(g.cell(c, r));
        colonne.append(colonna);
    }
    // Empty columns at the end are dropped too. An array gives an empty string as well, so the
    // array test is needed to keep a last column stored as a list.
    while (!colonne.isEmpty() && colonne.last().toString().isEmpty() && !colonne.last().isArray())
        colonne.removeLast();
    QJsonObject griglia;
    // The sizes are stored on their own because the cells alone, cut at the right and at the
    // bottom, no longer tell them.
    griglia.insert("colonne", g.colCount());
    griglia.insert("righe", g.rowCount());
    griglia.insert("celle", colonne);
    griglia.insert("manuali", QJsonArray());
    QJsonObject radice;
    radice.insert("formato", "Orvanta piano turni");
    radice.insert("versione", kPlanFileVersion);
    radice.insert("condizioni", condizioni);
    radice.insert("nomi", nomi);
    radice.insert("griglia", griglia);
    return QJsonDocument(radice).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(PlanFile, StreamedBytesAreThoseOfAWholeDocument)
{
    // Half of a surrogate pair is no valid character, but a cell can hold one. The streamed bytes
    // must treat it as Qt's JSON writer does.
    const QString lone = QString(QChar(0xD800));
    // The cases cover each way a text can be encoded: plain, escaped, Latin-1, wider characters
    // and broken pairs. Others cover how columns are cut or listed, and the 5000-character texts
    // are there for output that does not fit in small pieces.
    const struct {
        const char* what;
        std::vector<std::pair<QPoint, QString>> cells;
        int cols, rows;
    } cases[] = {
        { "empty grid", {}, 4, 3 },
        { "shift numbers and labels",
            { { { 0, 1 }, "Op1" }, { { 1, 1 }, "1" }, { { 2, 2 }, "12" },
                { { 1, 0 }, "01/01/26" } },
            3, 4 },
        { "empty columns between and after", { { { 0, 0 }, "a" }, { { 3, 2 }, "b" } }, 7, 4 },
        { "escapes and control characters",
            { { { 0, 0 }, "q\"b\\s/t\tf\fb\bc\x01\x1f\x7f" }, { { 1, 1 }, "\r" } }, 2, 3 },
        { "Latin-1 upper half", { { { 0, 0 }, QString::fromLatin1("\xe0\xe8\xff\xa0\x85\x80") } },
            1, 1 },
        { "beyond Latin-1",
            { { { 0, 0 }, QString::fromUtf8("€ 😀 ✓") }, { { 0, 1 }, lone },
                { { 0, 2 }, QString(QChar(0xDC00)) + "x" + QChar(0xD83D) } },
            2, 4 },
        { "a line break makes a list",
            { { { 1, 0 }, "a\nb" }, { { 1, 2 }, "c" }, { { 0, 0 }, "x" } }, 3, 5 },
        { "long texts",
            { { { 0, 1 }, QString(5000, 'x') }, { { 1, 0 }, QString(5000, QChar(0x20AC)) } }, 2,
            3 },
    };
    for (const auto& c : cases) {
        PlanFile plan = smallPlan();
        plan.nomi = { "Anna", QString::fromUtf8("Zoë \"la\" ✓"), "" };
        // The cell from smallPlan is cleared before the new sizes are set, so each grid holds just
        // the cells of its case.
        plan.griglia.clearAll();
        plan.griglia.setColCount(c.cols);
        plan.griglia.setRowCount(c.rows);
        for (const auto& [at, text] : c.cells)
            plan.griglia.setCell(at.x(), at.y(), text);
        // Bytes are compared, not parsed plans, so a different escape or key order fails even when
        // it would read back the same.
        EXPECT_EQ(planFileBytes(plan), wholeDocumentBytes(plan)) << c.what;
    }
}
