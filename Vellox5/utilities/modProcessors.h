#pragma once
// The number of processors this process may run on: what the kit reports as its core count and
// what its worker bookkeeping counts free cores against, so that both agree.

#include <cstdint>

namespace modProcessors {

// The processors of this process's affinity mask (under taskset or a container's limits fewer than
// the machine has); at least 1.
std::int32_t UsableCount();

// UsableCount as it was first asked in this process, the same answer for the life of the process:
// workers made from the count stay as many when the affinity changes later, and so does every
// report of their number.
std::int32_t CountAtStart();

} // namespace modProcessors
