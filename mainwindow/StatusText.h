#pragma once

#include <QDir>
#include <QString>

// A file or folder as the status line and the boxes name it: «/home/anna/turni.orvanta».
inline QString quotedPath(const QString& path)
{
    return QStringLiteral("«%1»").arg(QDir::toNativeSeparators(path));
}

// A count with its noun in the number it takes: "1 riga", "2 righe", "0 righe".
inline QString counted(qint64 n, const char* one, const char* many)
{
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(n == 1 ? one : many));
}

// "15 righe, 366 colonne": the size of a grid as the status line gives it.
inline QString gridSize(qint64 rows, qint64 cols)
{
    return counted(rows, "riga", "righe") + QStringLiteral(", ")
        + counted(cols, "colonna", "colonne");
}
