// The window's side of absences and re-planning: filling a selection, "Assenza…", the list of
// absences, "Ripianifica dal…" and what a computation says once done.

#include "Unit1.h"

#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <algorithm>

#include "AbsenceDialog.h"
#include "AbsenceList.h"
#include "Absences.h"
#include "CheckPanel.h"
#include "MessageBox.h"
#include "Replan.h"
#include "RotaJobs.h"
#include "StatusText.h"
#include "TTurniUnit.h"

// Needs Panel1, PageControl1 and the document to exist already, so createControls calls it near
// its end. The list itself is left to createAbsenceList.
void TForm1::createAbsenceControls(QHBoxLayout* commands)
{
    auto button
        = [&](const char* name, const char* text, const QKeySequence& key, const char* tip) {
              auto* b = new QPushButton(QString::fromUtf8(text), Panel1);
              b->setObjectName(QLatin1String(name));
              b->setMinimumSize(px(75), px(25));
              b->setAutoDefault(false);
              b->setShortcut(key);
              // Built from the same key as the shortcut, so the hint and the real key stay in
              // step.
              b->setToolTip(QStringLiteral("%1 (%2)").arg(
                  QString::fromUtf8(tip), key.toString(QKeySequence::NativeText)));
              return b;
          };
    absenceButton
        = button("absenceButton", "Assenza…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
            "Scrive un'assenza (ferie, malattia…) nelle celle di un lavoratore come voci a mano");
    replanButton
        = button("replanButton", "Ripianifica dal…", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R),
            "Da un giorno in poi toglie solo i turni che ora violano una regola e riempie i posti "
            "rimasti vuoti");
    // Positions 0 and 1 come before the stretch that createControls put first in this row, so
    // these two buttons sit at the left and the output buttons stay at the right.
    commands->insertWidget(0, absenceButton);
    commands->insertWidget(1, replanButton);
    connect(absenceButton, &QPushButton::clicked, this, &TForm1::absenceClick);
    connect(replanButton, &QPushButton::clicked, this, &TForm1::replanClick);

    // The list is made when its tab is first opened: until then it only costs a tab.
    absencesTab = new QWidget;
    absencesTab->setObjectName(QStringLiteral("absencesTab"));
    PageControl1->addTab(absencesTab, QStringLiteral("    Assenze    "));
    PageControl1->setTabToolTip(PageControl1->indexOf(absencesTab),
        QStringLiteral("Le assenze del piano, lavoratore per lavoratore"));
    // The list does not follow the grid while its tab is hidden, so each opening refreshes it, the
    // first one just after making it.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->currentWidget() != absencesTab)
            return;
        if (!absenceList)
            createAbsenceList();
        absenceList->refresh(*m_document);
    });
    // The marks of a re-plan last until the next step, undo and redo included.
    GridModel* model = m_document->model();
    connect(m_document->undoStack(), &QUndoStack::indexChanged, model,
        [model] { model->setChangedCells({}); });
}

// Called once, by the tab's first opening, which fills the list right afterwards. The list is a
// child of absencesTab and is deleted with it.
void TForm1::createAbsenceList()
{
    absenceList = new AbsenceList(absencesTab);
    auto* layout = new QVBoxLayout(absencesTab);
    layout->addWidget(absenceList);
    // Its tab is open already: shown now rather than on the layout's next turn, and reached
    // with Tab from the command beside which it was always made.
    absenceList->show();
    setTabOrder(replanButton, absenceList);
    // Tied to the list, which goes before the document does: the history's last signals,
    // as the document dies, find no window.
    connect(m_document->undoStack(), &QUndoStack::indexChanged, absenceList, [this] {
        if (PageControl1->currentWidget() == absencesTab)
            absenceList->refresh(*m_document);
    });
    // Index 1 is the "Risultati" tab. It is opened before the grid is scrolled and given the
    // focus, so that both act on a visible grid.
    connect(absenceList, &AbsenceList::cellWanted, this, [this](int col, int row) {
        PageControl1->setCurrentIndex(1);
        StringGrid1->setCurrentCell(col, row);
        StringGrid1->scrollTo(StringGrid1->currentIndex());
        StringGrid1->setFocus();
    });
    // Taken by value: the list is rebuilt from the grid while the absence is being removed.
    connect(absenceList, &AbsenceList::removeWanted, this, [this](Absence a) {
        // A running job may be reading the grid on another thread, so nothing is written until it
        // ends. The other commands here begin with the same test.
        if (m_runner->isRunning())
            return;
        m_document->writeCells(QStringLiteral("Rimuovi assenza"), removalWrites(a));
        showStatus(QStringLiteral("Assenza rimossa: %1 di %2 dal %3 al %4.")
                       .arg(a.kind, workerLabel(a.worker, m_document->names()),
                           shortDateText(dateOfDay(*m_document, a.firstDay)),
                           shortDateText(dateOfDay(*m_document, a.lastDay))));
    });
}

