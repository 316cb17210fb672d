#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Conditions.h"
#include "GridExport.h"
#include "GridView.h"
#include "RotaDocument.h"
#include "RotaView.h"
#include "WorkRunner.h"

struct PreparedNames;
class AbsenceList;
class CheckPanel;
class QCheckBox;
class QDateEdit;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class TTurni;
struct AbsenceRequest;
struct ComputeJob;
struct LoadResult;
struct RotaPrintOptions;

// The program's only window: the conditions, the result grid and the commands. What the
// user edits lives in the document below it; each handler reads the fields, asks a job,
// runs it, hands the result to the document and says so.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    RotaDocument& document() { return *m_document; }
    const RotaDocument& document() const { return *m_document; }
    const GridStore& gridStore() const { return m_document->store(); }
    // Selected cells in grid coordinates (left, top, right, bottom, all inclusive); the
    // current cell alone when no range is selected.
    QRect selectionRect() const;
    // Opens a plan or grid file as "Load" does, without asking for a name.
    void openFile(const QString& path);
    // Saves to the current file, asking for a name the first time.
    void saveFile();
    // Computations expected to take longer than this much work (places x workers) run off
    // the window's thread, with a progress bar and "Interrompi". For tests.
    void setComputationThreshold(int64_t work) { m_runner->thresholds().computation = work; }
    // Likewise loads of files larger than `size` bytes, and saves and exports of grids of
    // more than `size` cells. For tests.
    void setFileThreshold(int64_t size)
    {
        m_runner->thresholds().fileBytes = m_runner->thresholds().cells = size;
    }
    // A computation, load, save or export is running off the window's thread.
    bool isWorkRunning() const { return m_runner->isRunning(); }
    // Renames worker n (1-based): the name shows wherever the worker's number did.
    void renameWorker(int n, const QString& name);

    // Hands the workbook of "To Excel!" to an application; the desktop's by default.
    void setWorkbookOpener(WorkbookOpener opener) { m_workbookOpener = std::move(opener); }

    int32_t year() const { return fAnno; }
    const TTurni& turni() const { return *Turni; }

    // Paints a cell of a Sunday column green, over the grid's own drawing of it.
    void StringGrid1DrawCell(
        QPainter* Canvas, int ACol, int ARow, const QRect& Rect, GridView::CellState State);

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
    void recomputeClick();
    // "Equilibra": the fairness pass over the rota on screen, one step (FormBalance.cpp).
    void balanceClick();
    void pasteClipboard();
    void clearSelection();
    // Absences and re-planning (FormAbsences.cpp). Writes `text` into every selected cell
    // as one step named `step`.
    void fillSelection(const QString& text, const QString& step);
    // "Assenza…": the dialog, filled from a selection in one worker row.
    void absenceClick();
    // "Ripianifica dal…": the dialog proposing the current cell's day.
    void replanClick();
    // Re-plans from `date` as "Ripianifica dal…" does once its dialog is confirmed.
    void replanFrom(const QDate& date);
    // Outputs of the rota: print preview, PDF file, one calendar per worker (FormOutputs.cpp).
    void printClick();
    void exportPdfClick();
    void exportCalendarsClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // FormControls.cpp: the widgets and their places.
    void createControls();
    void createOutputControls(QHBoxLayout* commands, QGridLayout* fields);
    void createHolidayControls(QGridLayout* fields);
    void createBalanceControls(QHBoxLayout* commands, QGridLayout* fields);
    // After "Calcola!", runs "Equilibra" when its option is on.
    void balanceAfterCompute();
    void drawBalancedMark(QPainter* canvas, int col, int row, const QRect& rect) const;
    void connectControls();
    void FormCreate();
    void FormDestroy();
    void chooseLanguage();
    int px(int pixels) const;

    ConditionFields conditionFields() const;
    void setConditionFields(const ConditionFields& c);
    // Reads and checks the conditions; a refusal is shown to the user and leaves the planner,
    // the grid and the fields as they were.
    bool checkFields(Conditions& c);
    // Copies checked conditions into the planner's properties and the year into fAnno. A
    // computation does so on its own copy of the planner, which replaces Turni only once it
    // has succeeded.
    void InizializzaTurniConCampiEdit(const Conditions& c);
    void compute(bool handOnly);
    void runComputeJob(std::shared_ptr<ComputeJob> job);
    // The status line, and for a re-plan the marks of the cells it changed.
    void showComputed(const ComputeJob& job);
    void createAbsenceControls(QHBoxLayout* commands);
    void createAbsenceList();
    void writeAbsence(const AbsenceRequest& request);
    // Ctrl+Enter in the grid fills the selection with the text being typed.
    bool fillFromKey(const QKeyEvent* key, const QWidget* widget);
    // Hands `work` to the runner once names still being typed have become their own step.
    bool runWork(WorkRunner::Work work);
    void showBackgroundWork(bool running, const QString& busy, const QString& stopTip);
    void undoOrRedo(bool redo);
    void updateTitle();
    // Names typed into the list become one step once the user pauses.
    void applyNames();
    void showNames(const QString& text);
    void renameFromRow(int gridRow);
    // Saves the plan, or the grid alone for a name ending in ".txt", after saying what a
    // text file would lose; writeTo writes without asking.
    void saveTo(const QString& path);
    void writeTo(const QString& path, bool asText);
    // Asks for a name, starting from `start`, and saves there.
    void saveAs(const QString& start);
    // "Anna 03/01/26; Op2 04/01/26": cells as the user finds them in the grid.
    QString cellNames(const std::vector<std::pair<int, int>>& cells, qint64 count) const;
    void placeLoaded(
        LoadResult& loaded, std::shared_ptr<PreparedNames> names, const QString& path);
    // Sets the team fields from a loaded grid's layout; answers what the status line says.
    QString takeTeamFromLayout(const GridStore& grid);

    // Runs one command; an error escaping it ends the command and is shown in the error box.
    void runCommand(const std::function<void()>& command);
    void showError(const QString& message);
    void showError(std::exception_ptr error);
    // The status line speaks of the last command.
    void showStatus(const QString& text, const QString& tip = QString());
    bool isSundayColumn(int col);
    // Reads the rota and the output settings for an output; a refusal is shown to the user.
    bool prepareOutput(RotaView& rota, RotaPrintOptions& options);

    QFrame* Panel1;
    QPushButton* Button2;
    QFrame* Panel2;
    QLabel* statusLabel;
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
    QLabel* yearWarningLabel;
    QPlainTextEdit* workerNamesEdit;
    QPushButton* recomputeButton;
    QPushButton* balanceButton;
    QCheckBox* balanceAfterComputeCheck;
    QProgressBar* progressBar;
    QPushButton* stopButton;
    QPushButton* undoButton;
    QPushButton* redoButton;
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
    CheckPanel* checkPanel;
    QPushButton* printButton;
    QPushButton* exportPdfButton;
    QPushButton* exportCalendarsButton;
    QLineEdit* shiftTimesEdit;
    QCheckBox* workerPagesCheckBox;
    QLineEdit* localHolidaysEdit;
    QCheckBox* holidaysAsSundaysCheck;
    QPushButton* absenceButton;
    QPushButton* replanButton;
    QWidget* absencesTab;
    AbsenceList* absenceList = nullptr;

    std::unique_ptr<TTurni> Turni;
    int32_t fAnno = 0;

    // The window's last child, so that it outlives every widget showing it.
    RotaDocument* m_document;
    // A member, so it dies before the document, a child: it stops and waits for any work
    // that reads the document.
    std::unique_ptr<WorkRunner> m_runner;
    QTimer* m_namesTimer;
    // The names list as the editor last showed the document's: typing that differs from it
    // is a new step.
    QString m_shownNames;
    bool m_showingNames = false;
    // The name list of a grid about to be put in place, made into the editor's document
    // along with the grid.
    std::shared_ptr<PreparedNames> m_preparedNames;
    // The last long list the editor gave way to another, kept whole.
    std::shared_ptr<PreparedNames> m_namesKept;
    QPointer<QWidget> m_focusBefore;
    // When background work last ended: an Esc meant for it that comes just after must not
    // close the window.
    QElapsedTimer m_workEnded;
    // Cells the last "Equilibra" changed, marked until the grid changes again: the undo
    // index of its step tells.
    QSet<quint64> m_balancedCells;
    int m_balancedStep = -1;
    // Closing waits for a save running in the background.
    bool m_closeAfterWork = false;
    // The text file the user chose to keep saving as text, once asked.
    QString m_textKeptFor;
    WorkbookOpener m_workbookOpener = openWithDesktop;

    // Sunday columns of the year they were worked out for.
    struct SundayCache {
        int32_t year = 0;
        std::vector<bool> columns;
    } m_sundays;
};
