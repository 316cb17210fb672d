#pragma once

// Helpers shared by the window tests: widgets are found by objectName, as the user's
// controls keep their member names.

#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMap>
#include <QPair>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

#include "FileDialog.h"
#include "GridExport.h"
#include "GridLayout.h"
#include "GridStore.h"
#include "GridView.h"
#include "GuiTestBase.h"
#include "MessageBox.h"
#include "Unit1.h"

template <class W> W* trova(const QObject& padre, const char* nome)
{
    W* w = padre.findChild<W*>(QLatin1String(nome));
    if (!w)
        qFatal("no %s named %s", W::staticMetaObject.className(), nome);
    return w;
}

inline void premi(const TForm1& f, const char* pulsante)
{
    QTest::mouseClick(trova<QPushButton>(f, pulsante), Qt::LeftButton);
}

inline void scrivi(const TForm1& f, const char* campo, const QString& testo)
{
    trova<QLineEdit>(f, campo)->setText(testo);
}

// The conditions a test sets; the rest keep the window's defaults.
struct Condizioni {
    int anno = 2023;
    int L = 4;
    int T = 3;
    int P = 1;
};
Q_DECLARE_METATYPE(Condizioni)

inline void imposta(const TForm1& f, const Condizioni& c)
{
    scrivi(f, "Anno", QString::number(c.anno));
    scrivi(f, "NumLavoratori", QString::number(c.L));
    scrivi(f, "NumTurni", QString::number(c.T));
    scrivi(f, "LavPerTurno", QString::number(c.P));
}

inline int paginaAttiva(const TForm1& f)
{
    return trova<QTabWidget>(f, "PageControl1")->currentIndex();
}

// Types into a cell through the grid's own editor, as the user does.
inline void digitaCella(TForm1& f, int col, int row, const QString& testo)
{
    auto* griglia = trova<GridView>(f, "StringGrid1");
    griglia->setCurrentCell(col, row);
    griglia->edit(griglia->currentIndex());
    auto* editor = qobject_cast<QLineEdit*>(griglia->indexWidget(griglia->currentIndex()));
    if (!editor)
        qFatal("no cell editor at %d, %d", col, row);
    editor->selectAll();
    editor->del();
    // QTest types ASCII only; other letters go in as an input method would put them.
    for (QChar ch : testo) {
        if (ch.unicode() < 128)
            QTest::keyClick(editor, ch.toLatin1());
        else
            editor->insert(ch);
    }
    griglia->commitOpenEditor();
}

inline QString dayDateText(int anno, int giorno)
{
    return QLocale().toString(QDate(anno, 1, 1).addDays(giorno - 1), QLocale::ShortFormat);
}

inline bool eNumero(const QString& testo, int& valore)
{
    bool ok = false;
    valore = testo.toInt(&ok);
    return ok && !testo.startsWith(QLatin1Char('+')) && !testo.contains(QLatin1Char(' '));
}

// Size, fixed counts and every text of the grid in one string, with a margin beyond the
// size, where the grid keeps texts too.
inline QString istantanea(const GridStore& g, int margine = 2)
{
    QString s = QStringLiteral("%1x%2 fixed %3,%4\n")
                    .arg(g.colCount())
                    .arg(g.rowCount())
                    .arg(g.fixedCols())
                    .arg(g.fixedRows());
    for (int c = 0; c < g.colCount() + margine; ++c)
        for (int r = 0; r < g.rowCount() + margine; ++r)
            if (!g.cell(c, r).isEmpty())
                s += QStringLiteral("%1,%2=%3\n").arg(c).arg(r).arg(g.cell(c, r));
    return s;
}

inline const char* const kMesi[12] = { "Gennaio", "Febbraio", "Marzo", "Aprile", "Maggio", "Giugno",
    "Luglio", "Agosto", "Settemb.", "Ottobre", "Novembre", "Dicembre" };

inline int giorniDi(int anno)
{
    return QDate::isLeapYear(anno) ? 366 : 365;
}

using Celle = QMap<QPair<int, int>, QString>; // (column, row) -> text

// The grid a reset leaves on a fresh window, written out cell by cell.
inline Celle layoutAzzerato(const Condizioni& c)
{
    Celle g;
    const int N = giorniDi(c.anno), S = c.T * c.P, H = c.L + S + 3;
    for (int d = 1; d <= N && c.L >= 1; ++d)
        g[{ d, 0 }] = dayDateText(c.anno, d);
    for (int n = 1; n <= c.L; ++n) {
        g[{ 0, n }] = QStringLiteral("Op%1").arg(n);
        g[{ 0, H + n }] = QStringLiteral("Op%1").arg(n);
        for (int col : { 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 })
            g[{ col, H + n }] = QStringLiteral("0");
        for (int k = 1; k <= c.T; ++k)
            g[{ 18 + k, H + n }] = QStringLiteral("0");
    }
    for (int e = 1; e <= S; ++e)
        g[{ 0, c.L + 1 + e }] = QStringLiteral("Turno%1").arg((e + c.P - 1) / c.P);
    g[{ 1, H }] = QStringLiteral("NoTurno");
    g[{ 2, H }] = QStringLiteral("TurnoPref");
    g[{ 3, H }] = QStringLiteral("GiorniLav");
    g[{ 4, H }] = QStringLiteral("Dom.Lavorate");
    for (int m = 1; m <= 12; ++m)
        g[{ m + 5, H }] = QLatin1String(kMesi[m - 1]);
    for (int k = 1; k <= c.T; ++k)
        g[{ 18 + k, H }] = QStringLiteral("Turno%1").arg(k);
    return g;
}

inline Celle celleDi(const GridStore& g)
{
    Celle celle;
    for (int c = 0; c < g.colCount() + 3; ++c)
        for (int r = 0; r < g.rowCount() + 3; ++r)
            if (!g.cell(c, r).isEmpty())
                celle[{ c, r }] = g.cell(c, r);
    return celle;
}

// Compares every cell of the grid, and a margin beyond it, with `atteso`.
inline QString confronta(const GridStore& g, const Celle& atteso)
{
    for (int c = 0; c < g.colCount() + 3; ++c)
        for (int r = 0; r < g.rowCount() + 3; ++r)
            if (g.cell(c, r) != atteso.value({ c, r }))
                return QStringLiteral("cell %1,%2 holds \"%3\", expected \"%4\"")
                    .arg(c)
                    .arg(r)
                    .arg(g.cell(c, r), atteso.value({ c, r }));
    return {};
}

// Runs the commands with the current directory in a folder of their own, as the dialogs
// start there.
class CartellaCorrente {
public:
    CartellaCorrente()
        : m_prima(QDir::currentPath())
    {
        QDir::setCurrent(m_dir.path());
    }
    ~CartellaCorrente() { QDir::setCurrent(m_prima); }
    QString file(const QString& nome) const { return m_dir.filePath(nome); }
    QStringList contenuto() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

private:
    QString m_prima;
    QTemporaryDir m_dir;
};

inline bool scriviFile(const QString& percorso, const QByteArray& byte)
{
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly) && f.write(byte) == byte.size();
}

// Both wait for work that a large file sends off the window's thread.
inline void salva(TForm1& f, const QString& nome)
{
    FileDialog::setNextFileName(nome);
    premi(f, "Button6");
    QTRY_VERIFY_WITH_TIMEOUT(!f.isWorkRunning(), 60000);
}

inline void carica(TForm1& f, const QString& nome)
{
    FileDialog::setNextFileName(nome);
    premi(f, "Button7");
    QTRY_VERIFY_WITH_TIMEOUT(!f.isWorkRunning(), 60000);
}
