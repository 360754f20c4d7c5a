// The worker library of the hand-off benchmark: class "cHandoffWorker", whose one method "Now"
// returns the steady clock's time at which the call started, in nanoseconds.

#include "Dispatch.h"
#include "LibraryInterface.h"
#include "Variant.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace {

constexpr Kit::cMethodInfo Methods[] = {{"Now", nullptr, 0, Variant::cType::IntPtr}};
constexpr Kit::cClassInfo Classes[] = {{"cHandoffWorker", Methods, 1}};
constexpr Kit::cLibraryInfo Library = {
    Kit::InterfaceVersion, sizeof(Variant), "HandoffWorker", "1.00", Classes, 1};

class cHandoffWorker final : public cDispatch {
public:
    std::string_view ClassName() const override { return "cHandoffWorker"; }
    Variant CallMethod(std::string_view Name, std::span<const Variant> Args) override {
        if (Name != "Now") return cDispatch::CallMethod(Name, Args);
        return Variant(
            static_cast<std::intptr_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    }
};

} // namespace

KIT_LIBRARY_ENTRY_POINTS(Library, [](std::string_view Name) -> std::shared_ptr<cDispatch> {
    if (Name == "cHandoffWorker") return std::make_shared<cHandoffWorker>();
    return nullptr;
})
