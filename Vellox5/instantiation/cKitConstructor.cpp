#include "cKitConstructor.h"

#include "KitServices.h"
#include "instantiation/cKitGraphics.h"
#include "utilities/cMessageLoop.h"
#include "utilities/modProcessors.h"

#include <cstring>
#include <stdexcept>
#include <string>

cKitConstructor::cKitConstructor() : Loop(cMessageLoop::Create()), Threads(Vellox5::NewThreadHost(Loop)) {}

// The members go in reverse order: graphics (windows) first, then the host stops its workers, then
// the loop, once nothing can post to it any more.
cKitConstructor::~cKitConstructor() = default;

std::shared_ptr<cGraphics> cKitConstructor::Graphics() {
    if (!GraphicsEngine) GraphicsEngine = std::make_shared<cKitGraphics>(Loop);
    return GraphicsEngine;
}

std::shared_ptr<cDisplayList> cKitConstructor::DisplayList() {
    return Vellox5::NewDisplayList();
}

std::shared_ptr<cKeyedList> cKitConstructor::NewKeyedList(bool OneBased, std::int32_t /*Mode*/,
                                                          bool /*UniqueKeys*/, const Variant& /*Reserved*/) {
    // The lists hold no keys, so the key mode and uniqueness have nothing to act on.
    return Vellox5::NewKeyedList(OneBased);
}

std::shared_ptr<cTickTimer> cKitConstructor::NewTimer(std::int32_t IntervalMs, bool Enabled,
                                                      const Variant& Tag) {
    return Vellox5::NewTickTimer(Loop, IntervalMs, Enabled, Tag);
}

std::shared_ptr<cTextBuilder> cKitConstructor::NewTextBuilder() {
    return Vellox5::NewTextBuilder();
}

void cKitConstructor::CopyMemory(void* Destination, const void* Source, std::size_t Count) {
    if (Count == 0) return;
    if (Destination == nullptr || Source == nullptr)
        throw std::invalid_argument("cConstructor.CopyMemory: " + std::to_string(Count) + " bytes to copy " +
                                    (Source == nullptr ? "from" : "to") + " address 0");
    std::memcpy(Destination, Source, Count);
}

std::int32_t cKitConstructor::CpuCoreCount() {
    // The view makes its workers from the first answer and the caption reports the later ones.
    return modProcessors::CountAtStart();
}
