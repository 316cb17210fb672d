/*
 * Draws a year's rota on paper: a table per month, split over more pages for a large team, and on
 * request a year page per worker. RotaPages first shortens the names, then measures the legend,
 * then plans the pages, in that order because each step needs the result of the one before;
 * painting then walks the planned pages by index. Drawing goes through Sheet, which takes
 * millimetres and turns them into device pixels. paintLegend both measures and draws, so the
 * height reserved follows what is printed. writeRotaPdf runs paintRota into a QSaveFile, so a
 * failed or stopped export leaves an existing file as it was.
 */
#include "RotaPrint.h"

#include <QDir>
#include <QFontMetricsF>
#include <QHash>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>
#include <vector>

#include "GridModel.h"
#include "Holidays.h"
#include "StopRequest.h"

namespace {

// Heights in millimetres. A body row never gets lower than kMinRow, whose text is 7 pt:
// more rows than fit at that size go on a continuation page rather than shrinking further.
constexpr double kTitle = 11;
constexpr double kHeader = 9;
constexpr double kLegend = 10;
constexpr double kFooter = 6;
constexpr double kGap = 2.5;
constexpr double kMinRow = 4.6;
constexpr double kMaxRow = 10;
constexpr double kTotalColumn = 9;
// The size below which fittedText stops shrinking a text and cuts it instead.
constexpr double kMinPoints = 5.5;

// What the pages measure and draw of a text, as much as the grid shows: a cell, a label or a
// title on paper holds a few dozen characters, and measuring a 10 MB cell for its fit took
// seconds per cell.
constexpr qsizetype kMaxShownChars = GridModel::kMaxShownChars;

QString shownStart(const QString& text)
{
    if (text.size() <= kMaxShownChars)
        return text;
    qsizetype keep = kMaxShownChars;
    // A cut between the two halves of a surrogate pair would leave half a character at the end, so
    // the first half goes too.
    if (text[keep - 1].isHighSurrogate())
        --keep;
    return text.left(keep);
}

const QColor kSunday(0xd5, 0xe8, 0xd5);
// Light amber: a holiday apart from the Sundays' green, under text that stays readable.
const QColor kHoliday(0xfd, 0xe6, 0xbf);
const QColor kHeaderFill(0xee, 0xee, 0xee);
const QColor kNoDay(0xb8, 0xb8, 0xb8);
const QColor kThinLine(0xa0, 0xa0, 0xa0);
const QColor kWeekLine(0x40, 0x40, 0x40);
const QColor kMarkText(0x30, 0x30, 0x30);
const QColor kQuiet(0x60, 0x60, 0x60);

// A fixed locale, so that month and weekday names come out in Italian whatever the system's
// language is.
QLocale italian()
{
    return QLocale(QLocale::Italian, QLocale::Italy);
}

QString monthName(int month)
{
    QString name = italian().standaloneMonthName(month, QLocale::LongFormat);
    // Italian month names are written in lower case, but here they stand as titles: "gennaio"
    // becomes "Gennaio". The check keeps name[0] off an empty string.
    if (!name.isEmpty())
        name[0] = name[0].toUpper();
    return name;
}

QString weekdayInitial(const QDate& date)
{
    return italian().standaloneDayName(date.dayOfWeek(), QLocale::NarrowFormat).toUpper();
}

bool isSunday(const QDate& date)
{
    return date.dayOfWeek() == Qt::Sunday;
}

// One printed page's place in the document.
struct PagePlan {
    // plan() fills this struct by position, so the order of the fields matters: kind, month,
    // first, count, rowHeight, worker.
    enum Kind { Month, Worker } kind = Month;
    int month = 0;
    // Month pages: the rows shown, counted over the workers then the roster.
    int first = 0;
    // Rows on this page. The heading between workers and roster counts as one, so with 12 workers
    // row 12 is the heading and row 13 the first roster row.
    int count = 0;
    double rowHeight = 0;
    // Worker pages: index into the rota's workers.
    size_t worker = 0;
};

// Paints in millimetres on a device measured in its own pixels.
class Sheet {
public:
    // The scale is read once, here, so the device's resolution and page layout must be set before
    // a Sheet is made. At 300 dpi a millimetre is about 11.8 pixels. The one scale serves both
    // directions.
    Sheet(QPainter& painter, QPagedPaintDevice& device)
        : m_p(painter)
        , m_device(device)
        , m_perMm(device.logicalDpiX() / 25.4)
    {
    }

    double width() const { return m_device.width() / m_perMm; }
    double height() const { return m_device.height() / m_perMm; }

    QRectF rect(double x, double y, double w, double h) const
    {
        return QRectF(x * m_perMm, y * m_perMm, w * m_perMm, h * m_perMm);
    }

    QFont font(double points, bool bold = false, bool italic = false) const
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPointSizeF(points);
        f.setBold(bold);
        f.setItalic(italic);
        return f;
    }

