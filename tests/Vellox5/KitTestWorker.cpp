// A worker library for the kit's tests: class "cKitTestWorker", whose methods let a test see order,
// values, conversions, failures, threads and release, and hold a call running on a gate.

#include "Dispatch.h"
#include "LibraryInterface.h"
#include "Variant.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

using T = Variant::cType;

constexpr Kit::cParameterInfo EchoParams[] = {{"Value", T::Empty}};
constexpr Kit::cParameterInfo AddParams[] = {{"A", T::Int32}, {"B", T::Int32}};
constexpr Kit::cParameterInfo WaitParams[] = {{"Ms", T::Double}};
constexpr Kit::cParameterInfo FailParams[] = {{"Message", T::Text}};
constexpr Kit::cParameterInfo AddressParams[] = {{"Address", T::IntPtr}};
constexpr Kit::cParameterInfo ConcatParams[] = {{"A", T::Text}, {"B", T::Text}};

constexpr Kit::cMethodInfo Methods[] = {
    {"Echo", EchoParams, 1, T::Empty},
    {"Add", AddParams, 2, T::Int32},
    {"Wait", WaitParams, 1, T::Double},
    {"Fail", FailParams, 1, T::Empty},
    {"ThreadId", nullptr, 0, T::Int32},
    {"ThreadName", nullptr, 0, T::Text},
    {"Concat", ConcatParams, 2, T::Text},
    // Gate(Address of a std::atomic<int>): stores 1 there, then blocks until the value is no longer 1.
    {"Gate", AddressParams, 1, T::Empty},
    // WatchRelease(Address of a std::atomic<int>): the object's destructor stores its thread's id there.
    {"WatchRelease", AddressParams, 1, T::Empty},
    // Spin(Ms): polls its stop for Ms milliseconds; throws once the stop is requested, else returns Ms.
    {"Spin", WaitParams, 1, T::Double},
    // A method that the description declares but the object does not implement.
    {"Undeclared", nullptr, 0, T::Empty},
};
constexpr Kit::cClassInfo Classes[] = {{"cKitTestWorker", Methods, std::size(Methods)}};
constexpr Kit::cLibraryInfo Library = {
    Kit::InterfaceVersion, sizeof(Variant), "KitTestWorker", "1.00", Classes, std::size(Classes)};

std::int32_t ThisThread() {
    return static_cast<std::int32_t>(gettid());
}

class cKitTestWorker final : public cDispatch {
public:
    ~cKitTestWorker() override {
        if (ReleaseWatch != nullptr) ReleaseWatch->store(ThisThread());
    }

    std::string_view ClassName() const override { return "cKitTestWorker"; }

    Variant CallMethod(std::string_view Name, std::span<const Variant> Args) override {
        if (Name == "Echo") return Args[0];
        if (Name == "Add") {
            const std::int64_t Sum = std::int64_t(Args[0].ToInt32()) + Args[1].ToInt32();
            if (Sum > std::numeric_limits<std::int32_t>::max() ||
                Sum < std::numeric_limits<std::int32_t>::min())
                throw std::overflow_error("the sum " + std::to_string(Sum) + " does not fit in Int32");
            return Variant(static_cast<std::int32_t>(Sum));
        }
        if (Name == "Wait") {
            std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(Args[0].ToDouble()));
            return Args[0];
        }
        if (Name == "Fail") throw std::runtime_error(Args[0].ToText());
        if (Name == "ThreadId") return Variant(ThisThread());
        if (Name == "ThreadName") {
            char Text[16] = {};
            pthread_getname_np(pthread_self(), Text, sizeof Text);
            return Variant(std::string(Text));
        }
        if (Name == "Concat") return Variant(Args[0].ToText() + Args[1].ToText());
        if (Name == "Gate") {
            auto* State = reinterpret_cast<std::atomic<int>*>(Args[0].ToIntPtr());
            // The library and the test program each have their own waiter tables for atomic waits,
            // so a notification would not cross; the gate is watched instead.
            State->store(1);
            while (State->load() == 1)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            return {};
        }
        if (Name == "Spin") {
            const auto Until = std::chrono::steady_clock::now() +
                               std::chrono::duration<double, std::milli>(Args[0].ToDouble());
            while (std::chrono::steady_clock::now() < Until) {
                Stop->ThrowIfRequested();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            return Args[0];
        }
        if (Name == "WatchRelease") {
            ReleaseWatch = reinterpret_cast<std::atomic<int>*>(Args[0].ToIntPtr());
            return {};
        }
        return cDispatch::CallMethod(Name, Args);
    }

    void SetCallStop(const cCallStop* HostStop) override { Stop = HostStop; }

private:
    std::atomic<int>* ReleaseWatch = nullptr;
    const cCallStop* Stop = nullptr;
};

} // namespace

KIT_LIBRARY_ENTRY_POINTS(Library, [](std::string_view Name) -> std::shared_ptr<cDispatch> {
    if (Name == "cKitTestWorker") return std::make_shared<cKitTestWorker>();
    return nullptr;
})
