#pragma once
// The kit's root object: the way in to every other service of the kit.

#include "Dispatch.h"
#include "Forward.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class cConstructor : public cDispatch {
public:
    virtual std::shared_ptr<cThreadHost> ThreadHost() = 0;
    virtual std::shared_ptr<cGraphics> Graphics() = 0;
    virtual std::shared_ptr<cDisplayList> DisplayList() = 0;

    // A new empty list; positions count from 1 when OneBased, else from 0. Mode, UniqueKeys and
    // Reserved are taken for the system's calls and change nothing.
    virtual std::shared_ptr<cKeyedList> NewKeyedList(bool OneBased, std::int32_t Mode = 1,
                                                     bool UniqueKeys = true,
                                                     const Variant& Reserved = {}) = 0;
    // A timer that raises Timer every IntervalMs milliseconds on the user-interface thread while it is
    // enabled, until its last holder drops it.
    virtual std::shared_ptr<cTickTimer> NewTimer(std::int32_t IntervalMs, bool Enabled,
                                                 const Variant& Tag) = 0;
    virtual std::shared_ptr<cTextBuilder> NewTextBuilder() = 0;

    // Copies Count bytes between two addresses of this process (the ranges must not overlap).
    virtual void CopyMemory(void* Destination, const void* Source, std::size_t Count) = 0;
    // The processors this process may run on, honouring its CPU affinity as it was at the first call;
    // every call of the process gives that same answer. At least 1.
    virtual std::int32_t CpuCoreCount() = 0;
};