    double textWidth(const QFont& f, const QString& text) const
    {
        // Measured with the device's own font metrics, so that the width holds for the printed
        // text and not for a screen font. Only the part that text() would draw is measured.
        return QFontMetricsF(f, &m_device).horizontalAdvance(shownStart(text)) / m_perMm;
    }

    void fill(double x, double y, double w, double h, const QColor& colour)
    {
        m_p.fillRect(rect(x, y, w, h), colour);
    }

    void line(double x1, double y1, double x2, double y2, double widthMm, const QColor& colour)
    {
        m_p.setPen(QPen(colour, widthMm * m_perMm));
        m_p.drawLine(QPointF(x1 * m_perMm, y1 * m_perMm), QPointF(x2 * m_perMm, y2 * m_perMm));
    }

    void frame(double x, double y, double w, double h, double widthMm, const QColor& colour)
    {
        m_p.setPen(QPen(colour, widthMm * m_perMm));
        m_p.setBrush(Qt::NoBrush);
        m_p.drawRect(rect(x, y, w, h));
    }

    void text(double x, double y, double w, double h, int flags, const QFont& f, const QString& s,
        const QColor& colour = Qt::black)
    {
        m_p.setFont(f);
        m_p.setPen(colour);
        m_p.drawText(rect(x, y, w, h), flags, shownStart(s));
    }

    // Text that must stay inside its cell: a smaller size first, down to the smallest
    // readable one, then cut with an ellipsis.
    void fittedText(double x, double y, double w, double h, int flags, QFont f,
        const QString& whole, const QColor& colour = Qt::black)
    {
        const QString s = shownStart(whole);
        // Leaves 0.4 mm free on either side, the same margin that the final text() call applies.
        const double room = w - 0.8;
        // Half a point at a time: a 7 pt text tries 6.5, 6 and 5.5 and then stops, since 5 would
        // be below kMinPoints. A font that starts under the limit is not shrunk.
        while (textWidth(f, s) > room && f.pointSizeF() - 0.5 >= kMinPoints)
            f.setPointSizeF(f.pointSizeF() - 0.5);
        QString shown = s;
        if (textWidth(f, s) > room)
            shown = QFontMetricsF(f, &m_device).elidedText(s, Qt::ElideRight, room * m_perMm);
        // elidedText above works in device pixels, hence its room * m_perMm, while this call is
        // back in millimetres.
        text(x + 0.4, y, w - 0.8, h, flags, f, shown, colour);
    }

    // The typed-entry mark: a small triangle in the cell's top left corner.
    void handMark(double x, double y, double size)
    {
        QPainterPath path;
        path.moveTo(x * m_perMm, y * m_perMm);
        path.lineTo((x + size) * m_perMm, y * m_perMm);
        path.lineTo(x * m_perMm, (y + size) * m_perMm);
        path.closeSubpath();
        m_p.fillPath(path, Qt::black);
    }

private:
    QPainter& m_p;
    QPagedPaintDevice& m_device;
    double m_perMm;
};

class RotaPages {
public:
    // The sheet, the rota and the options are kept by reference and must outlive this object.
    // Holidays are asked for days() + 1 entries because days count from 1 and index the list
    // directly.
    RotaPages(Sheet& sheet, const RotaView& rota, const RotaPrintOptions& options)
        : m_s(sheet)
        , m_rota(rota)
        , m_o(options)
        , m_holidays(holidayColumns(rota.year(), options.localHolidays, rota.days() + 1))
    {
        shortenRosterNames();
        // Room for the longest month legend: the key and the month with most holidays.
        QStringList mostHolidays;
        // The longest list is judged by its number of characters, not its printed width; of two
        // equally long ones the earlier month stays.
        for (int month = 1; month <= 12; ++month) {
            QStringList those;
            for (int day = 1; day <= m_rota.days(); ++day)
                if (m_rota.date(day).month() == month && !holidayOn(day).isEmpty())
                    those << QStringLiteral("%1 %2").arg(m_rota.date(day).day()).arg(holidayOn(day));
            if (those.join(QString()).size() > mostHolidays.join(QString()).size())
                mostHolidays = those;
        }
        // Measures without drawing, with 1 mm to spare and never less than kLegend: a legend of
        // three lines takes 12 mm and reserves 13. It counts the items of m_key, so the names must
        // be shortened before this.
        m_monthLegend = std::max(kLegend, paintLegend(0, true, mostHolidays, false) + 1);
        // A team too large for its key on a page keeps the names, cut as they fit.
        if (m_monthLegend > m_s.height() / 4) {
            // Both go together: without m_shortName, rosterText prints the names as they are, and
            // without m_key the legend has nothing to explain. The legend is then measured again,
            // now without the key. On a page 190 mm high the limit is 47.5 mm, which eleven lines
            // (45 mm) respect and twelve (49 mm) exceed.
            m_shortName.clear();
            m_key.clear();
            m_monthLegend = std::max(kLegend, paintLegend(0, true, mostHolidays, false) + 1);
        }
        // Comes last because the height of a row depends on the final m_monthLegend.
        plan();
    }

    int count() const { return static_cast<int>(m_pages.size()); }

