/*
 * Holds the installed fault plan and each thread's last failed call, which retried records and
 * lastFailure reads.
 */
#include "document/file/file_system_seam.h"

namespace tessaril::sys {

namespace seam {
FaultPlan* plan = nullptr;
// Per thread, so one thread's failure never overwrites another's; Open before any call fails.
thread_local Call lastFailed = Call::Open;
}  // namespace seam

Call lastFailure()
{
    return seam::lastFailed;
}

void setFaultPlan(FaultPlan* plan)
{
    seam::plan = plan;
}

}  // namespace tessaril::sys
