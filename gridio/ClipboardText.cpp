/*
 * Joins a rectangle of grid cells into tab-separated text, and splits such text back into rows of
 * cells. Both parsers drop one final line break first, then let each remaining break start another
 * row. Rows keep their own lengths, since neither parser pads short ones. The bounded parser scans
 * a view and creates strings just for the cells that fit.
 */
#include "ClipboardText.h"

#include "GridStore.h"

#include "StopRequest.h"
#include <QStringList>

QString clipboardText(const GridStore& grid, int left, int top, int right, int bottom)
{
    QString text;
    for (int r = top; r <= bottom; ++r) {
        if ((r & 255) == 0)
            throwIfStopRequested();
        for (int c = left; c <= right; ++c) {
            if (c > left)
                text += QLatin1Char('\t');
            text += grid.cell(c, r);
        }
        text += QLatin1String("\r\n");
    }
    return text;
}

ClipboardTable parseClipboardText(QStringView testo, qint64 rows, qint64 cols, qint64* outside)
{
    ClipboardTable tabella;
    qint64 fuori = 0;
    // The last line break ends the last row rather than starting an empty one.
    if (testo.endsWith(u"\r\n"))
        testo.chop(2);
    else if (testo.endsWith(u'\n') || testo.endsWith(u'\r'))
        testo.chop(1);
    qsizetype i = 0;
    const qsizetype n = testo.size();
    for (qint64 riga = 0;; ++riga) {
        std::vector<QString> celle;
        qint64 colonna = 0;
        qsizetype inizio = i;
        bool fineRiga = false;
        for (;; ++i) {
            const bool fine = i == n;
            const QChar ch = fine ? QChar() : testo[i];
            if (!fine && ch != u'\t' && ch != u'\n' && ch != u'\r')
                continue;
            // With 1 row and 2 columns allowed, a line of a, b, c followed by a line of d keeps a
            // and b and counts 2 outside.
            if (riga < rows && colonna < cols)
                celle.push_back(testo.mid(inizio, i - inizio).toString());
            else
                ++fuori;
            ++colonna;
            if (fine || ch != u'\t') {
                // The LF of a CR LF is stepped over here, or it would add an empty row.
                if (!fine && ch == u'\r' && i + 1 < n && testo[i + 1] == u'\n')
                    ++i;
                fineRiga = !fine;
                ++i;
                break;
            }
            inizio = i + 1;
        }
        if (riga < rows)
            tabella.push_back(std::move(celle));
        if (!fineRiga)
            break;
    }
    if (outside)
        *outside = fuori;
    return tabella;
}

ClipboardTable parseClipboardText(const QString& testo)
{
    ClipboardTable tabella;
    QString t = testo;
    // CR LF must go first: replacing CR beforehand would turn each pair into two breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    for (const QString& riga : t.split(QLatin1Char('\n'))) {
        std::vector<QString> celle;
        for (const QString& cella : riga.split(QLatin1Char('\t')))
            celle.push_back(cella);
        tabella.push_back(std::move(celle));
    }
    return tabella;
}
