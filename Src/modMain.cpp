/*
 * Holds the program-wide kit handles, empty until assigned, and finds the executable's directory.
 */
#include "modMain.h"

#include <stdexcept>
#include <system_error>
#include <unistd.h>

std::shared_ptr<cConstructor> KitRoot;
std::shared_ptr<cThreadHost> KitThreads;
std::shared_ptr<cGraphics> KitGraphics;

std::string BasePath() {
    std::string Path(4096, '\0');
    const ssize_t Length = readlink("/proc/self/exe", Path.data(), Path.size());
    if (Length < 0) throw std::system_error(errno, std::generic_category(), "cannot read /proc/self/exe");
    // readlink cuts silently, so a completely filled buffer may hold a shortened path.
    if (static_cast<std::size_t>(Length) >= Path.size()) throw std::runtime_error("the program's path is too long");
    Path.resize(static_cast<std::size_t>(Length));
    // "/opt/app/viewer" becomes "/opt/app/".
    return Path.substr(0, Path.rfind('/')) + "/";
}