// The number of cells that writeCells returns picks the wording: 1 gives «Scritta», while 0 or 3
// gives «Scritte».
void TForm1::fillSelection(const QString& text, const QString& step)
{
    const size_t n = m_document->writeCells(step, fillWrites(*m_document, selectionRect(), text));
    showStatus((n == 1 ? QStringLiteral("Scritta ") : QStringLiteral("Scritte "))
        + counted(qint64(n), "cella", "celle") + QLatin1Char('.'));
}

// Takes Ctrl+Enter, from either Enter key, when it is pressed in the grid or in a widget inside
// it, such as an open cell editor. Returns true when the key was used; false, also while a job
// runs, means that nothing was done with it.
bool TForm1::fillFromKey(const QKeyEvent* key, const QWidget* widget)
{
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        || !(key->modifiers() & Qt::ControlModifier) || !widget
        || (widget != StringGrid1 && !StringGrid1->isAncestorOf(widget)) || m_runner->isRunning())
        return false;
    // Without an open editor the current cell's text is what the selection takes.
    QString text;
    if (StringGrid1->isEditing()) {
        // The typed text is saved before the editor is cancelled, so it reaches the grid through
        // the fill and not through the editor.
        text = StringGrid1->openEditorText();
        StringGrid1->cancelOpenEditor();
    } else {
        const QPoint at = StringGrid1->currentCell();
        text = m_document->store().cell(at.x(), at.y());
    }
    runCommand([this, text] { fillSelection(text, QStringLiteral("Riempi la selezione")); });
    return true;
}

