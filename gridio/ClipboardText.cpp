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

ClipboardTable parseClipboardText(const QString& testo)
{
    ClipboardTable tabella;
    QString t = testo;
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
