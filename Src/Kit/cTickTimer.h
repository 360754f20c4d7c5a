#pragma once
// A repeating timer. It ticks on the user-interface thread; dropping its last holder stops it.

#include "Dispatch.h"
#include "EventSignatures.h"

class cTickTimer : public cDispatch {
public:
    struct cEvents {
        cEvent<cNotifyHandler> Timer;
    };
    cEvents Events;

    virtual Variant Tag() const = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool Enabled) = 0;
};
