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
    for (const auto& Weak : Workers)
        if (const auto Worker = Weak.lock()) Worker->Shutdown(3.0);
}

std::shared_ptr<cWorkerHandle> cKitThreadHost::CreateWorker(std::string_view ThreadKey,
                                                            std::string_view LibraryPath,
                                                            std::string_view ClassName, std::int32_t Flags) {
    if (Flags != 0)
        throw std::invalid_argument("cThreadHost.CreateWorker: Flags must be 0, not " +
                                    std::to_string(Flags));
    auto Worker = std::make_shared<cKitWorkerHandle>(Loop, ThreadKey);
    Worker->Start(LibraryPath, ClassName);
    std::erase_if(Workers, [](const auto& Weak) { return Weak.expired(); });
    Workers.push_back(Worker);
    return Worker;
}

Variant cKitThreadHost::CallMethod(std::string_view Name, std::span<const Variant> Args) {
    if (Name == "CreateWorker") {
        if (Args.size() != 3 && Args.size() != 4)
            throw std::invalid_argument("cThreadHost.CreateWorker takes 3 or 4 arguments, not " +
                                        std::to_string(Args.size()));
        return Variant(CreateWorker(Args[0].ToText(), Args[1].ToText(), Args[2].ToText(),
                                    Args.size() == 4 ? Args[3].ToInt32() : 0));
    }
    return cDispatch::CallMethod(Name, Args);
}