    void paint(int index)
    {
        const PagePlan& page = m_pages[static_cast<size_t>(index)];
        if (page.kind == PagePlan::Month)
            paintMonth(page);
        else
            paintWorker(page);
        paintFooter(index);
    }

private:
    int rowCount() const
    {
        return static_cast<int>(m_rota.workers().size() + m_rota.roster().size());
    }

    double bodyHeight(double header, double legend = kLegend) const
    {
        // What is left for the rows. On a page 190 mm high with the 9 mm header and a 10 mm
        // legend: 190 - 11 - 9 - 2.5 - 10 - 6 = 151.5 mm.
        return m_s.height() - kTitle - header - kGap - legend - kFooter;
    }

    // A day's roster cell holds a few millimetres: a full name there reads "Marc…" and
    // "Mart…" alike. It gets initials, "GB" for Giulia Bianchi, with as many letters of the
    // first name as keep it apart from the others ("MarcR", "MartR"), and the key on the page
    // says whose.
    void shortenRosterNames()
    {
        std::vector<QStringList> words;
        // For each worker, how many letters the short name takes from the first name; a count
        // beyond the first name's length runs on into the second word. Both vectors follow the
        // order of m_rota.workers().
        std::vector<int> letters;
        for (const RotaView::Row& w : m_rota.workers()) {
            words.push_back(label(w).split(QLatin1Char(' '), Qt::SkipEmptyParts));
            letters.push_back(1);
        }
        // "Marco Russo" gives "MR" with 1 letter, "MarcoR" with 5 and, with one letter extra,
        // "MarcoRu" with 6. Words after the second give their initial only, and a label of a
        // single word stays whole.
        auto shortOf = [&](size_t i) {
            const QStringList& name = words[i];
            if (name.size() < 2)
                return name.join(QLatin1Char(' '));
            // Past the whole first name, the surname lends letters too ("MarcoRu", "MarcoRo").
            const qsizetype extra = std::max<qsizetype>(letters[i] - name.first().size(), 0);
            QString brief = name.first().left(letters[i]);
            for (qsizetype w = 1; w < name.size(); ++w)
                brief += name[w].left(w == 1 ? 1 + extra : 1);
            return brief;
        };
        // Each round groups the workers by their current short name and gives one more letter to
        // all who share one. The grouping starts afresh every round, because a lengthened name can
        // meet another that was unique before. "Marco Rossi" and "Marta Rossi" go from "MR" over
        // "MaR" and "MarR" to "MarcR" and "MartR".
        for (bool clash = true; clash;) {
            clash = false;
            QHash<QString, std::vector<size_t>> holders;
            for (size_t i = 0; i < words.size(); ++i)
                holders[shortOf(i)].push_back(i);
            for (const auto& same : std::as_const(holders)) {
                if (same.size() < 2)
                    continue;
                for (size_t i : same) {
                    // The limit is reached when both words are used in full: for "Marco Russo" 5 +
                    // 5 - 1 = 9, of which 4 are extra and complete the surname. This ends the loop
                    // for workers with identical names, who keep the same short name.
                    if (words[i].size() >= 2
                        && letters[i] < words[i].first().size() + words[i][1].size() - 1) {
                        ++letters[i];
                        clash = true;
                    }
                }
            }
        }
        for (size_t i = 0; i < words.size(); ++i) {
            const QString full = label(m_rota.workers()[i]);
            const QString brief = shortOf(i);
            // A name that was not shortened needs no key, and two workers with the same label
            // share one entry.
            if (brief != full && !m_shortName.contains(full)) {
                m_shortName.insert(full, brief);
                m_key.push_back({ brief, full });
            }
        }
    }

    QString rosterText(const RotaView::Row& row, int day) const
    {
        // simplified() turns line breaks and runs of spaces into single spaces, so that the cell
        // stays on one line and can match a label. A text that is no shortened label is printed as
        // it stands.
        const QString text = m_rota.textStart(row, day, kMaxShownChars).simplified();
        return m_shortName.value(text, text);
    }

    void plan()
    {
        // Rows share the height; the gap that sets the roster apart is one more row.
        const int rows = rowCount() + 1;
        const double body = bodyHeight(kHeader, m_monthLegend);
        // How many rows fit at the lowest height: 151.5 mm / 4.6 mm gives 32. At least 1, so that
        // the divisions below hold even on a tiny page.
        const int fit = std::max(1, static_cast<int>(std::floor(body / kMinRow)));
        // A month that needs more pages shares its rows evenly among them, so that no page
        // holds a last few rows alone.
        const int monthPages = (rows + fit - 1) / fit;
        // Both divisions round up. With 36 rows and 32 that fit, there are 2 pages of 18 rows
        // instead of one of 32 and one of 4.
        const int perPage = (rows + monthPages - 1) / monthPages;
        // The same height serves all month pages: 151.5 mm / 18 rows is 8.4 mm. A small team stops
        // at kMaxRow and leaves the rest of the page empty.
        const double rowHeight = std::clamp(body / perPage, kMinRow, kMaxRow);
        for (int month = 1; month <= 12; ++month) {
            // A rota that ends before the year does gets no page for a month that starts after its
            // last day. paintMonth relies on this to have at least one day to draw.
            if (QDate(m_rota.year(), month, 1).dayOfYear() > m_rota.days())
                break;
            for (int first = 0; first < rows; first += perPage)
                m_pages.push_back({ PagePlan::Month, month, first, std::min(perPage, rows - first),
                    rowHeight, 0 });
        }
        if (m_o.workerPages)
            for (size_t w = 0; w < m_rota.workers().size(); ++w)
                m_pages.push_back({ PagePlan::Worker, 0, 0, 0, 0, w });
    }

