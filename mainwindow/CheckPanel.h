#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "GridExport.h"
#include "GridStore.h"
#include "HandEntries.h"
#include "RotaCheck.h"

class GridModel;
class GridView;
class QLabel;
class QLineEdit;
class QListView;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QThread;
class QTimer;
class RotaCheckBridge;
struct BalanceComparisonRow;
struct RotaCodes;
class CheckItemsModel;
struct ConditionFields;

// A check of a whole grid made off the window's thread, on copies of the grid and its hand
// entries, which cost a few pointers: the window then only swaps it in.
struct PreparedCheck {
    GridStore grid;
    HandEntries hand;
    std::unique_ptr<RotaCheckBridge> bridge;
    // On any thread: reads `grid` and `hand` whole and checks them; with `codes`, the
    // worker cells of a grid fresh from writeResult are read from them.
    void run(const RotaCodes* codes = nullptr);
};

// The rota check beside the grid: counts by kind, the findings, the scorecard, and a red
// corner on every cell a finding is about. It follows the grid, the cell being typed and the
// conditions fields; changes that come in a burst (a paste, typing) are checked once, when
// the event loop is next free.
class CheckPanel : public QWidget {
    Q_OBJECT

public:
    using FieldsSource = std::function<ConditionFields()>;

    CheckPanel(GridModel* model, GridView* view, FieldsSource fields, QWidget* parent = nullptr);
    ~CheckPanel() override;

    // Every change of these widgets re-reads the conditions.
    void watchFields(const std::vector<QWidget*>& fields);

    // Checks at once whatever is pending, and answers the status line's sentence.
    QString checkNow();
    // A check for a grid about to be put in place, to run where that grid is made: its
    // `grid` and `hand` are filled there, then run(). Takes the conditions of now.
    std::shared_ptr<PreparedCheck> prepareCheck();
    // Right after the grid `check` read was put in place: shows its findings instead of
    // reading the grid again.
    void adoptCheck(const std::shared_ptr<PreparedCheck>& check);
    // Grids of more cells than this are read again off the window's thread after a command
    // that replaced them (undo, redo, load, "Azzera"); the panel says it is checking meanwhile.
    void setBackgroundCells(qint64 cells) { m_backgroundCells = cells; }
    // True from a check going aside until the panel shows findings again, also while the
    // grid was replaced once more and its own check waits for its turn.
    bool isChecking() const { return m_task != nullptr || m_saysChecking; }
    // The imbalance tolerance the spin boxes show; a change of it is announced.
    FairnessTolerance tolerance() const;
    void setTolerance(const FairnessTolerance& tolerance);
    // The before/after scorecard of "Equilibra", shown until hidden.
    void showBalanceComparison(const std::vector<BalanceComparisonRow>& rows);
    void hideBalanceComparison();
    bool isShowingBalanceComparison() const;
    // The findings and the scorecard for the workbook, current as of now.
    WorkbookSheet workbookSheet();

signals:
    void toleranceChanged();
    // A finding was opened: the grid should be in view, its cell is selected next.
    void gridWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    // `defer`: a whole grid to read again goes off the window's thread when it is large.
    void run(bool defer = true);
    void startBackground();
    void finishBackground();
    // Puts the bridge of `check` in the place of the panel's own.
    void swapIn(PreparedCheck& check);
    void showReport();
    void openItem(const QModelIndex& index);
    void watchEditor(QLineEdit* editor);

    GridModel* m_model;
    GridView* m_view;
    FieldsSource m_fields;
    std::unique_ptr<RotaCheckBridge> m_bridge;

    QLabel* m_summary;
    QLabel* m_counts;
    QListView* m_items;
    QTableWidget* m_scorecard;
    // Made by the first "Equilibra" that shows it, in the splitter below the scorecard.
    QTableWidget* m_balanceCard = nullptr;
    QSplitter* m_scorecardColumn;
    QSpinBox* m_toleranceDays;
    QSpinBox* m_tolerancePercent;
    CheckItemsModel* m_itemsModel;
    QTimer* m_timer;

    // The check running off the window's thread, and its thread.
    std::shared_ptr<PreparedCheck> m_task;
    QThread* m_thread = nullptr;
    // Threads of checks dropped before they ended, each deleted once it ends.
    std::vector<QPointer<QThread>> m_dropped;
    quint64 m_taskId = 0;
    bool m_saysChecking = false; // the summary reads "Controllo in corso…"
    qint64 m_backgroundCells = 200'000;
    // The findings shown are those of the grid and conditions of now.
    bool m_current = false;
    bool m_fieldsChanged = true;
    bool m_rebuild = true;
    std::vector<QPoint> m_cells; // edited since the last check
    // The cell being typed and the text typed so far.
    QPointer<QLineEdit> m_editor;
    const QObject* m_editorObject = nullptr;
    QPoint m_editorCell { -1, -1 };
};
