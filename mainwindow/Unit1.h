#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Conditions.h"
#include "GridExport.h"
#include "GridModel.h"
#include "GridStore.h"
#include "GridView.h"
#include "RotaView.h"

class CheckPanel;
class QPlainTextEdit;
class QTimer;
class QUndoStack;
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
struct PlanFile;
struct RotaPrintOptions;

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
    // Lets `fill` rewrite the grid, size included, in one model reset that is one step to
    // undo. Afterwards a grid of at least 2 x 2 has one fixed row and column again.
    void replaceGrid(const std::function<void(GridStore&)>& fill);
    // The plan now matches a file: leaving asks nothing until the next change.
    void markGridSaved();
    // Changed since the last save or load: the grid (as far as undo goes back) or the
    // conditions as typed.
    bool gridModified() const;

    const HandEntries& manualCells() const;
    QUndoStack* undoStack() const { return m_annulla; }
    // The file the plan was last saved to or loaded from; empty for a new plan.
    QString currentFile() const { return m_percorso; }
    // Opens a plan or grid file as "Load" does, without asking for a name.
    void apriFile(const QString& percorso);
    // Saves to the current file, asking for a name the first time.
    void salvaFile();
    // Computations expected to take longer than this much work (places x workers) run off
    // the window's thread, with a progress bar and "Annulla". For tests.
    void setSogliaSottofondo(int64_t lavoro) { m_sogliaSottofondo = lavoro; }
    // Likewise loads of files larger than `dimensione` bytes, and saves and exports of grids
    // of more than `dimensione` cells. For tests.
    void setSogliaFile(int64_t dimensione) { m_sogliaByte = m_sogliaCelle = dimensione; }
    // A computation, load, save or export is running off the window's thread.
    bool lavoroInCorso() const { return m_lavoro != nullptr; }
    // Renames worker n (1-based): the name shows wherever the worker's number did.
    void rinominaLavoratore(int n, const QString& nome);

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
    // "Ricalcola": plans again keeping only the hand entries.
    void ButtonRicalcolaClick();
    void copiaSelezione();
    void incolla();
    void cancellaSelezione();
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
    ConditionFields campiCondizioni() const;
    // Reads and checks the conditions without applying them; a refusal is shown to the user
    // and leaves the planner, the grid and the fields as they were.
    bool InizializzaTurniConCampiEdit(Conditions& c);
    void calcolaTurni(bool soloManuali);
    // Runs `lavoro`, then `concludi` on the window's thread. With `aParte`, `lavoro` runs
    // off the window's thread, while the window shows `inCorso` and a progress bar and
    // refuses every command but "Annulla", whose tooltip is `annulla`; `lavoro` may read the
    // grid, which nothing changes meanwhile, but not touch the window. `concludi` learns
    // whether the work was stopped; an error escaping `lavoro` of a work not stopped is shown
    // as any command's error.
    void eseguiLavoro(bool aParte, const QString& inCorso, const QString& annulla,
        std::function<void(const std::atomic<bool>& interrotto)> lavoro,
        std::function<void(bool interrotto)> concludi);
    // Whether work over the whole grid, at `costo` times a workbook's cost per cell, is long
    // enough to go off the window's thread.
    bool grigliaGrande(int64_t costo = 1) const;
    void interrompiLavoro(bool attendi = false);
    void mostraLavoroInCorso(
        bool inCorso, const QString& inCorsoTesto = QString(), const QString& annulla = QString());

    // What a whole-grid step keeps to undo and redo it.
    struct StatoGriglia {
        GridStore store;
        HandEntries manuali;
        QString nomi;
    };
    StatoGriglia statoGriglia() const;
    void ripristinaGriglia(const StatoGriglia& stato);
    // A grid made ready off the window's thread together with the two states undo moves
    // between, which are whole copies of the grid too: the window only puts it in place.
    struct GrigliaPronta {
        GridStore griglia;
        HandEntries manuali;
        QString nomi; // the name list that goes with it
        std::shared_ptr<const StatoGriglia> prima;
        std::shared_ptr<StatoGriglia> dopo;
    };
    // The states before (the grid as it stands, with `nomiPrima`) and after; safe off the
    // window's thread, and stoppable there.
    void preparaStati(GrigliaPronta& pronta, const QString& nomiPrima) const;
    // Puts a ready grid, and its name list, in place as one step that can be undone.
    void posaGriglia(const QString& testo, GrigliaPronta& pronta);
    // Undoes or redoes one step, and says which in the status line.
    void annullaORipeti(bool ripeti);
    // Runs `fill` as one step that can be undone, named `testo` in the undo history. Work
    // that prepared the grid off the window's thread may hand in the states before and after
    // the step, which are copies of the whole grid, made there too.
    void cambiaGriglia(const QString& testo,
        const std::function<void(GridStore&, HandEntries&)>& fill,
        std::shared_ptr<const StatoGriglia> prima = nullptr,
        std::shared_ptr<const StatoGriglia> dopo = nullptr);
    // Writes `celle` as one step that can be undone; `nomiDopo`, when given, is the name
    // list that goes with them.
    void scriviCelle(
        const QString& testo, std::vector<CellWrite> celle, const QString* nomiDopo = nullptr);
    void modificaCella(int col, int row, const QString& testo);
    // After the grid changed: which rows are worker rows, and the title's modified mark.
    void grigliaCambiata();
    void aggiornaTitolo();
    void applicaNomi();
    void rinominaDallaRiga(int rigaGriglia);
    // Saves the plan, or the grid alone for a name ending in ".txt", after saying what a
    // text file would lose; scriviSu writes without asking.
    void salvaSu(const QString& percorso);
    void scriviSu(const QString& percorso, bool testo);
    struct Caricamento;
    void caricaPiano(Caricamento& letto, const QString& percorso);
    void caricaTesto(Caricamento& letto, const QString& percorso);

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
    QPlainTextEdit* NomiLavoratori;
    QPushButton* ButtonRicalcola;
    class QProgressBar* Avanzamento;
    QPushButton* ButtonInterrompi;
    QPushButton* ButtonAnnulla;
    QPushButton* ButtonRipeti;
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
    CheckPanel* m_checkPanel;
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
    QUndoStack* m_annulla;
    QString m_percorso;
    ConditionFields m_condizioniSalvate;
    // Worker rows 1..m_righeLavoratori of the grid as it stands; their typed cells are hand
    // entries.
    int32_t m_righeLavoratori = 0;
    // The name list as last written into the grid.
    QString m_nomiApplicati;
    QTimer* m_timerNomi;
    bool m_ripristino = false;
    // The work running off the window's thread, if any.
    struct LavoroInCorso;
    std::shared_ptr<LavoroInCorso> m_lavoro;
    QPointer<QWidget> m_fuocoPrima;
    int64_t m_sogliaSottofondo = 300'000'000;
    // A grid file of 2 MB loads in about 60 ms, a grid of 200,000 cells becomes a workbook in
    // about 80 ms (optimised build); saves and copies cost less per cell, pages and calendars
    // more, and these go aside sooner.
    int64_t m_sogliaByte = 2'000'000;
    int64_t m_sogliaCelle = 200'000;
    WorkbookOpener m_apriCartella = openWithDesktop;

    // Sunday columns of the year they were worked out for.
    struct Domeniche {
        int32_t anno = 0;
        std::vector<bool> colonne;
    } m_domeniche;
};
