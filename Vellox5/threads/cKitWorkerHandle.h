#pragma once
// The kit's worker handle: the user-interface side of one worker thread.
//
// Threads: every member is used on the user-interface thread only (the loop's thread). The worker
// thread reaches the handle solely by posting a finished call's outcome to the loop, holding the
// handle weakly; the outcome is then checked and delivered on the user-interface thread.
//
// Cancellation: each call carries the handle's generation as it was when CallAsync queued it.
// CancelExecution starts a new generation, and an outcome of an older generation is dropped at
// delivery, so neither a dropped call nor the one running when it was cancelled is ever reported.

#include "Kit.h"
#include "threads/cWorkerThread.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

class cMessageLoop;

class cKitWorkerHandle final : public cWorkerHandle {
public:
    cKitWorkerHandle(std::shared_ptr<cMessageLoop> Loop, std::string_view ThreadKey);
    // Shuts the worker down as Shutdown(3.0) does, if that has not happened yet.
    ~cKitWorkerHandle() override;

    // Starts the worker thread and returns once it hosts its object; fails as cWorkerThread does.
    // Call once, after a shared_ptr owns the handle.
    void Start(std::string_view LibraryPath, std::string_view ClassName);

    std::string_view ClassName() const override { return "cWorkerHandle"; }
    // Fails once the handle has been shut down.
    Variant CallAsync(std::string_view MethodName, std::span<const Variant> Values) override;
    void CancelExecution() override;
    void Shutdown(double TimeoutSeconds) override;

    const std::string& ThreadKey() const { return Key; }

private:
    // Delivers a finished call's outcome, unless it was cancelled or the handle was shut down.
    void Deliver(const cWorkerThread::cOutcome& Outcome);
    // Tells the loop that none of the calls made so far will be delivered.
    void SettleAwaited();

    std::shared_ptr<cMessageLoop> Loop;
    const std::string Key;
    // Null before Start and after Shutdown.
    std::unique_ptr<cWorkerThread> Worker;
    std::uint64_t Generation = 0;
    // Calls of this generation whose outcome has not been delivered yet.
    std::int32_t Awaited = 0;
};