    QString label(const RotaView::Row& row) const
    {
        // A worker without a name is shown by the number of the grid row.
        return row.label.isEmpty() ? QStringLiteral("%1").arg(row.gridRow) : shownStart(row.label);
    }

    bool hand(int day, const RotaView::Row& row) const
    {
        // The callback is optional; without it no cell counts as typed by hand, and the legend
        // leaves that mark out as well.
        return m_o.isHandEntry && m_o.isHandEntry(day, row.gridRow);
    }

    // Follows the row height within readable bounds: 6 mm gives 8.7 pt, the lowest row is raised
    // to 7 pt and the highest held at 12 pt.
    double rowPoints(double rowHeight) const { return std::clamp(rowHeight * 1.45, 7.0, 12.0); }

    void paintTitle(const QString& title, const QString& subtitle)
    {
        const double w = m_s.width();
        m_s.text(0, 0, w, kTitle - 2, Qt::AlignLeft | Qt::AlignVCenter, m_s.font(15, true), title);
        m_s.text(
            0, 0, w, kTitle - 2, Qt::AlignRight | Qt::AlignVCenter, m_s.font(9), subtitle, kQuiet);
    }

    // An entry of a worker's day: the shift number in bold, any other text in italic.
    void paintEntry(
        double x, double y, double w, double h, const RotaView::Row& worker, int day, double points)
    {
        // A shift number takes precedence; the cell's text is looked at only when there is none. A
        // mark is free text of unknown length, so it goes through fittedText, unlike the number.
        const int shift = m_rota.shiftOf(worker, day);
        if (shift != 0)
            m_s.text(
                x, y, w, h, Qt::AlignCenter, m_s.font(points + 1, true), QString::number(shift));
        else if (const QString mark = m_rota.textStart(worker, day, kMaxShownChars);
                 !mark.isEmpty())
            m_s.fittedText(x, y, w, h, Qt::AlignCenter, m_s.font(points - 1, false, true),
                mark.simplified(), kMarkText);
        // Drawn after the entry so that it stays on top of it, and made smaller in cells lower
        // than 4.5 mm.
        if (hand(day, worker))
            m_s.handMark(x, y, std::min(1.8, h / 2.5));
    }

