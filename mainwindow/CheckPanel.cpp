#include "CheckPanel.h"

#include <QAbstractListModel>
#include <QCheckBox>
#include <QChildEvent>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "BalanceJob.h"
#include "Conditions.h"
#include "GridModel.h"
#include "GridView.h"
#include "RotaCheckBridge.h"
#include "TextColour.h"

namespace {

// Beyond this many edited cells in one burst, reading the whole grid again is cheaper.
constexpr std::size_t kMostCellsOneByOne = 4096;

const QColor kProblemColour(170, 0, 0);
const QColor kWarningColour(150, 90, 0);

// The summary in bold, and in `colour` when one is given, as the style sheets "font-weight:
// bold" and "color" would show it: a style sheet would load Qt's style sheet machinery at
// every start. Only the weight and the text colours are set; the rest follows the window.
void showSummaryIn(QLabel* summary, const QColor& colour = QColor())
{
    QFont bold;
    bold.setBold(true);
    summary->setFont(bold);
    summary->setPalette(colour.isValid() ? textColourPalette(colour) : QPalette());
}

// Problems first, then warnings, as the checker orders its kinds.
constexpr CheckKind kKinds[] = { CheckKind::Understaffed, CheckKind::Overstaffed,
    CheckKind::ExcludedShift, CheckKind::NoRestAfterLastShift, CheckKind::TooManyDays,
    CheckKind::SundayWork, CheckKind::NotAShift, CheckKind::ShortRest,
    CheckKind::PlacesAboveWorkers, CheckKind::CapacityBelowPlaces, CheckKind::ShiftExcludedForAll,
    CheckKind::UnusableConditions, CheckKind::Imbalance };
static_assert(std::size(kKinds) == kCheckKinds);

// A table to read, not to edit: every column as wide as its contents, the last one filling
// what is left.
QTableWidget* readOnlyTable(QWidget* parent, const QStringList& headers)
{
    auto* t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setFocusPolicy(Qt::NoFocus);
    t->setWordWrap(false);
    t->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 4);
    return t;
}

} // namespace

// The findings as a list: texts are made when a row is shown, so a rota with a finding in
// every cell costs nothing until it is scrolled through.
class CheckItemsModel : public QAbstractListModel {
public:
    CheckItemsModel(const RotaCheckBridge& bridge, QObject* parent)
        : QAbstractListModel(parent)
        , m_bridge(bridge)
    {
    }

    // While the grid is checked off the window's thread there is no finding to list.
    void clear()
    {
        beginResetModel();
        m_rows = 0;
        endResetModel();
    }

    void refresh()
    {
        beginResetModel();
        m_rows = m_bridge.checked() ? static_cast<int>(m_bridge.report().items.size()) : 0;
        endResetModel();
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_rows;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_rows)
            return {};
        const CheckItem& item = m_bridge.report().items[static_cast<std::size_t>(index.row())];
        const bool problem = item.severity == Severity::Problem;
        switch (role) {
        case Qt::DisplayRole:
            return (problem ? QStringLiteral("Problema: ") : QStringLiteral("Avviso: "))
                + QString::fromStdString(item.text);
        case Qt::ForegroundRole:
            return problem ? kProblemColour : kWarningColour;
        case Qt::ToolTipRole:
            // The whole sentence, which a narrow list cuts short.
            return QString::fromStdString(item.text) + QLatin1Char('\n')
                + (m_bridge.cellOf(static_cast<std::size_t>(index.row())).x() >= 0
                        ? QStringLiteral("Doppio clic o Invio: mostra la cella nella tabella.")
                        : QStringLiteral("Riguarda le condizioni, non una cella della tabella."));
        default:
            return {};
        }
    }

private:
    const RotaCheckBridge& m_bridge;
    int m_rows = 0;
};

