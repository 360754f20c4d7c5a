#pragma once
// The kit's thread host: starts worker threads and stops those still running when it goes.
// User-interface thread only.

#include "Kit.h"

#include <memory>
#include <string_view>
#include <vector>

class cMessageLoop;
class cKitWorkerHandle;

class cKitThreadHost final : public cThreadHost {
public:
    explicit cKitThreadHost(std::shared_ptr<cMessageLoop> Loop);
    // Shuts down every worker that is still running, so no worker thread outlives the host.
    ~cKitThreadHost() override;

    std::string_view ClassName() const override { return "cThreadHost"; }
    // ThreadKey names the thread (as the thread's system name and when it will not stop); keys need
    // not be unique. A worker that cannot start fails with a message naming LibraryPath. The
    // completions of the new handle are delivered by the host's loop.
    std::shared_ptr<cWorkerHandle> CreateWorker(std::string_view ThreadKey, std::string_view LibraryPath,
                                                std::string_view ClassName, std::int32_t Flags) override;

private:
    std::shared_ptr<cMessageLoop> Loop;
    // Observed, not owned: the program's holders decide how long a worker lives.
    std::vector<std::weak_ptr<cKitWorkerHandle>> Workers;
};