    void paintMonth(const PagePlan& page)
    {
        const QDate firstDate(m_rota.year(), page.month, 1);
        const int firstDay = firstDate.dayOfYear();
        // The rota's last month can be cut short: if the month starts on day 60 and the rota has
        // 65 days, only 6 columns are drawn.
        const int days = std::min(firstDate.daysInMonth(), m_rota.days() - firstDay + 1);
        const bool continued = page.first > 0;
        paintTitle(QStringLiteral("%1 %2%3")
                       .arg(monthName(page.month))
                       .arg(m_rota.year())
                       .arg(continued ? QStringLiteral(" (segue)") : QString()),
            QStringLiteral("Turni di lavoro"));

        const double points = rowPoints(page.rowHeight);
        const QFont labelFont = m_s.font(points);
        double labelWidth = 20;
        // Measured over all rows and not just this page's, so that the column keeps its width on
        // continuation pages. It stays between 20 and 55 mm; fittedText handles a longer name.
        for (const auto* rows : { &m_rota.workers(), &m_rota.roster() })
            for (const RotaView::Row& r : *rows)
                labelWidth = std::max(labelWidth, m_s.textWidth(labelFont, label(r)) + 3);
        labelWidth = std::min(labelWidth, 55.0);
        const double width = m_s.width();
        // The day columns share what the two outer ones leave. With 277 mm of width, names at 20
        // mm and 31 days, each gets (277 - 20 - 9) / 31 = 8 mm.
        const double dayWidth = (width - labelWidth - kTotalColumn) / days;
        const double top = kTitle;
        const double bodyTop = top + kHeader;
        auto dayX = [&](int i) { return labelWidth + i * dayWidth; };

        // Rows of this page, with the gap before the roster where it falls on the page.
        struct Line {
            // Null for the heading line that sets the roster apart.
            const RotaView::Row* row;
            bool worker;
        };
        std::vector<Line> lines;
        const int workers = static_cast<int>(m_rota.workers().size());
        for (int i = page.first; i < page.first + page.count; ++i) {
            // Maps the page's row numbers back to the two lists. The heading takes one number
            // itself, hence the - 1 for the roster: with 12 workers, row 13 is roster row 0.
            if (i < workers)
                lines.push_back({ &m_rota.workers()[static_cast<size_t>(i)], true });
            else if (i == workers)
                lines.push_back({ nullptr, false });
            else
                lines.push_back({ &m_rota.roster()[static_cast<size_t>(i - workers - 1)], false });
        }
        // Taken from the rows really on this page, so on a shorter last page the frame, the
        // shading and the legend move up together.
        const double bottom = bodyTop + page.rowHeight * static_cast<double>(lines.size());

        // Sundays and holidays are shaded from the header to the last row.
        QStringList holidays;
        for (int i = 0; i < days; ++i) {
            // The fills have to come before texts and lines, which they would otherwise cover.
            if (const QColor* shade = shadeOf(firstDate.addDays(i), firstDay + i))
                m_s.fill(dayX(i), top, dayWidth, bottom - top, *shade);
            const QString holiday = holidayOn(firstDay + i);
            // A holiday on a Sunday is listed by name too, although its column is shaded as a
            // Sunday.
            if (!holiday.isEmpty())
                holidays << QStringLiteral("%1 %2").arg(firstDate.addDays(i).day()).arg(holiday);
        }

        // Header: each day's number and weekday initial.
        m_s.fill(0, top, labelWidth, kHeader, kHeaderFill);
        m_s.fill(width - kTotalColumn, top, kTotalColumn, kHeader, kHeaderFill);
        m_s.text(1, top, labelWidth - 1, kHeader, Qt::AlignLeft | Qt::AlignVCenter,
            m_s.font(8, true), QStringLiteral("Lavoratore"));
        m_s.text(width - kTotalColumn, top, kTotalColumn, kHeader, Qt::AlignCenter,
            m_s.font(8, true), QStringLiteral("Gg"));
        for (int i = 0; i < days; ++i) {
            const QDate d = firstDate.addDays(i);
            m_s.text(dayX(i), top + 0.5, dayWidth, kHeader / 2, Qt::AlignCenter, m_s.font(8, true),
                QString::number(d.day()));
            m_s.text(dayX(i), top + kHeader / 2, dayWidth, kHeader / 2 - 0.5, Qt::AlignCenter,
                m_s.font(7, isSunday(d)), weekdayInitial(d), isSunday(d) ? Qt::black : kQuiet);
        }

        double y = bodyTop;
        for (const Line& line : lines) {
            if (line.row) {
                m_s.fittedText(0.6, y, labelWidth - 0.6, page.rowHeight,
                    Qt::AlignLeft | Qt::AlignVCenter, m_s.font(points, line.worker),
                    label(*line.row));
                int worked = 0;
                for (int i = 0; i < days; ++i) {
                    const int day = firstDay + i;
                    if (line.worker) {
                        paintEntry(dayX(i), y, dayWidth, page.rowHeight, *line.row, day, points);
                        // Adds 1 for a day with a shift number; days with a mark do not count as
                        // worked.
                        worked += m_rota.shiftOf(*line.row, day) != 0;
                    } else {
                        m_s.fittedText(dayX(i), y, dayWidth, page.rowHeight, Qt::AlignCenter,
                            m_s.font(points), rosterText(*line.row, day));
                    }
                }
                // Roster rows hold names rather than shifts, so their total column stays empty.
                if (line.worker)
                    m_s.text(width - kTotalColumn, y, kTotalColumn, page.rowHeight, Qt::AlignCenter,
                        m_s.font(points), QString::number(worked));
                m_s.line(0, y + page.rowHeight, width, y + page.rowHeight, 0.12, kThinLine);
            } else {
                m_s.text(0.6, y, width, page.rowHeight, Qt::AlignLeft | Qt::AlignBottom,
                    m_s.font(points - 1, true), QStringLiteral("Turni del giorno"), kQuiet);
                m_s.line(0, y + page.rowHeight, width, y + page.rowHeight, 0.25, kWeekLine);
            }
            y += page.rowHeight;
        }

        // Day columns, with a stronger line at the end of each week.
        for (int i = 0; i <= days; ++i) {
            const bool weekEnd = i > 0 && isSunday(firstDate.addDays(i - 1));
            m_s.line(dayX(i), top, dayX(i), bottom, weekEnd ? 0.35 : 0.12,
                weekEnd ? kWeekLine : kThinLine);
        }
        m_s.line(0, bodyTop, width, bodyTop, 0.3, Qt::black);
        m_s.frame(0, top, width, bottom - top, 0.35, Qt::black);

        // Gets the same kind of holiday list that the constructor measured with, so that it fits
        // into the height held free in m_monthLegend.
        paintLegend(bottom + kGap, true, holidays);
    }

