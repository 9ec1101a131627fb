#pragma once
// The fault seam of file_system.h, shared by both of its sides: the installed plan is asked
// before each call, and a call it fails is not made. For file_system_*.cpp only.

#include <cerrno>

#include "document/file/file_system.h"

namespace tessaril::sys::seam {

extern FaultPlan* plan;
extern thread_local Call lastFailed;

// True when the installed plan fails this call; errno is then set.
inline bool faulted(Call call)
{
    if (plan == nullptr) [[likely]]
        return false;
    const int error = plan->failure(call);
    if (error == 0)
        return false;
    errno = error;
    return true;
}

// Runs `real` unless the plan fails the call, and again for as long as it is interrupted.
template <class Real>
auto retried(Call call, Real real) -> decltype(real())
{
    for (;;) {
        decltype(real()) result = faulted(call) ? -1 : real();
        if (result == -1)
            lastFailed = call;
        if (result != -1 || errno != EINTR)
            return result;
    }
}

}  // namespace tessaril::sys::seam
