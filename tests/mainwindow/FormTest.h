#pragma once

// Helpers shared by the window tests: widgets are found by objectName, as the user's
// controls keep their member names.

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "GridStore.h"
#include "GridView.h"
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

inline QString testoData(int anno, int giorno)
{
    return QLocale().toString(QDate(anno, 1, 1).addDays(giorno - 1), QLocale::ShortFormat);
}

inline bool eNumero(const QString& testo, int& valore)
{
    bool ok = false;
    valore = testo.toInt(&ok);
    return ok && !testo.startsWith(QLatin1Char('+')) && !testo.contains(QLatin1Char(' '));
}
