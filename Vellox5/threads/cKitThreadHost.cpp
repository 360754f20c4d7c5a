/*
 * Creates workers that report through one message loop, and keeps weak references to them so that
 * its destructor can stop those still held elsewhere.
 */
#include "cKitThreadHost.h"

#include "KitServices.h"
#include "threads/cKitWorkerHandle.h"

#include <algorithm>
#include <stdexcept>
#include <string>

std::shared_ptr<cThreadHost> Vellox5::NewThreadHost(const std::shared_ptr<cMessageLoop>& Loop) {
    return std::make_shared<cKitThreadHost>(Loop);
}

cKitThreadHost::cKitThreadHost(std::shared_ptr<cMessageLoop> Loop) : Loop(std::move(Loop)) {
    if (!this->Loop) throw std::invalid_argument("cThreadHost: there is no message loop");
}

cKitThreadHost::~cKitThreadHost() {
    // Workers are stopped one after another, each with its own timeout. An expired handle has
    // already shut its worker down in its destructor.
    for (const auto& Weak : Workers)
        if (const auto Worker = Weak.lock()) Worker->Shutdown(3.0);
}

std::shared_ptr<cWorkerHandle> cKitThreadHost::CreateWorker(std::string_view ThreadKey,
                                                            std::string_view LibraryPath,
                                                            std::string_view ClassName,
                                                            std::int32_t /*Flags*/) {
    auto Worker = std::make_shared<cKitWorkerHandle>(Loop, ThreadKey);
    // If this throws, the worker never enters the list.
    Worker->Start(LibraryPath, ClassName);
    // Dropping dead entries here keeps the list from growing with every worker ever made.
    std::erase_if(Workers, [](const auto& Weak) { return Weak.expired(); });
    Workers.push_back(Worker);
    return Worker;
}
