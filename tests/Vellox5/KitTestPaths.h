#pragma once
// Where a test program finds what it loads: its own folder, like the viewer's base folder.

#include <unistd.h>

#include <stdexcept>
#include <string>

inline std::string TestBasePath() {
    std::string Path(4096, '\0');
    const ssize_t Length = readlink("/proc/self/exe", Path.data(), Path.size());
    if (Length <= 0 || static_cast<std::size_t>(Length) >= Path.size())
        throw std::runtime_error("cannot read the test program's path");
    Path.resize(static_cast<std::size_t>(Length));
    return Path.substr(0, Path.rfind('/')) + "/";
}