CheckPanel::CheckPanel(GridModel* model, GridView* view, FieldsSource fields, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_view(view)
    , m_fields(std::move(fields))
    , m_bridge(std::make_unique<RotaCheckBridge>(model->store()))
{
    m_bridge->setHandEntries(&model->manualCells());
    setToolTip(QStringLiteral("Controllo della rota: segue ogni modifica della tabella e delle "
                              "condizioni."));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("m_summary"));
    m_summary->setWordWrap(true);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setToolTip(QStringLiteral("Quanti problemi e avvisi ha la rota della tabella."));

    // One line of counts rather than a table: the findings and the scorecard need the width.
    m_counts = new QLabel(this);
    m_counts->setObjectName(QStringLiteral("m_counts"));
    m_counts->setWordWrap(true);
    m_counts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_counts->setToolTip(QStringLiteral("Quanti problemi e avvisi di ogni tipo."));

    m_itemsModel = new CheckItemsModel(*m_bridge, this);
    m_items = new QListView(this);
    m_items->setObjectName(QStringLiteral("m_items"));
    m_items->setModel(m_itemsModel);
    m_items->setUniformItemSizes(true);
    m_items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_items->setToolTip(QStringLiteral("Problemi e avvisi giorno per giorno: doppio clic per "
                                       "mostrare la cella nella tabella."));
    connect(m_items, &QListView::activated, this, &CheckPanel::openItem);
    // Focus given to the panel goes to the list, its main control.
    setFocusProxy(m_items);

    m_scorecard = readOnlyTable(this, { QStringLiteral("Punteggio"), QStringLiteral("Valore") });
    m_scorecard->setObjectName(QStringLiteral("m_scorecard"));
    m_scorecard->setToolTip(QStringLiteral("Come la rota copre i posti e distribuisce il lavoro "
                                           "fra i lavoratori."));

    // The imbalance tolerance: the larger of a number of days and a share of the mean.
    const FairnessTolerance tolerance = m_bridge->tolerance();
    m_toleranceDays = new QSpinBox(this);
    m_toleranceDays->setObjectName(QStringLiteral("toleranceDays"));
    m_toleranceDays->setRange(0, kMaxTolerance.days);
    m_toleranceDays->setValue(tolerance.days);
    m_toleranceDays->setToolTip(QStringLiteral("Giorni di scarto dalla giusta quota tollerati "
                                               "prima di segnalare uno squilibrio."));
    m_tolerancePercent = new QSpinBox(this);
    m_tolerancePercent->setObjectName(QStringLiteral("tolerancePercent"));
    m_tolerancePercent->setRange(0, kMaxTolerance.percent);
    m_tolerancePercent->setValue(tolerance.percent);
    m_tolerancePercent->setSuffix(QStringLiteral(" %"));
    m_tolerancePercent->setToolTip(QStringLiteral("Scarto tollerato in percentuale della media, "
                                                  "se supera i giorni."));
    auto onTolerance = [this] {
        m_bridge->setTolerance({ m_toleranceDays->value(), m_tolerancePercent->value() });
        schedule();
        emit toleranceChanged();
    };
    connect(m_toleranceDays, &QSpinBox::valueChanged, this, onTolerance);
    connect(m_tolerancePercent, &QSpinBox::valueChanged, this, onTolerance);
    auto* toleranceRow = new QHBoxLayout;
    toleranceRow->setSpacing(4);
    toleranceRow->addWidget(new QLabel(QStringLiteral("Tolleranza squilibrio:"), this));
    toleranceRow->addWidget(m_toleranceDays);
    toleranceRow->addWidget(new QLabel(QStringLiteral("giorni o"), this));
    toleranceRow->addWidget(m_tolerancePercent);
    toleranceRow->addWidget(new QLabel(QStringLiteral("della media, il maggiore"), this));
    toleranceRow->addStretch(1);

    // What "Equilibra" changed goes under the scorecard: see showBalanceComparison.
    m_scorecardColumn = new QSplitter(Qt::Vertical, this);
    m_scorecardColumn->addWidget(m_scorecard);
    auto* columns = new QSplitter(Qt::Horizontal, this);
    columns->addWidget(m_items);
    columns->addWidget(m_scorecardColumn);
    columns->setStretchFactor(0, 3);
    columns->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(m_summary);
    layout->addWidget(m_counts);
    layout->addLayout(toleranceRow);
    layout->addWidget(columns, 1);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, [this] { run(); });

    auto rebuild = [this] {
        m_rebuild = true;
        schedule();
    };
    connect(model, &QAbstractItemModel::modelReset, this, rebuild);
    connect(model, &QAbstractItemModel::layoutChanged, this, rebuild);
    connect(model, &QAbstractItemModel::rowsInserted, this, rebuild);
    connect(model, &QAbstractItemModel::rowsRemoved, this, rebuild);
    connect(model, &QAbstractItemModel::columnsInserted, this, rebuild);
    connect(model, &QAbstractItemModel::columnsRemoved, this, rebuild);
    connect(model, &QAbstractItemModel::headerDataChanged, this, rebuild);
    connect(model, &QAbstractItemModel::dataChanged, this,
        [this](const QModelIndex& from, const QModelIndex& to, const QList<int>& roles) {
            // The frames of the cells a re-plan changed: nothing the check reads.
            if (roles == QList<int> { GridModel::ManualRole })
                return;
            const qint64 area
                = qint64(to.row() - from.row() + 1) * (to.column() - from.column() + 1);
            if (m_rebuild || area <= 0 || m_cells.size() + std::size_t(area) > kMostCellsOneByOne) {
                m_rebuild = true;
            } else {
                for (int r = from.row(); r <= to.row(); ++r)
                    for (int c = from.column(); c <= to.column(); ++c)
                        m_cells.emplace_back(m_model->gridColumn(c), m_model->gridRow(r));
            }
            schedule();
        });

    m_view->setMarkLookup(
        [this](int col, int row) { return !m_task && m_bridge->marked(col, row); });
    m_view->viewport()->installEventFilter(this);
    schedule();
}

