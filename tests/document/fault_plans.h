#pragma once
// Fault plans for the file layer's seam: fail the Nth call, act as a file system without
// unnamed temporaries, or only record the calls.

#include <cerrno>
#include <cstddef>
#include <vector>

#include "document/file/file_system.h"

namespace tessaril::testing {

// Records every call; fails call number `failAt` (1-based, 0: none) with `error`, and every
// O_TMPFILE open with EOPNOTSUPP when asked to.
class FailNth : public sys::FaultPlan {
public:
    FailNth(std::size_t failAt = 0, int error = 0, bool noTmpfile = false)
        : m_failAt(failAt),
          m_error(error),
          m_noTmpfile(noTmpfile)
    {
    }
    int failure(sys::Call call) override
    {
        calls.push_back(call);
        if (calls.size() == m_failAt)
            return m_error;
        return m_noTmpfile && call == sys::Call::OpenTemporary ? EOPNOTSUPP : 0;
    }
    std::vector<sys::Call> calls;

private:
    std::size_t m_failAt;
    int m_error;
    bool m_noTmpfile;
};

// Installs a plan for as long as it lives.
class PlanInstalled {
public:
    explicit PlanInstalled(sys::FaultPlan& plan) { sys::setFaultPlan(&plan); }
    ~PlanInstalled() { sys::setFaultPlan(nullptr); }
    PlanInstalled(const PlanInstalled&) = delete;
    PlanInstalled& operator=(const PlanInstalled&) = delete;
};

}  // namespace tessaril::testing
