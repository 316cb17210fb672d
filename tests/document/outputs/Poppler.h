#pragma once

// Poppler's command-line tools read a written PDF as any viewer would.

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

inline QString poppler(const QString& tool, const QStringList& arguments)
{
    QProcess p;
    p.start(tool, arguments);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(tool), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of every page: page n is element n - 1.
inline QStringList pdfPageTexts(const QString& pdf)
{
    return poppler(
        QStringLiteral("pdftotext"), { QStringLiteral("-layout"), pdf, QStringLiteral("-") })
        .split(QLatin1Char('\f'));
}

// The text of every page in the order it was written, also where it runs past the page's
// right or bottom edge, which a viewer cuts off: page n is element n - 1.
inline QStringList pdfTextsPastEdges(const QString& pdf)
{
    return poppler(QStringLiteral("pdftotext"),
        { QStringLiteral("-raw"), QStringLiteral("-x"), QStringLiteral("0"), QStringLiteral("-y"),
            QStringLiteral("0"), QStringLiteral("-W"), QStringLiteral("10000000"),
            QStringLiteral("-H"), QStringLiteral("10000000"), pdf, QStringLiteral("-") })
        .split(QLatin1Char('\f'));
}

// The page count pdfinfo reports; 0 when it reports none.
inline int pdfPageCount(const QString& pdf)
{
    const QString info = poppler(QStringLiteral("pdfinfo"), { pdf });
    return QRegularExpression(QStringLiteral("Pages:\\s+([0-9]+)\\n"))
        .match(info)
        .captured(1)
        .toInt();
}
