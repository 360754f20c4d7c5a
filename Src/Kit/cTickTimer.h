#pragma once
// A repeating timer. It ticks on the user-interface thread; dropping its last holder stops it.

#include "Dispatch.h"

#include <functional>

class cTickTimer : public cDispatch {
public:
    struct cEvents {
        std::function<void()> Timer;
    };
    cEvents Events;

    virtual Variant Tag() const = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool Enabled) = 0;
};
