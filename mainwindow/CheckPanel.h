#pragma once

#include <QPoint>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "GridExport.h"

class GridModel;
class GridView;
class QLabel;
class QLineEdit;
class QListView;
class QSpinBox;
class QTableWidget;
class QTimer;
class RotaCheckBridge;
class CheckItemsModel;
struct ConditionFields;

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
    // The findings and the scorecard for the workbook, current as of now.
    WorkbookSheet workbookSheet();

signals:
    // A finding was opened: the grid should be in view, its cell is selected next.
    void gridWanted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void schedule();
    void run();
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
    QSpinBox* m_toleranceDays;
    QSpinBox* m_tolerancePercent;
    CheckItemsModel* m_itemsModel;
    QTimer* m_timer;

    bool m_fieldsChanged = true;
    bool m_rebuild = true;
    std::vector<QPoint> m_cells; // edited since the last check
    // The cell being typed and the text typed so far.
    QPointer<QLineEdit> m_editor;
    const QObject* m_editorObject = nullptr;
    QPoint m_editorCell { -1, -1 };
};