// Gathers the workers and a proposed period, then opens the dialog without waiting for it. The
// writing is done by writeAbsence once the dialog is accepted.
void TForm1::absenceClick()
{
    if (m_runner->isRunning())
        return;
    // Typed text may still sit in an open editor, and names may still be waiting for their timer.
    // Both are put in place first, so that the checks and labels below use them.
    StringGrid1->commitOpenEditor();
    applyNames();
    // Column 1 of row 0 holds the date of the first day; a year of 0 is taken to mean that there
    // is no rota yet.
    const int year = yearOfDate(m_document->store().cell(1, 0));
    if (m_document->workerRows() < 1 || year == 0) {
        showStatus(QStringLiteral("La tabella non ha righe di lavoratori: prima «Calcola!» o "
                                  "«Azzera»."));
        return;
    }
    std::vector<QString> workers;
    // Worker n is in grid row n, from 1, while the vector counts from 0: worker 1 is its element
    // 0.
    for (int n = 1; n <= m_document->workerRows(); ++n)
        workers.push_back(workerLabel(n, m_document->names()));
    auto* dialog = new AbsenceDialog(this, workers, year,
        [this](const AbsenceRequest& r) { return absenceRequestError(*m_document, r); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // A selection in one worker row says who and when; otherwise the current cell's day.
    const QRect r = selectionRect();
    // Day numbers are column numbers, as column 0 holds the labels: 366 columns give days 1 to
    // 365. std::clamp needs lastDay to be at least 1, and the year test above turns away a grid
    // with no date in column 1.
    const int lastDay = m_document->store().colCount() - 1;
    AbsenceRequest proposed;
    // Row 3 with columns 40 to 46 proposes worker 3, days 40 to 46. A selection that starts at
    // column 0 is clamped to begin at day 1.
    if (r.top() == r.bottom() && r.top() >= 1 && r.top() <= m_document->workerRows()) {
        proposed.worker = r.top();
        proposed.firstDay = std::clamp(r.left(), 1, lastDay);
        proposed.lastDay = std::clamp(r.right(), 1, lastDay);
    } else {
        // With no single worker row selected, the worker keeps the request's default and only the
        // day is proposed.
        const QPoint at = StringGrid1->currentCell();
        proposed.firstDay = proposed.lastDay = std::clamp(at.x(), 1, lastDay);
    }
    dialog->setRequest(proposed);
    // The request is copied into the command, because the dialog deletes itself on closing and
    // must not be needed later.
    connect(dialog, &QDialog::accepted, this,
        [this, dialog] { runCommand([this, r = dialog->request()] { writeAbsence(r); }); });
    dialog->open();
}

void TForm1::writeAbsence(const AbsenceRequest& r)
{
    if (m_runner->isRunning())
        return;
    // The dialog was given this same check, but it does not block the program while open, so the
    // request is tested again against the document as it is now.
    const QString error = absenceRequestError(*m_document, r);
    if (!error.isEmpty()) {
        showStatus(QStringLiteral("Assenza non scritta: ") + error);
        return;
    }
    const std::vector<int> inTheWay = handEntriesInTheWay(*m_document, r);
    // Stays false unless the user answers Yes; No is the default button.
    bool overwrite = false;
    if (!inTheWay.empty()) {
        QStringList days;
        for (int d : inTheWay)
            days << QStringLiteral("%1 «%2»").arg(shortDateText(dateOfDay(*m_document, d)),
                m_document->store().cellPrefix(d, r.worker, 40));
        overwrite = MessageBox::show(this, QMessageBox::Question, QStringLiteral("Assenza"),
                        QStringLiteral("%1 ha già voci scritte a mano in %2: %3.\n\n"
                                       "Sovrascriverle con «%4»? (No le lascia come sono.)")
                            .arg(workerLabel(r.worker, m_document->names()),
                                counted(qint64(inTheWay.size()), "giorno", "giorni"),
                                days.join(QStringLiteral(", ")), r.kind.trimmed()),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    }
    // Answering No does not cancel the absence: the write still goes ahead, with `overwrite`
    // telling absenceWrites how to treat the hand entries.
    const size_t n = m_document->writeCells(
        QStringLiteral("Assenza"), absenceWrites(*m_document, r, overwrite));
    // All the values go into one arg call, which replaces the markers in a single pass. A worker's
    // name or a kind containing "%2" is thus shown as typed; chained calls would replace it.
    QString status = QStringLiteral("Assenza «%1» di %2 dal %3 al %4: %5 %6.")
                         .arg(r.kind.trimmed(), workerLabel(r.worker, m_document->names()),
                             shortDateText(dateOfDay(*m_document, r.firstDay)),
                             shortDateText(dateOfDay(*m_document, r.lastDay)),
                             n == 1 ? QStringLiteral("scritta") : QStringLiteral("scritte"),
                             counted(qint64(n), "cella", "celle"));
    if (!inTheWay.empty() && !overwrite)
        status += QStringLiteral(" Lasciate come erano %1.")
                      .arg(counted(qint64(inTheWay.size()), "voce a mano", "voci a mano"));
    showStatus(status);
}

// Proposes a starting day inside the grid's year and leaves the work to replanFrom.
void TForm1::replanClick()
{
    if (m_runner->isRunning())
        return;
    StringGrid1->commitOpenEditor();
    const int year = yearOfDate(m_document->store().cell(1, 0));
    if (year == 0) {
        showStatus(QStringLiteral("Non c'è una rota da ripianificare: prima «Calcola!»."));
        return;
    }
    const QPoint at = StringGrid1->currentCell();
    const QDate first(year, 1, 1), last(year, 12, 31);
    // Column 1 is 1 January, so column 32 proposes 1 February. From the label column the "Dal
    // giorno" field is used instead; it may lie in another year, hence the clamp below.
    const QDate proposed = at.x() >= 1 ? first.addDays(at.x() - 1) : DataDa->date();
    auto* dialog = new ReplanDialog(this, std::clamp(proposed, first, last), first, last);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this, dialog] { replanFrom(dialog->date()); });
    dialog->open();
}

void TForm1::replanFrom(const QDate& date)
{
    if (m_runner->isRunning())
        return;
    // The date is copied into the command, since the reference may not outlive this call.
    runCommand([this, date] {
        Conditions c;
        if (!checkFields(c))
            return;
        // Comes before startReplan, so that the job starts from a document holding the latest
        // names.
        applyNames();
        QString error;
        auto job = startReplan(*m_document, c, dayOfDate(*m_document, date), &error);
        // A null job means there is nothing to run; the reason is in `error`.
        if (!job) {
            showStatus(QStringLiteral("Ripianificazione non fatta: ") + error);
            return;
        }
        runComputeJob(job);
    });
}

// Words the status line for three sorts of job, tested in this order: a re-plan, a recomputation
// from the hand entries, a full computation. Only a re-plan marks cells and may set a tooltip.
void TForm1::showComputed(const ComputeJob& job)
{
    QString text;
    QString tip;
    if (job.replanFrom > 0) {
        HandEntries marks;
        for (const auto& [col, row] : job.changed)
            marks.insert(cellKey(col, row));
        // Must come after the job's own step is on the undo stack: a change of the stack's index
        // runs the handler in createAbsenceControls, which clears these marks.
        m_document->model()->setChangedCells(std::move(marks));
        text = QStringLiteral("Ripianificato dal %1: %2 (%3 tolte perché in conflitto). ")
                   .arg(shortDateText(job.conditions.dataDa), changeSummary(job.changed))
                   .arg(job.removed.size());
        // The plus binds tighter than the conditional, so the heading and the list appear
        // together, or the tooltip stays empty when no cell changed.
        tip = job.changed.empty() ? QString()
                                  : QStringLiteral("Celle cambiate, per lavoratore:\n")
                + changeListText(m_document->store(), job.changed);
    } else if (job.handOnly) {
        text = QStringLiteral("Turni ricalcolati dalle voci manuali: %1; %2. ")
                   .arg(describeConditions(job.conditions), changeSummary(job.changed));
    } else {
        text = QStringLiteral("Turni calcolati: ") + describeConditions(job.conditions)
            + QStringLiteral(". ");
    }
    // The check's answer closes the line in all three cases.
    showStatus(text + checkPanel->checkNow(), tip);
}
