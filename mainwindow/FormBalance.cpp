// "Equilibra": the fairness pass run like a computation, and its option on "Condizioni".

#include "Unit1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>

#include "BalanceJob.h"
#include "CheckPanel.h"

namespace {

QString withKey(const QString& tip, const QKeySequence& key)
{
    return QStringLiteral("%1 (%2)").arg(tip, key.toString(QKeySequence::NativeText));
}

} // namespace

void TForm1::createBalanceControls(QHBoxLayout* commands, QGridLayout* fields)
{
    balanceButton = new QPushButton(QStringLiteral("Equilibra"), Panel1);
    balanceButton->setObjectName(QStringLiteral("balanceButton"));
    balanceButton->setMinimumSize(recomputeButton->minimumSize());
    balanceButton->setAutoDefault(false);
    const QKeySequence key(Qt::CTRL | Qt::Key_E);
    balanceButton->setShortcut(key);
    balanceButton->setToolTip(
        withKey(QStringLiteral("Scambia turni fra lavoratori per "
                               "rendere la rota più equa, senza violare le regole"),
            key));
    commands->insertWidget(commands->indexOf(recomputeButton) + 1, balanceButton);
    connect(balanceButton, &QPushButton::clicked, this, &TForm1::balanceClick);

    balanceAfterComputeCheck
        = new QCheckBox(QStringLiteral("Equilibra dopo il calcolo"), fields->parentWidget());
    balanceAfterComputeCheck->setObjectName(QStringLiteral("balanceAfterComputeCheck"));
    balanceAfterComputeCheck->setToolTip(
        QStringLiteral("Dopo «Calcola!» esegue anche «Equilibra», come un passo a parte"));
    // Below "Festivi come domenica", in the column of the conditions added to the planner's.
    balanceAfterComputeCheck->setMinimumHeight(balanceAfterComputeCheck->sizeHint().height());
    fields->addWidget(balanceAfterComputeCheck, 3, 3, Qt::AlignLeft | Qt::AlignTop);

    // The marks of the changed cells last until the next step, undo or redo.
    // The grid, a child made before the document, ends the connection before the document
    // clears its history on closing.
    connect(m_document->undoStack(), &QUndoStack::indexChanged, StringGrid1, [this](int index) {
        if (index == m_balancedStep)
            return;
        checkPanel->hideBalanceComparison();
        if (m_balancedCells.isEmpty())
            return;
        m_balancedCells.clear();
        m_balancedStep = -1;
        StringGrid1->viewport()->update();
    });

    setTabOrder(recomputeButton, balanceButton);
    setTabOrder(balanceButton, undoButton);
    setTabOrder(NoLavDomenica, balanceAfterComputeCheck);
    setTabOrder(balanceAfterComputeCheck, Anno);
}

void TForm1::balanceAfterCompute()
{
    // The computation's own step is in place; the pass is a step of its own after it.
    if (balanceAfterComputeCheck->isChecked())
        QTimer::singleShot(0, this, &TForm1::balanceClick);
}

void TForm1::balanceClick()
{
    if (m_runner->isRunning())
        return;
    runCommand([this] {
        Conditions c;
        if (!checkFields(c))
            return;
        applyNames();
        QString error;
        auto job = startBalance(*m_document, c, &error);
        if (!job) {
            showStatus(error);
            return;
        }
        auto check = checkPanel->prepareCheck();
        WorkRunner::Work work(
            true, QStringLiteral("Equilibratura dei turni in corso…"),
            QStringLiteral("Interrompe l'equilibratura, tenendo la migliore rota trovata (Esc)"),
            QStringLiteral("Equilibratura interrotta: la tabella non è cambiata."),
            [this, job, check](const std::atomic<bool>& stop) {
                runBalance(*job, *m_document, stop);
                // The check of the traded grid is made here too, not once it is on screen.
                if (!job->changed.empty()) {
                    check->grid = job->grid.grid;
                    check->hand = job->grid.hand;
                    check->run();
                }
            },
            [this, job, check] {
                if (job->changed.empty()) {
                    m_balancedStep = m_document->undoStack()->index();
                    checkPanel->showBalanceComparison(balanceComparison(*job));
                    showStatus(
                        QStringLiteral("Nessuno scambio migliora la rota. ") + balanceSummary(*job),
                        balanceSwaps(*job).join(QLatin1Char('\n')));
                    return;
                }
                m_document->placeGrid(QStringLiteral("Equilibra"), job->grid);
                m_balancedCells = QSet<quint64>(job->changed.begin(), job->changed.end());
                m_balancedStep = m_document->undoStack()->index();
                StringGrid1->viewport()->update();
                checkPanel->adoptCheck(check);
                checkPanel->showBalanceComparison(balanceComparison(*job));
                showStatus(balanceStatus(*job) + QLatin1Char(' ') + balanceSummary(*job),
                    balanceSwaps(*job).mid(0, 40).join(QLatin1Char('\n')));
                PageControl1->setCurrentIndex(1);
            });
        // A stopped pass still hands over the best rota it had found.
        work.doneDespiteStop = [job] { return job->grid.before && job->grid.after; };
        runWork(std::move(work));
    });
}

void TForm1::drawBalancedMark(QPainter* canvas, int col, int row, const QRect& rect) const
{
    if (m_balancedCells.isEmpty() || !m_balancedCells.contains(cellKey(col, row)))
        return;
    // A frame, so that the cell keeps its own colours, the Sunday green included.
    canvas->setPen(QPen(QColor(230, 120, 0), 2));
    canvas->setBrush(Qt::NoBrush);
    canvas->drawRect(rect.adjusted(1, 1, -1, -1));
}
