#include "PlanFile.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

#include "GridFile.h"
#include "GridLayout.h"
#include "RotaCheck.h"
#include "StopRequest.h"

namespace {

const QString kFormato = QStringLiteral("Orvanta piano turni");

struct CampoTesto {
    const char* chiave;
    QString ConditionFields::*campo;
};
const CampoTesto kCampi[] = {
    { "anno", &ConditionFields::anno },
    { "lavoratori", &ConditionFields::lavoratori },
    { "numTurni", &ConditionFields::numTurni },
    { "lavPerTurno", &ConditionFields::lavPerTurno },
    { "ripTurni", &ConditionFields::ripTurni },
    { "tipoScacchiera", &ConditionFields::tipoScacchiera },
    { "maxGGCons", &ConditionFields::maxGGCons },
};

QString quoted(const QString& text)
{
    return QStringLiteral("«%1»").arg(text);
}

// A parsed JSON document keeps every list and object as a block of its own, about a hundred
// bytes against the two a file spends on "[]": a file of nothing else would take some forty
// times its size. Counted on the bytes before parsing (outside strings), they are bounded
// well above what the program writes, which is a few per column at most.
constexpr qsizetype kMaxContenitori = 1'000'000;

// Every value costs the parsed document some sixty bytes, however short in the file: 80
// million empty strings in 240 MB would take 5 GB. The values a plan can hold are bounded by
// its parts: a cell each in the columns kept as lists, the names, a text per column of cells
// and of hand entries, and the first version's hand entries, each a pair, within the lists
// bound. The few values of the conditions and the keys fit in the margin.
constexpr qint64 kMaxValues = kGridFileMaxCells + kPlanFileMaxNames + 2 * qint64(kGridFileMaxCols)
    + 3 * qint64(kMaxContenitori) + 64;

struct JsonCounts {
    qsizetype containers = 0;
    // Values beyond the first of each list or object, plus the lists and objects: at least
    // every value the document holds but the first of each container.
    qint64 values = 0;
};

// One pass over the bytes, which the parser cannot be stopped in: a stop request is looked
// at every megabyte, so a large file still gives way at once.
JsonCounts countJson(const QByteArray& bytes)
{
    JsonCounts counts;
    bool inText = false;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if ((i & 0xFFFFF) == 0)
            throwIfStopRequested();
        const char ch = bytes[i];
        if (inText) {
            if (ch == '\\')
                ++i;
            else if (ch == '"')
                inText = false;
        } else if (ch == '"') {
            inText = true;
        } else if (ch == '[' || ch == '{') {
            ++counts.containers;
            ++counts.values;
        } else if (ch == ',') {
            ++counts.values;
        }
    }
    return counts;
}

// One column's hand entries as ascending row ranges, "1-40,45".
QString intervalliDiRighe(const std::vector<int>& righe)
{
    QString testo;
    for (size_t i = 0; i < righe.size();) {
        size_t j = i;
        while (j + 1 < righe.size() && righe[j + 1] == righe[j] + 1)
            ++j;
        if (!testo.isEmpty())
            testo += QLatin1Char(',');
        testo += QString::number(righe[i]);
        if (j > i)
            testo += QLatin1Char('-') + QString::number(righe[j]);
        i = j + 1;
    }
    return testo;
}

// Reads "1-40,45" into `righe` calls of `voce`, rows below `limite` and strictly ascending,
// so a hostile text cannot name a row twice or make the reader walk a range again.
bool leggiIntervalli(QStringView testo, int limite, const std::function<void(int)>& voce)
{
    qsizetype i = 0;
    int ultima = -1;
    auto numero = [&](int* valore) {
        const qsizetype inizio = i;
        qint64 v = 0;
        while (i < testo.size() && testo[i] >= QLatin1Char('0') && testo[i] <= QLatin1Char('9')
            && i - inizio < 10)
            v = v * 10 + (testo[i++].unicode() - '0');
        *valore = int(std::min<qint64>(v, std::numeric_limits<int>::max()));
        return i > inizio;
    };
    while (i < testo.size()) {
        int da = 0, a = 0;
        if (!numero(&da))
            return false;
        a = da;
        if (i < testo.size() && testo[i] == QLatin1Char('-')) {
            ++i;
            if (!numero(&a))
                return false;
        }
        if (da <= ultima || a < da || a >= limite)
            return false;
        for (int r = da; r <= a; ++r)
            voce(r);
        ultima = a;
        if (i < testo.size()) {
            if (testo[i] != QLatin1Char(',') || i + 1 == testo.size())
                return false;
            ++i;
        }
    }
    return true;
}

} // namespace

