// The window's side of long work and of leaving: handing work to the runner, the busy bar
// and the stop button, Esc, and closing.

#include "Unit1.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <utility>

#include "MessageBox.h"

bool TForm1::runWork(WorkRunner::Work work)
{
    // From here until the work ends nothing may change the grid it reads.
    if (!m_runner->isRunning())
        applyNames();
    return m_runner->start(std::move(work));
}

void TForm1::showBackgroundWork(bool running, const QString& busy, const QString& stopTip)
{
    // The keyboard goes back where it was once the work is done, rather than to whatever
    // follows the hidden stop button; taken before the controls that may hold it are disabled.
    if (running)
        m_focusBefore = focusWidget();
    // While work runs aside, nothing may change the grid it reads or will replace.
    Panel1->setEnabled(!running);
    PageControl1->setEnabled(!running);
    progressBar->setToolTip(busy);
    stopButton->setToolTip(stopTip);
    progressBar->setVisible(running);
    stopButton->setVisible(running);
    if (running)
        stopButton->setFocus();
    else if (m_focusBefore)
        m_focusBefore->setFocus();
    if (running)
        return;
    m_workEnded.start();
    // After the work has handed its result over.
    if (std::exchange(m_closeAfterWork, false))
        QTimer::singleShot(0, this, &QWidget::close);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A save running aside finishes first; "Interrompi" still stops it.
    if (m_runner->runningFinishesBeforeClosing()) {
        m_closeAfterWork = true;
        showStatus(QStringLiteral("La finestra si chiuderà al termine del salvataggio in corso."));
        event->ignore();
        return;
    }
    m_runner->stop(true);
    StringGrid1->commitOpenEditor();
    applyNames();
    if (m_document->isModified()) {
        const auto answer = MessageBox::show(this, QMessageBox::Question, QStringLiteral("Uscita"),
            QStringLiteral("Salvare le modifiche prima di uscire?"),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save,
            { { QMessageBox::Save, QStringLiteral("Salva") },
                { QMessageBox::Discard, QStringLiteral("Non salvare") },
                { QMessageBox::Cancel, QStringLiteral("Annulla") } });
        if (answer == QMessageBox::Discard) {
            event->accept();
            return;
        }
        event->ignore();
        if (answer != QMessageBox::Save)
            return;
        // The window closes once the save has kept the work: at once, or when a save running
        // aside ends. A cancelled or failed save leaves it open with the work in it.
        saveFile();
        if (m_runner->runningFinishesBeforeClosing())
            m_closeAfterWork = true;
        else if (!m_document->isModified())
            QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    event->accept();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const auto* widget = qobject_cast<QWidget*>(watched);
        // Rows and cells pasted into an open cell editor would all land in that one cell:
        // they go where a paste onto the grid puts them.
        if (key->matches(QKeySequence::Paste) && widget && StringGrid1->isEditing()
            && StringGrid1->isAncestorOf(widget)) {
            const QString text = QGuiApplication::clipboard()->text();
            if (text.contains(QLatin1Char('\t')) || text.contains(QLatin1Char('\n'))
                || text.contains(QLatin1Char('\r'))) {
                StringGrid1->cancelOpenEditor();
                pasteClipboard();
                return true;
            }
        }
        if (fillFromKey(key, widget))
            return true;
        if (key->key() == Qt::Key_Escape
            && !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
            && widget && widget->window() == this) {
            // The cell editor takes its own Esc: it cancels the edit.
            if (StringGrid1->isEditing() && StringGrid1->isAncestorOf(widget))
                return QWidget::eventFilter(watched, event);
            // While work runs off the window's thread, Esc stops it rather than leaving the
            // program; one more just after it ended was meant for it too.
            if (m_runner->isRunning())
                stopButton->click();
            else if (!m_workEnded.isValid() || m_workEnded.elapsed() >= 1000)
                Button2->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
