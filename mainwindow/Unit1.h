#pragma once

#include <QRect>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "GridExport.h"
#include "GridStore.h"
#include "GridView.h"
#include "RotaView.h"

class GridModel;
class QCheckBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TTurni;
struct RotaPrintOptions;
struct TCampiCondizioni;
struct TCondizioni;

// The program's only window: the conditions, the result grid and the commands that move
// data between them and the planner it owns.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // For the grid file and export commands.
    GridStore& gridStore() { return m_store; }
    const GridStore& gridStore() const { return m_store; }
    // Selected cells in grid coordinates (left, top, right, bottom, all inclusive); the
    // current cell alone when no range is selected.
    QRect selectionRect() const;
    // Lets `fill` rewrite the grid, size included, in one model reset. Afterwards a grid of
    // at least 2 x 2 has one fixed row and column again, and counts as changed: a load
    // calls markGridSaved() once it has filled the grid.
    void replaceGrid(const std::function<void(GridStore&)>& fill);
    // The grid now matches a file: leaving asks nothing until the next change.
    void markGridSaved() { m_modified = false; }
    bool gridModified() const { return m_modified; }

    // Hands the workbook of "To Excel!" to an application; the desktop's by default.
    void setWorkbookOpener(WorkbookOpener opener) { m_apriCartella = std::move(opener); }

    int32_t anno() const { return fAnno; }
    const TTurni& turni() const { return *Turni; }

    // Paints a cell of a Sunday column green, over the grid's own drawing of it.
    void StringGrid1DrawCell(
        QPainter* Canvas, int ACol, int ARow, const QRect& Rect, GridView::CellState State);

    // Which cells the user typed, for the marks of the printed pages; none by default.
    void setHandEntryTest(HandEntryTest test) { m_immissioniAMano = std::move(test); }

public slots:
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();
    void Button6Click();
    void Button7Click();
    void AnnoChange();
    // Outputs of the rota: print preview, PDF file, one calendar per worker (FormOutputs.cpp).
    void stampaClick();
    void esportaPdfClick();
    void esportaCalendariClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void creaControlli();
    void FormCreate();
    void FormDestroy();
    void scegliLingua();
    TCampiCondizioni campiCondizioni() const;
    // Reads and checks the conditions without applying them; a refusal is shown to the user
    // and leaves the planner, the grid and the fields as they were.
    bool InizializzaTurniConCampiEdit(TCondizioni& c);

    // Runs one command; an error escaping it ends the command and is shown in the error box.
    void eseguiComando(const std::function<void()>& comando);
    void mostraErrore(const QString& messaggio);
    // The status line speaks of the last command.
    void mostraStato(const QString& testo, const QString& suggerimento = QString());
    int px(int pixels) const;
    bool colonnaDomenica(int col);
    // Adds the output commands to the command row and their settings to the conditions.
    void creaControlliUscite(QHBoxLayout* comandi, QGridLayout* campi);
    // Reads the rota and the output settings for an output; a refusal is shown to the user.
    bool preparaUscita(RotaView& rota, RotaPrintOptions& opzioni);

    QFrame* Panel1;
    QPushButton* Button2;
    QFrame* Panel2;
    QLabel* StatusLine;
    QPushButton* Button3;
    QTabWidget* PageControl1;
    QWidget* Condizioni;
    QWidget* TabSheet2;
    GridView* StringGrid1;
    QLineEdit* LavPerTurno;
    QLineEdit* RipTurno;
    QLineEdit* NumTurni;
    QLineEdit* TipoScacchiera;
    QLineEdit* Anno;
    QLabel* AnnoAvviso;
    QPushButton* Button1;
    QLineEdit* NumLavoratori;
    QPushButton* Button4;
    QPushButton* Button5;
    QPushButton* Button6;
    QPushButton* Button7;
    QLineEdit* MaxGiorniConsecutivi;
    QCheckBox* NoLavDomenica;
    QDateEdit* DataDa;
    QLabel* Label1;
    QLabel* Label2;
    QDateEdit* DataA;
    QPushButton* m_stampa;
    QPushButton* m_esportaPdf;
    QPushButton* m_esportaCalendari;
    QLineEdit* m_orariTurni;
    QCheckBox* m_paginePerLavoratore;
    HandEntryTest m_immissioniAMano;

    std::unique_ptr<TTurni> Turni;
    int32_t fAnno = 0;

    GridStore m_store;
    GridModel* m_model;
    bool m_modified = false;
    WorkbookOpener m_apriCartella = openWithDesktop;

    // Sunday columns of the year they were worked out for.
    struct Domeniche {
        int32_t anno = 0;
        std::vector<bool> colonne;
    } m_domeniche;
};
