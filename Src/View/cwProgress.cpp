/*
 * Shows how far a long computation is in a small box that a repeating timer keeps up to date.
 * Start resets the counts and the clock and arms the timer; the caller then reports rows through
 * SetDone, which paints nothing itself. Each tick builds the text, and only a changed text or a
 * hidden box leads to a repaint, where W_Paint draws the stored text and the bar. Stop ends the
 * ticks and hides the box.
 */
#include "View/cwProgress.h"

#include "KitHandles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

constexpr double FontPoints = 10.0;
// 10 points at 96 pixels to the inch are 10 * 96 / 72 = 13.3 pixels; W_Paint centres the text's
// line with it.
constexpr double EmPixels = FontPoints * 96 / 72;
constexpr float BoxWidth = 260;
constexpr float BoxHeight = 30;
// The gap to the window's bottom edge.
constexpr float Bottom = 12;
constexpr double BarHeight = 3;
constexpr std::int32_t Black = 0;
constexpr std::int32_t White = 0xFFFFFF;
constexpr std::int32_t BarColour = 0xFFC040; // a light blue (red in the low byte)

} // namespace

cwProgress::cwProgress() : W(KitGraphics->NewWidgetCore()) {
    // A drag that starts on the box is the picture's.
    W->SetTakesInput(false);
    Subscriptions.Add(W->Events.Paint, this, &cwProgress::W_Paint);
}

void cwProgress::Start(std::int64_t Rows, float Width, float Height) {
    // At least 1, because Text and W_Paint divide by Total.
    Total = std::max<std::int64_t>(Rows, 1);
    Done = 0;
    Ticks = 0;
    Shown.clear();
    Started = std::chrono::steady_clock::now();
    if (W->Visible()) W->SetVisible(false);
    Fit(Width, Height);
    // Replacing the timer drops the running one.
    tmrTick = KitRoot->NewTimer(TickMs, true, Variant());
    tmrTickTimer = tmrTick->Events.Timer.Subscribe(std::bind_front(&cwProgress::tmrTick_Timer, this));
}

void cwProgress::Stop() {
    tmrTickTimer.End();
    tmrTick = nullptr;
    if (W->Visible()) W->SetVisible(false);
}

void cwProgress::Fit(float Width, float Height) {
    const float BoxW = std::min(BoxWidth, std::max(Width - 12, 0.0f));
    W->Move(std::max(0.0f, (Width - BoxW) / 2), std::max(0.0f, Height - Bottom - BoxHeight), BoxW, BoxHeight);
}

std::string cwProgress::Text() const {
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
    // The integer division rounds down, so 100 appears only once every row is done: 299 of 300
    // rows give 99.
    const auto Percent = static_cast<long long>(100 * std::clamp<std::int64_t>(Done, 0, Total) / Total);
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "computing: %lld %% of the rows, %.1f s", Percent, Seconds);
    return Buffer;
}

void cwProgress::tmrTick_Timer() {
    ++Ticks;
    // Ticks 1 and 2 stand for 200 and 400 ms and return here; tick 3, at 600 ms, is the first that
    // can show the box.
    if (Ticks * TickMs < QuietMs) return;
    const std::string Now = Text();
    if (Now == Shown && W->Visible()) return;
    Shown = Now;
    if (!W->Visible()) W->SetVisible(true);
    W->Refresh();
}

void cwProgress::W_Paint(cDrawContext& CC, double /*xAbs*/, double /*yAbs*/, double dx_Aligned,
                         double dy_Aligned, const Variant& /*UserObj*/) {
    CC.Rectangle(0, 0, dx_Aligned, dy_Aligned, true);
    CC.SetSourceColor(Black, 0.7, 1.0);
    CC.Fill(false, nullptr);
    // The bar along the bottom edge grows with the rows done.
    const double Share =
        static_cast<double>(std::clamp<std::int64_t>(Done, 0, Total)) / static_cast<double>(Total);
    // The bar takes its share of the width from Done as it is at the paint, unrounded, so it can
    // be slightly ahead of the percentage in Shown.
    CC.Rectangle(0, dy_Aligned - BarHeight, dx_Aligned * Share, BarHeight, true);
    CC.SetSourceColor(BarColour, 1.0, 1.0);
    CC.Fill(false, nullptr);
    CC.SelectFont("DejaVu Sans", FontPoints, White, false, false, false, false);
    CC.DrawText(dx_Aligned / 2, (dy_Aligned - BarHeight - EmPixels) / 2, Shown, 1, 0.5, 0);
}
