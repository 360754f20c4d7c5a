#include "modProcessors.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <thread>

namespace modProcessors {

std::int32_t UsableCount() {
    // A machine with more than the default mask's 1024 processors needs a larger mask, which the
    // kernel asks for with EINVAL.
    for (std::size_t Processors = CPU_SETSIZE; Processors <= (1u << 20); Processors *= 2) {
        const std::unique_ptr<cpu_set_t, void (*)(cpu_set_t*)> Set(CPU_ALLOC(Processors),
                                                                   [](cpu_set_t* S) { CPU_FREE(S); });
        if (!Set) break;
        const std::size_t Size = CPU_ALLOC_SIZE(Processors);
        CPU_ZERO_S(Size, Set.get());
        if (sched_getaffinity(0, Size, Set.get()) == 0) return std::max(1, CPU_COUNT_S(Size, Set.get()));
        if (errno != EINVAL) break;
    }
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

std::int32_t CountAtStart() {
    static const std::int32_t First = UsableCount();
    return First;
}

} // namespace modProcessors
