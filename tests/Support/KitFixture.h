#pragma once
// Loads the real kit from the build folder (the tests run from it, like the program) and sets the
// viewer's globals, once per test program.

#include "KitHandles.h"

inline void EnsureKitLoaded() {
    if (!KitRoot) StartKit(BasePath());
}
