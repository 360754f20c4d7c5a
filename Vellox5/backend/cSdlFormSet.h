#pragma once
// The kit's windows on SDL and the message loop that dispatches their events. SDL's video starts
// with the first window, so making the form set never fails.

#include "cFormSet.h"

#include <memory>

class cImageStore;
class cMessageLoop;
class cSdlBackend;

class cSdlFormSet : public cFormSet {
public:
    cSdlFormSet(std::shared_ptr<cMessageLoop> Loop, std::shared_ptr<cImageStore> Images);
    ~cSdlFormSet() override;

    std::string_view ClassName() const override { return "cFormSet"; }
    std::shared_ptr<cKitForm> CreateForm(std::int32_t Style, std::string_view Caption, bool Resizable,
                                         std::int32_t Width, std::int32_t Height,
                                         std::int32_t Flags = 0) override;
    // Mode is unused. Returns at once when every window shown has been closed already. Without
    // WaitForEvents it dispatches what is pending and returns.
    void RunMessageLoop(std::int32_t Mode = 0, bool WaitForEvents = true) override;
    bool RunMessageLoopUntil(const std::function<bool()>& Condition, double TimeoutSeconds) override;
    void QuitMessageLoop() override;
    // "Paints" and "PaintSeconds": how many paints put something on a window, and the seconds they
    // took, since the loop was made; "PaintPending": whether something marked waits for a paint.
    // Read by the benchmarks.
    Variant GetProperty(std::string_view Name) override;
    // The clipboard of SDL's video, which the first call starts when no window has.
    std::string ClipboardText() override;
    void SetClipboardText(std::string_view Text) override;
    bool ShowErrorMessage(std::string_view Caption, std::string_view Text) override;

private:
    cSdlBackend& Backend();

    std::shared_ptr<cMessageLoop> Loop;
    std::shared_ptr<cImageStore> Images;
    std::shared_ptr<cSdlBackend> Started;
};
