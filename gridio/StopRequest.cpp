/*
 * Keeps one stop flag pointer per thread; scopes nest because each restores the pointer it found
 * on entry.
 */
#include "StopRequest.h"

namespace {

thread_local const std::atomic<bool>* t_flag = nullptr;

} // namespace

StopFlagScope::StopFlagScope(const std::atomic<bool>* flag)
    : m_previous(t_flag)
{
    t_flag = flag;
}

StopFlagScope::~StopFlagScope()
{
    t_flag = m_previous;
}

bool stopRequested()
{
    return t_flag && t_flag->load(std::memory_order_relaxed);
}
