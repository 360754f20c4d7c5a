#pragma once
// The kit's root object. Constructing it makes the calling thread the user-interface thread: the
// message loop is created there, and every event of the kit is delivered on it.

#include "Kit.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

class cMessageLoop;

class cKitConstructor final : public cConstructor {
public:
    cKitConstructor();
    ~cKitConstructor() override;

    std::string_view ClassName() const override { return "cConstructor"; }
    std::shared_ptr<cThreadHost> ThreadHost() override { return Threads; }
    // Made at its first use, so a program that only computes never touches the display.
    std::shared_ptr<cGraphics> Graphics() override;
    // A fresh list of the displays as they are now.
    std::shared_ptr<cDisplayList> DisplayList() override;
    std::shared_ptr<cKeyedList> NewKeyedList(bool OneBased, std::int32_t Mode, bool UniqueKeys,
                                             const Variant& Reserved) override;
    std::shared_ptr<cTickTimer> NewTimer(std::int32_t IntervalMs, bool Enabled, const Variant& Tag) override;
    std::shared_ptr<cTextBuilder> NewTextBuilder() override;
    // Fails for a null address when Count is not 0.
    void CopyMemory(void* Destination, const void* Source, std::size_t Count) override;
    std::int32_t CpuCoreCount() override;

private:
    std::shared_ptr<cMessageLoop> Loop;
    std::shared_ptr<cThreadHost> Threads;
    std::shared_ptr<cGraphics> GraphicsEngine;
};
