#include "cWorkerActivity.h"

#include <sched.h>

namespace {

// The cores this process may run on, which under taskset or a container's limits can be fewer than
// the machine has.
std::int32_t UsableProcessors() {
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (sched_getaffinity(0, sizeof Set, &Set) != 0) return 1;
    const int Count = CPU_COUNT(&Set);
    return Count > 0 ? Count : 1;
}

} // namespace

cWorkerActivity& cWorkerActivity::Process() {
    static cWorkerActivity Record;
    return Record;
}

cWorkerActivity::cWorkerActivity() : Processors(UsableProcessors()) {}

bool cWorkerActivity::ResultDueWithCoreToSpare() const {
    return InCall.load(std::memory_order_acquire) > 0 && FreeCores() > 0;
}