void PreparedCheck::run(const RotaCodes* codes)
{
    bridge->setHandEntries(&hand);
    bridge->rebuild(codes);
    bridge->check();
}

CheckPanel::~CheckPanel()
{
    // The checks read nothing of the window's, but their threads must end before the panel.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    for (const QPointer<QThread>& dropped : m_dropped)
        if (dropped) {
            dropped->wait();
            delete dropped;
        }
}

void CheckPanel::watchFields(const std::vector<QWidget*>& fields)
{
    auto changed = [this] {
        m_fieldsChanged = true;
        schedule();
    };
    for (QWidget* w : fields) {
        if (auto* line = qobject_cast<QLineEdit*>(w))
            connect(line, &QLineEdit::textChanged, this, changed);
        else if (auto* box = qobject_cast<QCheckBox*>(w))
            connect(box, &QCheckBox::toggled, this, changed);
        else if (auto* date = qobject_cast<QDateEdit*>(w))
            connect(date, &QDateEdit::dateChanged, this, changed);
    }
}

void CheckPanel::schedule()
{
    m_current = false;
    if (!m_timer->isActive())
        m_timer->start();
}

QString CheckPanel::checkNow()
{
    if (m_task) {
        m_thread->wait();
        finishBackground();
    }
    if (m_timer->isActive())
        run(false);
    return m_bridge->statusSentence();
}

std::shared_ptr<PreparedCheck> CheckPanel::prepareCheck()
{
    if (m_fieldsChanged) {
        m_fieldsChanged = false;
        m_bridge->setConditions(m_fields());
    }
    auto check = std::make_shared<PreparedCheck>();
    check->bridge = m_bridge->withSettingsFor(check->grid);
    check->bridge->takeSpareRowsOf(*m_bridge);
    return check;
}

void CheckPanel::adoptCheck(const std::shared_ptr<PreparedCheck>& check)
{
    // Whatever changed before the grid went in place concerned the grid it replaced.
    m_rebuild = false;
    m_cells.clear();
    if (m_task) {
        // A check of an older grid, begun by a command just before: it ends on its own, with
        // the data it holds, and is not waited for, as that would hold the window up for as
        // long as the check still had to go.
        m_task.reset();
        QThread* dropped = std::exchange(m_thread, nullptr);
        connect(dropped, &QThread::finished, dropped, &QObject::deleteLater);
        if (dropped->isFinished())
            dropped->deleteLater();
        std::erase_if(m_dropped, [](const QPointer<QThread>& t) { return t.isNull(); });
        m_dropped.emplace_back(dropped);
    }
    swapIn(*check);
    if (m_current)
        showReport();
    else
        schedule();
}

void CheckPanel::swapIn(PreparedCheck& check)
{
    const FairnessTolerance tolerance = m_bridge->tolerance();
    const FairnessTolerance taken = check.bridge->tolerance();
    // The rows of the grid replaced serve the next check.
    check.bridge->recycleRowsOf(*m_bridge);
    *m_bridge = std::move(*check.bridge);
    m_bridge->rebind(m_model->store());
    m_bridge->setHandEntries(&m_model->manualCells());
    m_bridge->setTolerance(tolerance);
    m_current = tolerance.days == taken.days && tolerance.percent == taken.percent
        && !m_fieldsChanged && !m_rebuild && m_cells.empty()
        && !(m_editor && m_editorCell.x() >= 0);
}

