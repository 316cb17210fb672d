#pragma once

#include <atomic>
#include <exception>

// Loads, saves and exports of a large grid run off the window's thread, where their user
// may want them stopped. Rather than threading a flag through every reader and writer, the
// window sets one for the thread that runs the work; the work looks at it between steps and
// gives up by throwing WorkStopped. Each reader and writer already leaves its output as it
// was on any failure (a load fills nothing, a save keeps the old file), so a stop does too.
// A thread without a flag, such as the window's own, never stops.
struct WorkStopped : std::exception {
    const char* what() const noexcept override { return "work stopped on request"; }
};

// Makes `flag` the one this thread's work looks at, for the scope's lifetime.
class StopFlagScope {
public:
    explicit StopFlagScope(const std::atomic<bool>* flag);
    ~StopFlagScope();
    StopFlagScope(const StopFlagScope&) = delete;
    StopFlagScope& operator=(const StopFlagScope&) = delete;

private:
    const std::atomic<bool>* m_previous;
};

bool stopRequested();

// Throws WorkStopped once this thread's work has been asked to stop.
inline void throwIfStopRequested()
{
    if (stopRequested())
        throw WorkStopped();
}