    void paintWorker(const PagePlan& page)
    {
        const RotaView::Row& worker = m_rota.workers()[page.worker];
        paintTitle(QStringLiteral("%1 \u2013 turni %2").arg(label(worker)).arg(m_rota.year()),
            QStringLiteral("Calendario personale"));

        const double width = m_s.width();
        const double monthWidth = 24;
        const double header = 6;
        const double summary = 7;
        const double top = kTitle;
        // Twelve rows whatever the rota's length. On a page 190 mm high, (154.5 - 7) / 12 is 12.3
        // mm, held at 12.
        const double rowHeight = std::min((bodyHeight(header) - summary) / 12, 12.0);
        // Always 31 columns, so that the same day number stands in one column for all months.
        const double dayWidth = (width - monthWidth - kTotalColumn) / 31;
        const double points = std::clamp(rowHeight * 1.1, 8.0, 11.0);
        auto dayX = [&](int i) { return monthWidth + i * dayWidth; };

        m_s.fill(0, top, width, header, kHeaderFill);
        for (int i = 0; i < 31; ++i)
            m_s.text(dayX(i), top, dayWidth, header, Qt::AlignCenter, m_s.font(8, true),
                QString::number(i + 1));
        m_s.text(width - kTotalColumn, top, kTotalColumn, header, Qt::AlignCenter,
            m_s.font(8, true), QStringLiteral("Gg"));

        // Indexed by the shift number itself; entry 0 stays unused. The numbers that shiftOf gives
        // must therefore lie between 0 and shifts().
        std::vector<int> perShift(static_cast<size_t>(m_rota.shifts()) + 1, 0);
        // Days of each mark of the year ("ferie", "malattia"…), in the order they come.
        QList<QPair<QString, int>> absences;
        int sundays = 0;
        double y = top + header;
        for (int month = 1; month <= 12; ++month) {
            const QDate first(m_rota.year(), month, 1);
            m_s.text(1, y, monthWidth - 1, rowHeight, Qt::AlignLeft | Qt::AlignVCenter,
                m_s.font(9, true), monthName(month));
            int worked = 0;
            for (int i = 0; i < 31; ++i) {
                const double x = dayX(i);
                const int day = first.dayOfYear() + i;
                // Cells past the end of the month, or past the rota's last day, are greyed and
                // skipped before anything is read for them. Without this, 30 February would show
                // the entry of an early March day.
                if (i >= first.daysInMonth() || day > m_rota.days()) {
                    m_s.fill(x, y, dayWidth, rowHeight, kNoDay);
                    continue;
                }
                const QDate d = first.addDays(i);
                if (const QColor* shade = shadeOf(d, day))
                    m_s.fill(x, y, dayWidth, rowHeight, *shade);
                m_s.text(x, y + 0.3, dayWidth - 0.5, 3, Qt::AlignRight | Qt::AlignTop, m_s.font(5),
                    weekdayInitial(d), kQuiet);
                // Starts 1 mm lower to leave room for the weekday initial in the corner above.
                paintEntry(x, y + 1, dayWidth, rowHeight - 1, worker, day, points);
                const int shift = m_rota.shiftOf(worker, day);
                if (shift != 0) {
                    ++worked;
                    ++perShift[static_cast<size_t>(shift)];
                    // The two conditions are joined with "or", so a holiday that falls on a Sunday
                    // counts once.
                    sundays += isSunday(d)
                        || (m_o.holidaysAsSundays && !holidayOn(day).isEmpty());
                } else if (const QString mark = m_rota.textStart(worker, day, 40);
                           !mark.isEmpty()) {
                    // A linear search in a list rather than a map, which keeps the marks in the
                    // order of their first day. They are compared exactly, character by character.
                    auto it = std::find_if(absences.begin(), absences.end(),
                        [&](const QPair<QString, int>& a) { return a.first == mark; });
                    if (it == absences.end())
                        absences.append({ mark, 1 });
                    else
                        ++it->second;
                }
            }
            m_s.text(width - kTotalColumn, y, kTotalColumn, rowHeight, Qt::AlignCenter, m_s.font(9),
                QString::number(worked));
            m_s.line(0, y, width, y, 0.12, kThinLine);
            y += rowHeight;
        }
        const double bottom = y;
        // 32 lines for 31 columns, the last one closing day 31.
        for (int i = 0; i <= 31; ++i)
            m_s.line(dayX(i), top, dayX(i), bottom, 0.12, kThinLine);
        m_s.line(width - kTotalColumn, top, width - kTotalColumn, bottom, 0.12, kThinLine);
        m_s.line(0, top + header, width, top + header, 0.3, Qt::black);
        m_s.frame(0, top, width, bottom - top, 0.35, Qt::black);

        int total = 0;
        QStringList shifts;
        for (int k = 1; k <= m_rota.shifts(); ++k) {
            total += perShift[static_cast<size_t>(k)];
            shifts << QStringLiteral("turno %1: %2").arg(k).arg(perShift[static_cast<size_t>(k)]);
        }
        // The absences are filled in last because they hold text from cells: a "%1" in a mark
        // would otherwise be taken for a placeholder by a later arg().
        m_s.text(0, bottom + 1, width, summary - 1, Qt::AlignLeft | Qt::AlignVCenter, m_s.font(9),
            (m_o.holidaysAsSundays
                    ? QStringLiteral("Giorni lavorati: %1 (%2); domeniche e festivi lavorati: %3%4.")
                    : QStringLiteral("Giorni lavorati: %1 (%2); domeniche lavorate: %3%4."))
                .arg(total)
                .arg(shifts.join(QStringLiteral(", ")))
                .arg(sundays)
                .arg(absenceText(absences)));
        paintLegend(bottom + summary + kGap, false);
    }

