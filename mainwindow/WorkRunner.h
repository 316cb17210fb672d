#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class QThread;

// Runs a command's long part on the window's thread or, when it is large, on a thread of its
// own while the window keeps answering; one work at a time. The work may read the document,
// which no command changes meanwhile, but not touch the window. A stop sets a flag that the
// planner looks at once a day and file code once a column or a megabyte; the work then
// throws, and every reader and writer is all-or-nothing, so a stop leaves what a failure
// leaves.
class WorkRunner : public QObject {
    Q_OBJECT

public:
    struct Work {
        Work(bool background, QString busy, QString stopTip, QString stopped,
            std::function<void(const std::atomic<bool>& stop)> run, std::function<void()> done)
            : background(background)
            , busy(std::move(busy))
            , stopTip(std::move(stopTip))
            , stopped(std::move(stopped))
            , run(std::move(run))
            , done(std::move(done))
        {
        }

        // Off the window's thread, with the busy bar and "Interrompi".
        bool background = false;
        // "Salvataggio di «…»…": the status line and the busy bar's tooltip while it runs.
        QString busy;
        // The stop button's tooltip: what a stop leaves.
        QString stopTip;
        // The status line once stopped.
        QString stopped;
        std::function<void(const std::atomic<bool>& stop)> run;
        // On the window's thread, once the work is done and not stopped.
        std::function<void()> done;
        // A work that had finished its effect when the stop came (a file that had replaced
        // the old one) still counts as done.
        std::function<bool()> doneDespiteStop;
        // The status line once stopped, when it depends on how far the work went.
        std::function<QString()> stoppedSaying;
        // The status line's tooltip once stopped: the file or folder concerned.
        QString stoppedTip;
        // Writes a file the user asked for: closing the window lets it finish rather than
        // dropping it.
        bool finishBeforeClosing = false;
    };

    // How large a work must be to go off the window's thread.
    struct Thresholds {
        // Places x workers of a computation.
        int64_t computation = 300'000'000;
        // A grid file of 2 MB loads in about 60 ms.
        int64_t fileBytes = 2'000'000;
        // A grid of 200,000 cells becomes a workbook in about 80 ms (optimised build); saves
        // and copies cost less per cell, pages and calendars more, and these go aside sooner.
        int64_t cells = 200'000;
    };

    // `failed` shows an error that escaped a work, as any command's error is shown; `status`
    // speaks in the status line.
    WorkRunner(std::function<void(std::exception_ptr)> failed,
        std::function<void(const QString& text, const QString& tip)> status,
        QObject* parent = nullptr);
    // Stops the work and waits for it: it reads a document that dies next.
    ~WorkRunner() override;

    Thresholds& thresholds() { return m_thresholds; }
    // Whether work over `cells` cells, at `cost` times a workbook's cost per cell, is long
    // enough to go off the window's thread.
    bool isLarge(int64_t cells, int64_t cost = 1) const
    {
        return cells * cost > m_thresholds.cells;
    }

    bool isRunning() const { return m_running != nullptr; }
    bool runningFinishesBeforeClosing() const;
    // Answers false, saying so in the status line, when a work is running already.
    bool start(Work work);
    // Asks the running work to stop; with `wait`, returns once it has.
    void stop(bool wait = false);

signals:
    // A work went off the window's thread (`busy`, `stopTip`) or came back (both empty).
    void backgroundChanged(bool running, const QString& busy, const QString& stopTip);

private:
    struct Running;
    void finish(const std::shared_ptr<Running>& running);
    void finishDone(const Work& work);

    std::function<void(std::exception_ptr)> m_failed;
    std::function<void(const QString& text, const QString& tip)> m_status;
    Thresholds m_thresholds;
    std::shared_ptr<Running> m_running;
};