void CheckPanel::startBackground()
{
    m_rebuild = false;
    m_cells.clear(); // the whole grid is read again
    auto task = prepareCheck();
    task->grid = m_model->store();
    task->hand = m_model->manualCells();
    m_task = task;
    m_thread = QThread::create([task] { task->run(); });
    // A thread ended and deleted by checkNow() may still have its signal on the way.
    connect(m_thread, &QThread::finished, this, [this, id = ++m_taskId] {
        if (m_task && id == m_taskId)
            finishBackground();
    });
    m_thread->start();

    m_summary->setText(QStringLiteral("Controllo in corso…"));
    m_saysChecking = true;
    showSummaryIn(m_summary);
    m_counts->hide();
    m_itemsModel->clear();
    m_view->viewport()->update();
}

void CheckPanel::finishBackground()
{
    if (!m_task)
        return;
    std::shared_ptr<PreparedCheck> task = std::move(m_task);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    if (m_rebuild) {
        // The grid was replaced again meanwhile: this check is of no grid on screen.
        schedule();
        return;
    }
    swapIn(*task);
    if (m_current)
        showReport();
    else
        schedule();
}

FairnessTolerance CheckPanel::tolerance() const
{
    return { m_toleranceDays->value(), m_tolerancePercent->value() };
}

void CheckPanel::setTolerance(const FairnessTolerance& tolerance)
{
    m_toleranceDays->setValue(tolerance.days);
    m_tolerancePercent->setValue(tolerance.percent);
}

void CheckPanel::showBalanceComparison(const std::vector<BalanceComparisonRow>& rows)
{
    if (!m_balanceCard) {
        // Hidden as it joins the splitter, as it was before any "Equilibra" when it was
        // made at start; the splitter then makes room for it when it is shown below.
        m_balanceCard = readOnlyTable(this, { QStringLiteral("Equilibra"),
            QStringLiteral("Prima"), QStringLiteral("Dopo"), QStringLiteral("Migliore possibile") });
        m_balanceCard->setObjectName(QStringLiteral("balanceCard"));
        m_balanceCard->setToolTip(QStringLiteral("La rota prima e dopo l'ultimo «Equilibra»; "
                                                 "resta fino alla modifica seguente."));
        m_balanceCard->hide();
        m_scorecardColumn->addWidget(m_balanceCard);
    }
    m_balanceCard->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        const BalanceComparisonRow& r = rows[std::size_t(i)];
        const QString texts[] = { r.measure, r.before, r.after, r.best };
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(texts[c]);
            item->setToolTip(r.tip);
            if (c > 0)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // A figure still above its best possible value stands out.
            if (c == 2 && !r.best.isEmpty() && r.after.toLongLong() > r.best.toLongLong())
                item->setForeground(QColor(180, 40, 0));
            m_balanceCard->setItem(i, c, item);
        }
    }
    m_balanceCard->show();
}

void CheckPanel::hideBalanceComparison()
{
    if (!m_balanceCard)
        return;
    m_balanceCard->hide();
    m_balanceCard->setRowCount(0);
}

bool CheckPanel::isShowingBalanceComparison() const
{
    return m_balanceCard && m_balanceCard->rowCount() > 0;
}

WorkbookSheet CheckPanel::workbookSheet()
{
    checkNow();
    return m_bridge->sheet();
}

void CheckPanel::run(bool defer)
{
    m_timer->stop();
    if (m_task)
        return; // it looks at what changed meanwhile when it ends
    if (m_current)
        return; // shown when it became current
    if (m_rebuild && defer && m_model->store().cellCount() > m_backgroundCells) {
        startBackground();
        return;
    }
    if (m_fieldsChanged) {
        m_fieldsChanged = false;
        m_bridge->setConditions(m_fields());
    }
    for (const QPoint& cell : m_cells) {
        if (m_rebuild)
            break;
        m_rebuild = !m_bridge->cellChanged(cell.x(), cell.y());
    }
    m_cells.clear();
    if (m_rebuild) {
        m_rebuild = false;
        m_bridge->rebuild();
    }
    // A rebuild reads the grid, which does not hold the text being typed yet.
    if (m_editor && m_editorCell.x() >= 0)
        m_bridge->previewCell(m_editorCell.x(), m_editorCell.y(), m_editor->text());
    m_bridge->check();
    m_current = true;
    showReport();
}

