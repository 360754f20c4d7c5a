#include "cKitConstructor.h"

#include "KitServices.h"
#include "instantiation/cKitGraphics.h"
#include "utilities/cMessageLoop.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

cKitConstructor::cKitConstructor() : Loop(cMessageLoop::Create()), Threads(Vellox5::NewThreadHost(Loop)) {}

// The members go in reverse order: graphics (windows) first, then the host stops its workers, then
// the loop, once nothing can post to it any more.
cKitConstructor::~cKitConstructor() = default;

std::shared_ptr<cGraphics> cKitConstructor::Graphics() {
    if (!GraphicsEngine) GraphicsEngine = std::make_shared<cKitGraphics>(Loop);
    return GraphicsEngine;
}

std::shared_ptr<cDisplayList> cKitConstructor::DisplayList() { return Vellox5::NewDisplayList(); }

std::shared_ptr<cKeyedList> cKitConstructor::NewKeyedList(bool OneBased, std::int32_t /*Mode*/, bool /*UniqueKeys*/,
                                                          const Variant& Reserved) {
    // The lists hold no keys, so the key mode and uniqueness have nothing to act on.
    if (!Reserved.IsEmpty())
        throw std::invalid_argument(std::string("cConstructor.NewKeyedList: the fourth argument must be Empty, not ") +
                                    Reserved.TypeName());
    return Vellox5::NewKeyedList(OneBased);
}

std::shared_ptr<cTickTimer> cKitConstructor::NewTimer(std::int32_t IntervalMs, bool Enabled, const Variant& Tag) {
    return Vellox5::NewTickTimer(Loop, IntervalMs, Enabled, Tag);
}

std::shared_ptr<cTextBuilder> cKitConstructor::NewTextBuilder() { return Vellox5::NewTextBuilder(); }

void cKitConstructor::CopyMemory(void* Destination, const void* Source, std::size_t Count) {
    if (Count == 0) return;
    if (Destination == nullptr || Source == nullptr)
        throw std::invalid_argument("cConstructor.CopyMemory: " + std::to_string(Count) + " bytes to copy " +
                                    (Source == nullptr ? "from" : "to") + " address 0");
    std::memcpy(Destination, Source, Count);
}

std::int32_t cKitConstructor::CpuCoreCount() {
    // The affinity mask is what this process may run on; a machine with more than the default mask's
    // 1024 processors needs a larger mask, which the kernel asks for with EINVAL.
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

Variant cKitConstructor::GetProperty(std::string_view Name) {
    if (Name == "ThreadHost") return Variant(ThreadHost());
    if (Name == "Graphics") return Variant(Graphics());
    if (Name == "DisplayList") return Variant(DisplayList());
    if (Name == "CpuCoreCount") return Variant(CpuCoreCount());
    return cDispatch::GetProperty(Name);
}
