#pragma once
// Starts worker threads that each host one object of a library's class.

#include "Dispatch.h"
#include "Forward.h"

#include <cstdint>
#include <memory>
#include <string_view>

class cThreadHost : public cDispatch {
public:
    // Starts a thread that opens the library at the absolute LibraryPath, checks its description and
    // creates one object of ClassName there. Fails with a clear message when the library cannot be
    // opened, is refused, or has no such class; it does not return before the object exists.
    // ThreadKey names the thread in messages; Flags is unused.
    virtual std::shared_ptr<cWorkerHandle> CreateWorker(std::string_view ThreadKey,
                                                        std::string_view LibraryPath,
                                                        std::string_view ClassName,
                                                        std::int32_t Flags = 0) = 0;
};
