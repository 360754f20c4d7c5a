#pragma once
// One worker thread and the object it hosts. Calls run on that thread one at a time, in order;
// their ends are reported on the user-interface thread.

#include "Dispatch.h"
#include "EventSignatures.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class cWorkerHandle : public cDispatch {
public:
    struct cEvents {
        // Once per call run, on the user-interface thread. A call fails for an unknown method, a wrong
        // argument count, a value that does not convert or an exception from the method.
        cEvent<cMethodFinishedHandler> MethodFinished;
    };
    cEvents Events;

    // Copies Values, converts them to the method's declared parameter types, queues the call and
    // returns at once (its result is Empty). May be called from inside a MethodFinished handler.
    virtual Variant CallAsync(std::string_view MethodName, std::span<const Variant> Values) = 0;
    // Drops every call queued before now; no MethodFinished arrives for any of them, nor for the
    // one running. Reached by name as "CancelExecution".
    virtual void CancelExecution() = 0;
    // Ends the thread: queued calls are dropped, a running call may finish, no MethodFinished is
    // delivered afterwards, and the hosted object is released on its own thread. Waits for the
    // thread; TimeoutSeconds is how long before it says on standard error that it is still waiting.
    virtual void Shutdown(double TimeoutSeconds) = 0;

    // "CancelExecution", without arguments.
    Variant CallMethod(std::string_view Name, std::span<const Variant> Args) override {
        if (Name != "CancelExecution") return cDispatch::CallMethod(Name, Args);
        ExpectArguments(Name, Args, 0);
        CancelExecution();
        return {};
    }
};
