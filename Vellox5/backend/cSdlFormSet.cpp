#include "cSdlFormSet.h"

#include "KitServices.h"
#include "cSdlBackend.h"
#include "cSdlForm.h"
#include "cSdlVideo.h"
#include "utilities/cMessageLoop.h"

#include <SDL.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <utility>

cSdlFormSet::cSdlFormSet(std::shared_ptr<cMessageLoop> Loop, std::shared_ptr<cImageStore> Images)
    : Loop(std::move(Loop)), Images(std::move(Images)) {}

cSdlFormSet::~cSdlFormSet() = default;

cSdlBackend& cSdlFormSet::Backend() {
    if (!Started) Started = std::make_shared<cSdlBackend>(Loop, cSdlVideo::Acquire());
    return *Started;
}

std::shared_ptr<cKitForm> cSdlFormSet::CreateForm(std::int32_t Style, std::string_view Caption,
                                                  bool Resizable, std::int32_t Width, std::int32_t Height,
                                                  std::int32_t /*Flags*/) {
    if (Style != 2)
        throw std::invalid_argument("cFormSet.CreateForm: style " + std::to_string(Style) +
                                    " is not supported (2 is the framed window)");
    if (Width < 1 || Height < 1)
        throw std::invalid_argument("cFormSet.CreateForm: " + std::to_string(Width) + " x " +
                                    std::to_string(Height) + " is no window size");
    Backend();
    return cSdlForm::Create(Started, Images, Caption, Resizable, Width, Height);
}

void cSdlFormSet::RunMessageLoop(std::int32_t /*Mode*/, bool WaitForEvents) {
    // The last window was closed before the loop ran: there is nothing left to wait for.
    if (WaitForEvents && Started && Started->AllClosed()) return;
    // SDL may hold events that arrived outside the loop, which no descriptor announces.
    if (Started) Started->RequestPass();
    if (WaitForEvents) {
        Loop->Run();
        return;
    }
    // One pass: the condition holds once it has been asked after a pass; the pass waits at most a
    // millisecond when nothing is pending.
    bool Passed = false;
    Loop->RunUntil([&] { return std::exchange(Passed, true); }, std::chrono::milliseconds(1));
}

bool cSdlFormSet::RunMessageLoopUntil(const std::function<bool()>& Condition, double TimeoutSeconds) {
    if (Started) Started->RequestPass();
    return Loop->RunUntil(Condition, std::chrono::duration<double>(TimeoutSeconds));
}

void cSdlFormSet::QuitMessageLoop() {
    Loop->Quit();
}

Variant cSdlFormSet::GetProperty(std::string_view Name) {
    if (Name == "Paints") return Variant(static_cast<double>(Loop->PaintTally().Paints));
    if (Name == "PaintSeconds") return Variant(Loop->PaintTally().Time.count());
    if (Name == "PaintPending") return Variant(Loop->PaintPending());
    return cFormSet::GetProperty(Name);
}

std::string cSdlFormSet::ClipboardText() {
    Backend();
    char* Text = SDL_GetClipboardText();
    if (Text == nullptr)
        throw std::runtime_error(std::string("cannot read the clipboard: ") + SDL_GetError());
    std::string Result(Text);
    SDL_free(Text);
    return Result;
}

void cSdlFormSet::SetClipboardText(std::string_view Text) {
    Backend();
    if (SDL_SetClipboardText(std::string(Text).c_str()) != 0)
        throw std::runtime_error(std::string("cannot write the clipboard: ") + SDL_GetError());
}

bool cSdlFormSet::ShowErrorMessage(std::string_view Caption, std::string_view Text) {
    // SDL opens a connection of its own for the box when its video does not run, as after a failed
    // start; with no display to reach it shows nothing and says so.
    return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, std::string(Caption).c_str(),
                                    std::string(Text).c_str(), nullptr) == 0;
}

namespace Vellox5 {
std::shared_ptr<cFormSet> NewFormSet(const std::shared_ptr<cMessageLoop>& Loop,
                                     const std::shared_ptr<cImageStore>& Images) {
    return std::make_shared<cSdlFormSet>(Loop, Images);
}
} // namespace Vellox5
