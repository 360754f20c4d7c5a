#pragma once
// The kit's three central objects, which every part of the viewer reaches the kit through, and the
// program's base folder, below which the kit and everything else the program loads lie.

#include "KitLoader.h"
#include "cConstructor.h"
#include "cGraphics.h"
#include "cThreadHost.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

// Set once by StartKit before anything else runs, kept until the program lets go of the kit; the
// tests put their stand-ins here.
inline std::shared_ptr<cConstructor> KitRoot;
inline std::shared_ptr<cThreadHost> KitThreads;
inline std::shared_ptr<cGraphics> KitGraphics;

// The folder of the running program followed by "/"; everything the program loads lies below it.
// Computed anew on every call.
inline std::string BasePath() {
    std::string Path(4096, '\0');
    const ssize_t Length = readlink("/proc/self/exe", Path.data(), Path.size());
    if (Length < 0) throw std::system_error(errno, std::generic_category(), "cannot read /proc/self/exe");
    if (static_cast<std::size_t>(Length) >= Path.size())
        throw std::runtime_error("the program's path is too long");
    Path.resize(static_cast<std::size_t>(Length));
    return Path.substr(0, Path.rfind('/')) + "/";
}

// Loads the kit from the kit folder below Base (which ends in "/") and sets the three handles from
// its root.
inline void StartKit(const std::string& Base) {
    KitRoot = KitLoader::LoadKit(Base);
    KitThreads = KitRoot->ThreadHost();
    KitGraphics = KitRoot->Graphics();
}