void CheckPanel::showReport()
{
    m_saysChecking = false;
    const bool checked = m_bridge->checked();
    const CheckReport& report = m_bridge->report();
    QString summary = m_bridge->headline();
    if (!m_bridge->note().isEmpty())
        summary += (summary.isEmpty() ? QString() : QStringLiteral("\n")) + m_bridge->note();
    m_summary->setText(summary);
    const QColor colour = !checked || report.problems > 0 ? kProblemColour
        : report.warnings > 0 || m_bridge->blank()        ? kWarningColour
                                                          : QColor(0, 96, 0);
    showSummaryIn(m_summary, colour);

    QStringList counts;
    for (const CheckKind kind : kKinds)
        if (checked && report.count(kind) > 0)
            counts << QStringLiteral("%1: %2")
                          .arg(RotaCheckBridge::kindName(kind))
                          .arg(m_bridge->shownCount(kind));
    m_counts->setText(counts.join(QStringLiteral(" · ")));
    m_counts->setVisible(!counts.isEmpty());

    // Typing re-checks often: the list stays where the user scrolled it.
    const int scrolled = m_items->verticalScrollBar()->value();
    m_itemsModel->refresh();
    m_items->verticalScrollBar()->setValue(scrolled);

    const auto rows = m_bridge->scorecardRows();
    m_scorecard->setRowCount(static_cast<int>(rows.size()));
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        for (int c = 0; c < 2; ++c) {
            const QString& text = c == 0 ? rows[i].first : rows[i].second;
            QTableWidgetItem* item = m_scorecard->item(i, c);
            if (!item)
                m_scorecard->setItem(i, c, item = new QTableWidgetItem);
            item->setText(text);
            item->setToolTip(text);
        }
    }
    m_view->viewport()->update();
}

void CheckPanel::openItem(const QModelIndex& index)
{
    const QPoint cell = m_bridge->cellOf(static_cast<std::size_t>(index.row()));
    if (cell.x() < 0)
        return;
    emit gridWanted();
    m_view->setCurrentCell(cell.x(), cell.y());
    m_view->scrollTo(m_view->currentIndex(), QAbstractItemView::PositionAtCenter);
    m_view->setFocus();
}

bool CheckPanel::eventFilter(QObject* watched, QEvent* event)
{
    // The grid's cell editor is a line edit on its viewport, made afresh for every edit.
    if (watched == m_view->viewport() && event->type() == QEvent::ChildPolished)
        if (auto* editor = qobject_cast<QLineEdit*>(static_cast<QChildEvent*>(event)->child()))
            watchEditor(editor);
    return QWidget::eventFilter(watched, event);
}

void CheckPanel::watchEditor(QLineEdit* editor)
{
    if (editor == m_editorObject)
        return;
    m_editor = editor;
    m_editorObject = editor;
    m_editorCell = QPoint(-1, -1);
    // Each editor keeps its own cell: the next one may open before this one is gone.
    auto cell = std::make_shared<QPoint>(-1, -1);
    connect(editor, &QLineEdit::textEdited, this, [this, editor, cell](const QString& text) {
        if (editor != m_editorObject)
            return;
        *cell = m_editorCell = m_view->currentCell();
        if (!m_bridge->previewCell(cell->x(), cell->y(), text))
            m_rebuild = true;
        schedule();
    });
    // Closed without its text going in, the cell is again what the grid holds.
    // `destroyed` comes from the widget's destructor, when the editor is no line edit any
    // more: it is compared as a plain object, never read through the guarded pointer.
    connect(editor, &QObject::destroyed, this, [this, cell](QObject* gone) {
        if (cell->x() >= 0)
            m_cells.push_back(*cell);
        if (m_editor.isNull() || m_editorObject == gone) {
            m_editor.clear();
            m_editorObject = nullptr;
            m_editorCell = QPoint(-1, -1);
        }
        schedule();
    });
}