    // "; assenze: ferie 14, malattia 2": a worker's days away by kind.
    static QString absenceText(const QList<QPair<QString, int>>& absences)
    {
        // Nothing to add, so the summary's sentence ends right after the number of Sundays.
        if (absences.isEmpty())
            return {};
        QStringList kinds;
        for (const auto& [mark, days] : absences)
            kinds << QStringLiteral("%1 %2").arg(mark).arg(days);
        return QStringLiteral("; assenze: ") + kinds.join(QStringLiteral(", "));
    }

    // The marks the rota's worker rows hold, each once, a few at most: the legend names them.
    QStringList marksOfRota() const
    {
        constexpr int kMostMarks = 8;
        QStringList marks;
        // The limit in the inner loop lets a ninth mark in on purpose: it is the sign that there
        // are more than eight. The list is then cut to eight and ends with "…", while exactly
        // eight marks are shown without it.
        for (const RotaView::Row& w : m_rota.workers())
            for (int day = 1; day <= m_rota.days() && marks.size() <= kMostMarks; ++day)
                if (m_rota.shiftOf(w, day) == 0) {
                    const QString mark = m_rota.textStart(w, day, 40);
                    if (!mark.isEmpty() && !marks.contains(mark))
                        marks << mark;
                }
        if (marks.size() > kMostMarks) {
            marks.resize(kMostMarks);
            marks << QStringLiteral("…");
        }
        return marks;
    }

    // What the page's marks mean, item after item, on as many lines as they need. Drawn
    // or only measured; answers the height it takes.
    double paintLegend(
        double top, bool monthPage, const QStringList& holidays = {}, bool draw = true)
    {
        const QFont f = m_s.font(7.5);
        const double line = 4;
        const double box = 3;
        double x = 0;
        double y = top;
        // Starts a new line when an item does not fit. The test x > 0 lets an item wider than the
        // page stay on a line of its own instead of leaving an empty one above it.
        auto room = [&](double w) {
            if (x > 0 && x + w > m_s.width()) {
                x = 0;
                y += line;
            }
        };
        auto item = [&](const QString& text, const std::function<void()>& swatch) {
            // The swatch with its distance, the text, and 6 mm that separate the item from the
            // next.
            const double w = (swatch ? box + 1.2 : 0) + m_s.textWidth(f, text) + 6;
            room(w);
            double at = x;
            if (swatch) {
                // The swatches read x and y by reference, so they must run after room() has
                // settled the position and before x moves on.
                if (draw)
                    swatch();
                at += box + 1.2;
            }
            if (draw)
                m_s.text(at, y, w, line, Qt::AlignLeft | Qt::AlignVCenter, f, text);
            x += w;
        };
        item(QStringLiteral("Domenica"), [&] {
            m_s.fill(x, y + 0.5, box, box, kSunday);
            m_s.frame(x, y + 0.5, box, box, 0.1, kThinLine);
        });
        // The month's holidays by name; a worker's year shows only their shade.
        const QString holidayText = holidays.isEmpty()
            ? QStringLiteral("Festivo")
            : QStringLiteral("Festivi: ") + holidays.join(QStringLiteral(", "));
        // A month without holidays leaves the entry out, while a worker's page, which passes no
        // list, explains the shade with "Festivo".
        if (!monthPage || !holidays.isEmpty())
            item(holidayText, [&] {
                m_s.fill(x, y + 0.5, box, box, kHoliday);
                m_s.frame(x, y + 0.5, box, box, 0.1, kThinLine);
            });
        if (m_o.isHandEntry)
            item(QStringLiteral("Inserito a mano"), [&] {
                m_s.frame(x, y + 0.5, box, box, 0.1, kThinLine);
                m_s.handMark(x, y + 0.5, 1.6);
            });
        item(QStringLiteral("1, 2, \u2026: numero del turno; in corsivo: giorno segnato, non un "
                            "turno"),
            nullptr);
        if (!monthPage)
            item(QStringLiteral("Grigio: giorno inesistente"),
                [&] { m_s.fill(x, y + 0.5, box, box, kNoDay); });
        item(QStringLiteral("Gg: giorni lavorati nel mese"), nullptr);
        if (const QStringList marks = marksOfRota(); !marks.isEmpty())
            item(QStringLiteral("Assenze e segni: %1").arg(marks.join(QStringLiteral(", "))),
                nullptr);
        for (const auto& [shift, time] : m_o.times)
            item(QStringLiteral("Turno %1: %2").arg(shift).arg(shiftTimeText(time)), nullptr);
        if (monthPage && !m_rota.roster().empty()) {
            // All the names go in with a single arg() call, which replaces in one pass, so a "%"
            // in a name does no harm. Only the first item carries the heading.
            for (size_t i = 0; i < m_key.size(); ++i)
                item(QStringLiteral("%1%2 = %3")
                         .arg(i == 0 ? QStringLiteral("Turni del giorno: ") : QString(),
                             m_key[i].first, m_key[i].second),
                    nullptr);
        }
        // Counts the last line in full: one line gives 4 mm, three give 12. The result does not
        // depend on `top`, so measuring at 0 is valid for any position.
        return y + line - top;
    }