namespace {

// Streamed in steps of this size, so a large plan is never held whole in memory.
constexpr size_t kPlanChunk = size_t(1) << 20;

char hexDigit(unsigned v)
{
    return static_cast<char>(v < 10 ? '0' + v : 'a' + v - 10);
}

// A Latin-1 text as a JSON string's contents, as QJsonDocument writes them: the two-letter
// escapes, \u00xx for the other control characters, UTF-8 for the upper half.
void appendJsonLatin1(std::string& out, std::string_view latin1)
{
    for (const char ch : latin1) {
        const auto u = static_cast<unsigned char>(ch);
        if (u >= 0x80) {
            out += static_cast<char>(0xC0 | (u >> 6));
            out += static_cast<char>(0x80 | (u & 0x3F));
        } else if (u < 0x20 || u == '"' || u == '\\') {
            out += '\\';
            switch (u) {
            case '"':
                out += '"';
                break;
            case '\\':
                out += '\\';
                break;
            case '\b':
                out += 'b';
                break;
            case '\f':
                out += 'f';
                break;
            case '\n':
                out += 'n';
                break;
            case '\r':
                out += 'r';
                break;
            case '\t':
                out += 't';
                break;
            default:
                out += "u00";
                out += hexDigit(u >> 4);
                out += hexDigit(u & 0xF);
            }
        } else {
            out += ch;
        }
    }
}

// Any text as a JSON string's contents, left to QJsonDocument itself: the rare cell beyond
// Latin-1 (a lone surrogate has an escape of its own) costs a small document.
void appendJsonText(std::string& out, const QString& text)
{
    const QByteArray a = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    out.append(a.constData() + 2, static_cast<size_t>(a.size() - 4)); // inside [" and "]
}

void appendJsonCell(std::string& out, const GridStore& g, int col, int row)
{
    std::string_view latin1;
    if (g.latin1Cell(col, row, latin1))
        appendJsonLatin1(out, latin1);
    else
        appendJsonText(out, g.cell(col, row));
}

bool cellHasLineBreak(const GridStore& g, int col, int row)
{
    std::string_view latin1;
    if (g.latin1Cell(col, row, latin1))
        return latin1.find('\n') != std::string_view::npos;
    return g.cell(col, row).contains(QLatin1Char('\n'));
}

// A small part of the plan as QJsonDocument's compact text.
QByteArray compactJson(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QByteArray compactJson(const QJsonArray& a)
{
    return QJsonDocument(a).toJson(QJsonDocument::Compact);
}

// The plan as JSON through `put`, a step at a time: the bytes a QJsonDocument of the whole
// plan would make in its compact form (keys in order, no blanks), without building one. The
// grid is streamed a column at a time; the conditions, names and hand entries are small.
bool writePlanJson(const PlanFileParts& plan, const std::function<bool(std::string_view)>& put)
{
    QJsonObject condizioni;
    for (const CampoTesto& c : kCampi)
        condizioni.insert(QLatin1String(c.chiave), plan.condizioni.*c.campo);
    condizioni.insert(QStringLiteral("noLavDomenica"), plan.condizioni.noLavDomenica);
    condizioni.insert(QStringLiteral("dataDa"), plan.condizioni.dataDa.toString(Qt::ISODate));
    condizioni.insert(QStringLiteral("dataA"), plan.condizioni.dataA.toString(Qt::ISODate));
    condizioni.insert(QStringLiteral("festiviLocali"), plan.condizioni.localHolidays);
    condizioni.insert(QStringLiteral("festiviComeDomenica"), plan.condizioni.holidaysAsSundays);
    condizioni.insert(QStringLiteral("tolleranzaGiorni"), plan.condizioni.toleranceDays);
    condizioni.insert(QStringLiteral("tolleranzaPercento"), plan.condizioni.tolerancePercent);
    condizioni.insert(QStringLiteral("equilibraDopoIlCalcolo"), plan.condizioni.balanceAfterCompute);

    QJsonArray nomi;
    for (size_t i = 0; i < plan.nomi.size() && qsizetype(i) < kPlanFileMaxNames; ++i)
        nomi.append(oneLineName(plan.nomi[i]));

    const GridStore& g = plan.griglia;

    // Hand entries column by column, each column one text of row ranges: a grid whose every
    // cell is a hand entry still writes one short text per column, where a list of pairs
    // would make the reader build millions of small lists.
    std::vector<quint64> chiavi(plan.manuali.begin(), plan.manuali.end());
    std::sort(chiavi.begin(), chiavi.end());
    QJsonArray manuali;
    std::vector<int> righe;
    for (size_t i = 0; i < chiavi.size();) {
        const int col = cellKeyCol(chiavi[i]);
        righe.clear();
        for (; i < chiavi.size() && cellKeyCol(chiavi[i]) == col; ++i) {
            const int row = cellKeyRow(chiavi[i]);
            if (row < g.rowCount())
                righe.push_back(row);
        }
        if (col >= g.colCount() || righe.empty())
            continue;
        while (manuali.size() < col)
            manuali.append(QString());
        manuali.append(intervalliDiRighe(righe));
    }

    // Keys in the order QJsonObject keeps them.
    std::string out;
    out += "{\"condizioni\":";
    out += compactJson(condizioni).toStdString();
    out += ",\"formato\":\"";
    appendJsonText(out, kFormato);
    out += "\",\"griglia\":{\"celle\":[";

    // Column by column, each one text with its cells on separate lines and without its
    // trailing empty cells: a few hundred JSON strings save and load far faster than a
    // million. A column with a line break inside a cell stays a list of cells. Empty columns
    // at the end are left out, so an empty text is written only once a later column has
    // something.
    bool primaColonna = true;
    int vuoteInAttesa = 0;
    for (int c = 0; c < g.colCount(); ++c) {
        throwIfStopRequested();
        int ultima = g.rowCount() - 1;
        while (ultima >= 0 && g.cellLength(c, ultima) == 0)
            --ultima;
        bool aCapo = false;
        for (int r = 0; r <= ultima && !aCapo; ++r)
            aCapo = cellHasLineBreak(g, c, r);
        if (ultima < 0) {
            ++vuoteInAttesa;
            continue;
        }
        for (; vuoteInAttesa > 0; --vuoteInAttesa) {
            out += primaColonna ? "\"\"" : ",\"\"";
            primaColonna = false;
        }
        if (!primaColonna)
            out += ',';
        primaColonna = false;
        out += aCapo ? "[\"" : "\"";
        for (int r = 0; r <= ultima; ++r) {
            if (r > 0)
                out += aCapo ? "\",\"" : "\\n";
            appendJsonCell(out, g, c, r);
            if (out.size() >= kPlanChunk) {
                if (!put(out))
                    return false;
                out.clear();
            }
        }
        out += aCapo ? "\"]" : "\"";
    }
    out += "],\"colonne\":";
    out += std::to_string(g.colCount());
    out += ",\"manuali\":";
    out += compactJson(manuali).toStdString();
    out += ",\"righe\":";
    out += std::to_string(g.rowCount());
    out += "},\"nomi\":";
    out += compactJson(nomi).toStdString();
    out += ",\"versione\":";
    out += std::to_string(kPlanFileVersion);
    out += '}';
    return put(out);
}

} // namespace

QByteArray planFileBytes(const PlanFileParts& plan)
{
    QByteArray bytes;
    writePlanJson(plan, [&](std::string_view part) {
        bytes.append(part.data(), static_cast<qsizetype>(part.size()));
        return true;
    });
    return bytes;
}

QByteArray planFileBytes(const PlanFile& plan)
{
    return planFileBytes(PlanFileParts { plan.condizioni, plan.nomi, plan.griglia, plan.manuali });
}

bool looksLikePlanFile(const QByteArray& start)
{
    const QByteArrayView byteOrderMark("\xEF\xBB\xBF");
    const QByteArrayView text = QByteArrayView(start).startsWith(byteOrderMark)
        ? QByteArrayView(start).sliced(byteOrderMark.size())
        : QByteArrayView(start);
    for (char c : text) {
        if (c == '{')
            return true;
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return false;
}

bool parsePlanFile(const QByteArray& bytes, PlanFile* out, QString* error)
{
    auto fail = [&](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QString danneggiato = QStringLiteral("il file è danneggiato: ");
    if (bytes.size() > kGridFileMaxBytes)
        return fail(QStringLiteral("il file è troppo grande (%1 byte, al massimo %2)")
                        .arg(bytes.size())
                        .arg(kGridFileMaxBytes));
    const JsonCounts counts = countJson(bytes);
    if (counts.containers > kMaxContenitori)
        return fail(QStringLiteral("il file contiene troppi elenchi (%1, al massimo %2): non è "
                                   "un piano che questo programma possa leggere per intero")
                        .arg(counts.containers)
                        .arg(kMaxContenitori));
    if (counts.values > kMaxValues)
        return fail(QStringLiteral("il file contiene troppi valori (%1, al massimo %2): non è "
                                   "un piano che questo programma possa leggere per intero")
                        .arg(counts.values)
                        .arg(kMaxValues));
    QJsonParseError parse {};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (doc.isNull())
        return fail(QStringLiteral("non è un piano Orvanta leggibile (%1 al byte %2)")
                        .arg(parse.errorString())
                        .arg(parse.offset));
    const QJsonObject radice = doc.object();
    if (!doc.isObject() || radice.value(QStringLiteral("formato")).toString() != kFormato)
        return fail(QStringLiteral("non è un piano Orvanta"));
    const QJsonValue versione = radice.value(QStringLiteral("versione"));
    if (!versione.isDouble() || versione.toDouble() < 1
        || versione.toDouble() != std::floor(versione.toDouble()))
        return fail(danneggiato + QStringLiteral("manca il numero di versione"));
    if (versione.toDouble() > kPlanFileVersion)
        return fail(QStringLiteral("il piano è stato salvato da una versione più recente del "
                                   "programma (formato %1, questa versione legge fino al %2)")
                        .arg(versione.toDouble())
                        .arg(kPlanFileVersion));

    PlanFile plan;
    const QJsonObject condizioni = radice.value(QStringLiteral("condizioni")).toObject();
    for (const CampoTesto& c : kCampi) {
        const QJsonValue v = condizioni.value(QLatin1String(c.chiave));
        if (!v.isString())
            return fail(danneggiato
                + QStringLiteral("manca la condizione %1").arg(QLatin1String(c.chiave)));
        plan.condizioni.*c.campo = v.toString();
    }
    const QJsonValue domenica = condizioni.value(QStringLiteral("noLavDomenica"));
    if (!domenica.isBool())
        return fail(danneggiato + QStringLiteral("manca la condizione noLavDomenica"));
    plan.condizioni.noLavDomenica = domenica.toBool();
    for (auto [chiave, data] : { std::pair { "dataDa", &plan.condizioni.dataDa },
             std::pair { "dataA", &plan.condizioni.dataA } }) {
        *data = QDate::fromString(condizioni.value(QLatin1String(chiave)).toString(), Qt::ISODate);
        if (!data->isValid())
            return fail(
                danneggiato + QStringLiteral("data non valida in %1").arg(QLatin1String(chiave)));
    }
    // Plans saved before holidays existed have neither key: no local days, option off.
    const QJsonValue locali = condizioni.value(QStringLiteral("festiviLocali"));
    if (!locali.isUndefined() && !locali.isString())
        return fail(danneggiato + QStringLiteral("la condizione festiviLocali non è un testo"));
    plan.condizioni.localHolidays = locali.toString();
    const QJsonValue comeDomenica = condizioni.value(QStringLiteral("festiviComeDomenica"));
    if (!comeDomenica.isUndefined() && !comeDomenica.isBool())
        return fail(danneggiato + QStringLiteral("la condizione festiviComeDomenica non è un sì o no"));
    plan.condizioni.holidaysAsSundays = comeDomenica.toBool();
    // Plans saved before the fairness settings have none of them: the defaults hold.
    for (auto [chiave, campo, massimo] :
        { std::tuple { "tolleranzaGiorni", &plan.condizioni.toleranceDays, kMaxTolerance.days },
            std::tuple { "tolleranzaPercento", &plan.condizioni.tolerancePercent,
                kMaxTolerance.percent } }) {
        const QJsonValue v = condizioni.value(QLatin1String(chiave));
        if (v.isUndefined())
            continue;
        const double numero = v.toDouble(-1);
        if (!v.isDouble() || numero != std::floor(numero) || numero < 0 || numero > massimo)
            return fail(danneggiato
                + QStringLiteral("la condizione %1 non è un numero da 0 a %2")
                      .arg(QLatin1String(chiave))
                      .arg(massimo));
        *campo = int32_t(numero);
    }
    const QJsonValue equilibra = condizioni.value(QStringLiteral("equilibraDopoIlCalcolo"));
    if (!equilibra.isUndefined() && !equilibra.isBool())
        return fail(
            danneggiato + QStringLiteral("la condizione equilibraDopoIlCalcolo non è un sì o no"));
    plan.condizioni.balanceAfterCompute = equilibra.toBool();

    Conditions checked;
    QString invalid;
    if (!readConditions(plan.condizioni, &checked, &invalid))
        plan.warning = QStringLiteral("Le condizioni del piano non sono valide, correggerle prima "
                                      "di calcolare: %1")
                           .arg(invalid);

    const QJsonValue nomi = radice.value(QStringLiteral("nomi"));
    if (!nomi.isArray())
        return fail(danneggiato + QStringLiteral("mancano i nomi dei lavoratori"));
    const QJsonArray names = nomi.toArray();
    if (names.size() > kPlanFileMaxNames)
        return fail(QStringLiteral("il piano elenca %1 nomi di lavoratori: al massimo %2, i "
                                   "lavoratori della tabella più grande")
                        .arg(names.size())
                        .arg(kPlanFileMaxNames));
    plan.nomi.reserve(size_t(names.size()));
    int cut = 0;
    for (const QJsonValue& n : names) {
        if (!n.isString())
            return fail(danneggiato + QStringLiteral("un nome non è un testo"));
        // An older program wrote names as typed, line breaks included.
        bool tooLong = false;
        plan.nomi.push_back(boundedName(n.toString(), &tooLong));
        cut += tooLong;
    }
    if (cut > 0) {
        const QString said = cut == 1
            ? QStringLiteral("Un nome era più lungo di %1 caratteri ed è stato accorciato.")
            : QStringLiteral("%2 nomi erano più lunghi di %1 caratteri e sono stati accorciati.");
        plan.warning = (plan.warning.isEmpty() ? QString() : plan.warning + QLatin1Char(' '))
            + said.arg(kMaxNameChars).arg(cut);
    }

    const QJsonObject griglia = radice.value(QStringLiteral("griglia")).toObject();
    const QJsonValue colonne = griglia.value(QStringLiteral("colonne"));
    const QJsonValue righe = griglia.value(QStringLiteral("righe"));
    if (!colonne.isDouble() || !righe.isDouble())
        return fail(danneggiato + QStringLiteral("mancano le dimensioni della tabella"));
    const double c = colonne.toDouble(), r = righe.toDouble();
    if (!(c >= 1 && r >= 1 && c <= kGridFileMaxCols && r <= kGridFileMaxRows && c == std::floor(c)
            && r == std::floor(r) && c * r <= double(kGridFileMaxCells)))
        return fail(QStringLiteral("la tabella del piano (colonne: %1, righe: %2) supera il "
                                   "limite di %3 colonne, %4 righe e %5 celle")
                        .arg(c)
                        .arg(r)
                        .arg(kGridFileMaxCols)
                        .arg(kGridFileMaxRows)
                        .arg(kGridFileMaxCells));
    plan.griglia.setColCount(int(c));
    plan.griglia.setRowCount(int(r));
    const QJsonValue cellValue = griglia.value(QStringLiteral("celle"));
    // Every plan written holds its cells, even as an empty list: anything else is damage, not
    // an empty grid.
    if (!cellValue.isArray())
        return fail(danneggiato + QStringLiteral("mancano le celle della tabella"));
    const QJsonArray celle = cellValue.toArray();
    if (celle.size() > c)
        return fail(danneggiato + QStringLiteral("più colonne di quante annunciate"));
    for (qsizetype col = 0; col < celle.size(); ++col) {
        throwIfStopRequested();
        const QJsonValue v = celle.at(col);
        QStringList colonna;
        if (v.isString()) {
            colonna = v.toString().split(QLatin1Char('\n'));
        } else if (v.isArray()) {
            for (const QJsonValue& t : v.toArray()) {
                if (!t.isString())
                    return fail(danneggiato
                        + QStringLiteral("una cella della colonna %1 non è un testo").arg(col));
                colonna << t.toString();
            }
        } else {
            return fail(danneggiato + QStringLiteral("la colonna %1 non è un testo").arg(col));
        }
        if (colonna.size() > r)
            return fail(danneggiato
                + QStringLiteral("la colonna %1 ha più righe di quante annunciate").arg(col));
        // Bottom up, so the store sizes each column once.
        for (qsizetype row = colonna.size() - 1; row >= 0; --row)
            plan.griglia.setCell(int(col), int(row), colonna[row]);
    }
    plan.griglia.restoreFixed();
    const QJsonValue manuali = griglia.value(QStringLiteral("manuali"));
    if (!manuali.isArray())
        return fail(danneggiato + QStringLiteral("manca l'elenco delle voci manuali"));
    if (versione.toDouble() >= 2) {
        const QJsonArray perColonna = manuali.toArray();
        if (perColonna.size() > c)
            return fail(danneggiato + QStringLiteral("voci manuali oltre l'ultima colonna"));
        for (qsizetype col = 0; col < perColonna.size(); ++col) {
            throwIfStopRequested();
            const QJsonValue v = perColonna.at(col);
            if (!v.isString() || !leggiIntervalli(v.toString(), int(r), [&](int row) {
                    if (!plan.griglia.cell(int(col), row).isEmpty())
                        plan.manuali.insert(cellKey(int(col), row));
                }))
                return fail(danneggiato
                    + QStringLiteral("le voci manuali della colonna %1 non sono leggibili")
                          .arg(col));
        }
        *out = std::move(plan);
        return true;
    }
    // The first version listed each hand entry as a [column, row] pair.
    for (const QJsonValue& m : manuali.toArray()) {
        const QJsonArray coppia = m.toArray();
        const double mc = coppia.at(0).toDouble(-1), mr = coppia.at(1).toDouble(-1);
        if (coppia.size() != 2 || !(mc >= 0 && mc < c && mr >= 0 && mr < r))
            return fail(danneggiato + QStringLiteral("una voce manuale è fuori dalla tabella"));
        if (mc != std::floor(mc) || mr != std::floor(mr))
            return fail(danneggiato
                + QStringLiteral("una voce manuale ha colonna o riga non intera (%1, %2)")
                      .arg(mc)
                      .arg(mr));
        if (!plan.griglia.cell(int(mc), int(mr)).isEmpty())
            plan.manuali.insert(cellKey(int(mc), int(mr)));
    }
    *out = std::move(plan);
    return true;
}

bool readPlanFile(const QString& path, PlanFile* out, QString* error)
{
    const QString kind = QStringLiteral("il piano");
    QByteArray bytes;
    if (!readFileToLoad(path, kind, &bytes, error))
        return false;
    QString reason;
    if (!parsePlanFile(bytes, out, &reason)) {
        if (error)
            *error = loadRefusal(path, kind, reason);
        return false;
    }
    return true;
}

bool savePlanFile(const PlanFile& plan, const QString& path, QString* error)
{
    return savePlanFile(
        PlanFileParts { plan.condizioni, plan.nomi, plan.griglia, plan.manuali }, path, error);
}

bool savePlanFile(const PlanFileParts& plan, const QString& path, QString* error)
{
    QString reason;
    const auto write = [&](QIODevice& out) {
        return writePlanJson(plan, [&](std::string_view part) {
            return out.write(part.data(), qint64(part.size())) == qint64(part.size());
        });
    };
    if (saveWholeFile(path, write, &reason))
        return true;
    if (error)
        *error = QStringLiteral("Impossibile salvare il piano %1: %2. L'eventuale file "
                                "precedente è intatto, non è stato modificato.")
                     .arg(quoted(path), reason);
    return false;
}
