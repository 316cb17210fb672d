// "Equilibra": the fairness pass run like a computation, and its option on "Condizioni".

#include "Unit1.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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
    balanceButton->setToolTip(withKey(QStringLiteral("Scambia turni fra lavoratori per "
                                                     "rendere la rota più equa, senza violare le regole"),
        key));
    commands->insertWidget(commands->indexOf(recomputeButton) + 1, balanceButton);
    connect(balanceButton, &QPushButton::clicked, this, &TForm1::balanceClick);

    balanceAfterComputeCheck
        = new QCheckBox(QStringLiteral("Equilibra dopo il calcolo"), fields->parentWidget());
    balanceAfterComputeCheck->setObjectName(QStringLiteral("balanceAfterComputeCheck"));
    balanceAfterComputeCheck->setToolTip(
        QStringLiteral("Dopo «Calcola!» esegue anche «Equilibra», come un passo a parte"));
    fields->addWidget(balanceAfterComputeCheck, 2, 3, Qt::AlignLeft | Qt::AlignBottom);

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
        WorkRunner::Work work(true, QStringLiteral("Equilibratura dei turni in corso…"),
            QStringLiteral("Interrompe l'equilibratura, tenendo la migliore rota trovata (Esc)"),
            QStringLiteral("Equilibratura interrotta: la tabella non è cambiata."),
            [this, job](const std::atomic<bool>& stop) { runBalance(*job, *m_document, stop); },
            [this, job] {
                if (job->changed.empty()) {
                    showStatus(QStringLiteral("Nessuno scambio migliora la rota. ")
                            + balanceSummary(*job),
                        balanceSwaps(*job).join(QLatin1Char('\n')));
                    return;
                }
                m_document->placeGrid(QStringLiteral("Equilibra"), job->grid);
                checkPanel->checkNow();
                showStatus(balanceStatus(*job) + QLatin1Char(' ') + balanceSummary(*job),
                    balanceSwaps(*job).mid(0, 40).join(QLatin1Char('\n')));
                PageControl1->setCurrentIndex(1);
            });
        // A stopped pass still hands over the best rota it had found.
        work.doneDespiteStop = [] { return true; };
        runWork(std::move(work));
    });
}
