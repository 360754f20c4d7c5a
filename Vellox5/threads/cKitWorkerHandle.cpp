#include "cKitWorkerHandle.h"

#include "utilities/cMessageLoop.h"

#include <stdexcept>
#include <vector>

cKitWorkerHandle::cKitWorkerHandle(std::shared_ptr<cMessageLoop> Loop, std::string_view ThreadKey)
    : Loop(std::move(Loop)), Key(ThreadKey) {}

cKitWorkerHandle::~cKitWorkerHandle() {
    Shutdown(3.0);
}

void cKitWorkerHandle::Start(std::string_view LibraryPath, std::string_view ClassName) {
    if (Worker) throw std::logic_error("cWorkerHandle: the worker '" + Key + "' was started already");
    // The worker holds the handle weakly: a handle dropped with calls in flight simply gets no outcomes.
    std::weak_ptr<cKitWorkerHandle> Weak = std::static_pointer_cast<cKitWorkerHandle>(shared_from_this());
    Worker = std::make_unique<cWorkerThread>(Key, LibraryPath, ClassName,
                                             [Loop = Loop, Weak](cWorkerThread::cOutcome&& Outcome) {
                                                 Loop->Post([Weak, Outcome = std::move(Outcome)] {
                                                     // The protecting reference: a MethodFinished handler may
                                                     // drop the last holder.
                                                     if (const auto Self = Weak.lock())
                                                         Self->Deliver(Outcome);
                                                 });
                                             });
}

Variant cKitWorkerHandle::CallAsync(std::string_view MethodName, std::span<const Variant> Values) {
    if (!Worker) throw std::logic_error("cWorkerHandle.CallAsync: the worker '" + Key + "' is shut down");
    // Copies now: the values may refer to the caller's variables, which do not outlive this call.
    Worker->Queue({std::string(MethodName), std::vector<Variant>(Values.begin(), Values.end()), Generation});
    // The loop holds its paints while results are on their way.
    ++Awaited;
    Loop->ResultExpected();
    return {};
}

void cKitWorkerHandle::CancelExecution() {
    ++Generation;
    SettleAwaited();
    if (Worker) Worker->DropQueued();
}

void cKitWorkerHandle::Shutdown(double TimeoutSeconds) {
    if (!Worker) return;
    SettleAwaited();
    Worker->Stop(TimeoutSeconds);
    Worker.reset();
}

void cKitWorkerHandle::SettleAwaited() {
    Loop->ResultsSettled(Awaited);
    Awaited = 0;
}

void cKitWorkerHandle::Deliver(const cWorkerThread::cOutcome& Outcome) {
    if (!Worker || Outcome.Generation != Generation) return;
    // Settled before the handler runs, which may make the next call.
    --Awaited;
    Loop->ResultsSettled(1);
    // A copy: the handler may replace or clear its own subscription.
    const auto Handler = Events.MethodFinished.Handler();
    if (!Handler) return;
    cMessageLoop::Deliver("MethodFinished", [&] {
        Handler(Outcome.Method, Outcome.Result, Outcome.ErrString, Outcome.ErrSource, Outcome.ErrNumber);
    });
}
