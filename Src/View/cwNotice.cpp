#include "View/cwNotice.h"

#include "KitHandles.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr double FontPoints = 10.0;
constexpr float Top = 8;
constexpr float BoxHeight = 26;
constexpr float Padding = 12;
// A first guess of a character's width, until the first paint measures the text.
constexpr float GuessedCharWidth = 8;
// The font's em in pixels, at 96 pixels per inch.
constexpr double EmPixels = FontPoints * 96 / 72;
constexpr std::int32_t Black = 0;
constexpr double BoxOpacity = 0.65;

} // namespace

cwNotice::cwNotice() : W(KitGraphics->NewWidgetCore()) {
    // A drag or a click that starts on the notice is the picture's.
    W->SetTakesInput(false);
    Subscriptions.Add(W->Events.Paint, this, &cwNotice::W_Paint);
}

void cwNotice::Show(std::string_view Text, float ParentWidth) {
    Message = Text;
    Level = 1;
    Ticks = 0;
    const float Width = static_cast<float>(Message.size()) * GuessedCharWidth + 2 * Padding;
    W->Move(std::max(0.0f, (ParentWidth - Width) / 2), Top, Width, BoxHeight);
    W->SetVisible(true);
    W->Refresh();
    // Replacing the timer drops the running one.
    tmrFade = KitRoot->NewTimer(TickMs, true, Variant());
    tmrFadeTimer = tmrFade->Events.Timer.Subscribe(std::bind_front(&cwNotice::tmrFade_Timer, this));
}

void cwNotice::Centre(float ParentWidth) {
    W->Move(std::max(0.0f, (ParentWidth - W->Width()) / 2), W->Top(), W->Width(), W->Height());
}

void cwNotice::tmrFade_Timer() {
    ++Ticks;
    if (Ticks <= HoldTicks) return;
    Level = 1.0 - static_cast<double>(Ticks - HoldTicks) / FadeTicks;
    if (Level <= 0) {
        Level = 0;
        W->SetVisible(false);
        tmrFadeTimer.End();
        tmrFade = nullptr;
        return;
    }
    W->Refresh();
}

void cwNotice::W_Paint(cDrawContext& CC, double /*xAbs*/, double /*yAbs*/, double dx_Aligned,
                       double dy_Aligned, const Variant& /*UserObj*/) {
    // The text's colour has no opacity of its own: it fades from white towards the box's black.
    const auto Grey = static_cast<std::int32_t>(std::lround(255 * Level));
    CC.SelectFont("DejaVu Sans", FontPoints, Grey | Grey << 8 | Grey << 16, false, false, false, false);
    const double Needed = std::ceil(CC.TextWidth(Message)) + 2 * Padding;
    // Its drawing and its place are in the desktop's units, as Move's are.
    if (std::abs(Needed - W->ScaledWidth()) > 0.5) {
        const float Centre = W->Left() + W->ScaledWidth() / 2;
        W->Move(std::max(0.0f, Centre - static_cast<float>(Needed) / 2), W->Top(), static_cast<float>(Needed),
                W->ScaledHeight());
    }
    CC.Rectangle(0, 0, std::min(dx_Aligned, Needed), dy_Aligned, true);
    CC.SetSourceColor(Black, BoxOpacity * Level, 1.0);
    CC.Fill(false, nullptr);
    CC.DrawText(std::min(dx_Aligned, Needed) / 2, (dy_Aligned - EmPixels) / 2, Message, 1, 0.5, 0);
}
