#include "WorkRunner.h"

#include <QThread>

#include "StopRequest.h"

struct WorkRunner::Running {
    explicit Running(Work w)
        : work(std::move(w))
    {
    }
    Work work;
    std::atomic<bool> stopped { false };
    std::exception_ptr error;
    QThread* thread = nullptr;
};

WorkRunner::WorkRunner(std::function<void(std::exception_ptr)> failed,
    std::function<void(const QString& text, const QString& tip)> status, QObject* parent)
    : QObject(parent)
    , m_failed(std::move(failed))
    , m_status(std::move(status))
{
}

WorkRunner::~WorkRunner()
{
    if (!m_running)
        return;
    stop(true);
    delete m_running->thread;
}

bool WorkRunner::start(Work work)
{
    // One work at a time: the window refuses commands meanwhile, and a file handed to it from
    // outside waits for the user to ask again.
    if (m_running) {
        m_status(
            QStringLiteral("Un lavoro è già in corso: attenderne la fine o interromperlo."), {});
        return false;
    }
    if (!work.background) {
        const std::atomic<bool> never { false };
        try {
            work.run(never);
        } catch (...) {
            m_failed(std::current_exception());
            return true;
        }
        finishDone(work);
        return true;
    }
    auto running = std::make_shared<Running>(std::move(work));
    running->thread = QThread::create([running] {
        const StopFlagScope flag(&running->stopped);
        try {
            running->work.run(running->stopped);
        } catch (...) {
            running->error = std::current_exception();
        }
    });
    m_running = running;
    connect(running->thread, &QThread::finished, this, [this, running] { finish(running); });
    emit backgroundChanged(true, running->work.busy, running->work.stopTip);
    m_status(running->work.busy, {});
    running->thread->start();
    return true;
}

void WorkRunner::finish(const std::shared_ptr<Running>& running)
{
    running->thread->deleteLater();
    m_running.reset();
    emit backgroundChanged(false, QString(), QString());
    const Work& w = running->work;
    if (running->stopped && !(w.doneDespiteStop && w.doneDespiteStop())) {
        m_status(w.stoppedSaying ? w.stoppedSaying() : w.stopped, w.stoppedTip);
        return;
    }
    // A stopped work fails on purpose, whatever it threw on its way out.
    if (running->error && !running->stopped) {
        m_failed(running->error);
        return;
    }
    finishDone(w);
}

void WorkRunner::finishDone(const Work& work)
{
    if (!work.done)
        return;
    try {
        work.done();
    } catch (...) {
        m_failed(std::current_exception());
    }
}

bool WorkRunner::runningFinishesBeforeClosing() const
{
    return m_running && m_running->work.finishBeforeClosing && !m_running->stopped;
}

void WorkRunner::stop(bool wait)
{
    if (!m_running)
        return;
    m_running->stopped = true;
    // The planner looks at the flag once a day, file work once a column or a megabyte, so
    // either stops within moments; the window waits for it only when it is closing.
    if (wait)
        m_running->thread->wait();
}