    void paintFooter(int index)
    {
        const double w = m_s.width();
        const double y = m_s.height() - kFooter;
        m_s.line(0, y, w, y, 0.2, kQuiet);
        const QFont f = m_s.font(8);
        const int flags = Qt::AlignVCenter;
        m_s.text(0, y, w, kFooter, flags | Qt::AlignLeft, f,
            QStringLiteral("Orvanta \u00b7 turni %1").arg(m_rota.year()), kQuiet);
        // The total is known before the first page is painted because the constructor has already
        // planned them all.
        m_s.text(0, y, w, kFooter, flags | Qt::AlignHCenter, f,
            QStringLiteral("Pagina %1 di %2").arg(index + 1).arg(count()), kQuiet);
        m_s.text(0, y, w, kFooter, flags | Qt::AlignRight, f,
            QStringLiteral("Stampato il %1")
                .arg(m_o.printedOn.toString(QStringLiteral("dd/MM/yyyy"))),
            kQuiet);
    }

    Sheet& m_s;
    const RotaView& m_rota;
    const RotaPrintOptions& m_o;
    std::vector<PagePlan> m_pages;
    // Roster names as the month pages print them, and the key to them, in worker order.
    QHash<QString, QString> m_shortName;
    std::vector<std::pair<QString, QString>> m_key;
    // One height for all months, taken from the longest legend, so that rows are equally high
    // throughout the year.
    double m_monthLegend = kLegend;
    // Name of each day's holiday, by day of the year; empty for a working day.
    std::vector<QString> m_holidays;

    QString holidayOn(int day) const
    {
        // Answers empty for a day outside the list, so callers need not check the range.
        return day >= 0 && static_cast<size_t>(day) < m_holidays.size()
            ? m_holidays[static_cast<size_t>(day)]
            : QString();
    }
    // The shade of a day's column: green on a Sunday, whatever else it is, as on screen.
    const QColor* shadeOf(const QDate& date, int day) const
    {
        // The pointers lead to constants of the whole program and stay valid; null means that the
        // day gets no shade.
        if (isSunday(date))
            return &kSunday;
        return holidayOn(day).isEmpty() ? nullptr : &kHoliday;
    }
};

} // namespace

QPageLayout rotaPageLayout()
{
    // Leaves 277 by 190 mm of A4 to draw on; Sheet's coordinates start inside these margins.
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10),
        QPageLayout::Millimeter);
}

int paintRota(QPagedPaintDevice& device, const RotaView& rota, const RotaPrintOptions& options)
{
    QPainter painter;
    // 0 pages is this function's sign of failure, here as well as when a new page or the end of
    // painting fails.
    if (!painter.begin(&device))
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    Sheet sheet(painter, device);
    RotaPages pages(sheet, rota, options);
    for (int i = 0; i < pages.count(); ++i) {
        // Asked once per page; a stop leaves by exception, and the painter's destructor ends the
        // painting.
        throwIfStopRequested();
        // The device starts out with its first page open, so a new one is needed only from the
        // second on.
        if (i > 0 && !device.newPage())
            return 0;
        pages.paint(i);
    }
    // Some output is written only when painting ends, so the count is given only if that succeeds
    // too.
    return painter.end() ? pages.count() : 0;
}

bool writeRotaPdf(const RotaView& rota, const RotaPrintOptions& options, const QString& path,
    int* pages, QString* error)
{
    // Writes to a temporary file that takes the place of `path` only at commit(). Any return
    // before that, or a stop in the middle of painting, discards it.
    QSaveFile file(path);
    auto fail = [&](const QString& reason) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il PDF «%1»: %2.")
                         .arg(QDir::toNativeSeparators(path), reason);
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail(file.errorString());
    int painted = 0;
    {
        // The inner block destroys the writer before commit() closes the file it writes to.
        QPdfWriter pdf(&file);
        // Resolution and layout come before paintRota, whose Sheet takes its scale and page size
        // from the device.
        pdf.setResolution(300);
        pdf.setPageLayout(rotaPageLayout());
        pdf.setTitle(QStringLiteral("Turni %1").arg(rota.year()));
        pdf.setCreator(QStringLiteral("Orvanta"));
        painted = paintRota(pdf, rota, options);
    }
    if (painted == 0)
        return fail(QStringLiteral("impossibile disegnare le pagine"));
    if (!file.commit())
        return fail(file.errorString());
    // Both output pointers may be null; *pages is set only on success and *error only on failure.
    if (pages)
        *pages = painted;
    return true;
}
