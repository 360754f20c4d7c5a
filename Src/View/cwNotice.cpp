#include "View/cwNotice.h"

#include "KitHandles.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double FontPoints = 10.0;
// The gap the notice keeps to the top and the right of its parent and to the buttons.
constexpr float Margin = 6;
constexpr float Top = 8;
constexpr float LineHeight = 18;
constexpr float VerticalPadding = 4;
constexpr float Padding = 12;
// Beside the buttons a box narrower than this would wrap every few words: it goes below them.
constexpr float NarrowestBeside = 160;
// A box never gets narrower than a few characters, however narrow the window.
constexpr float NarrowestBox = 2 * Padding + 24;
// A first guess of a character's width, until the first paint measures the text.
constexpr float GuessedCharWidth = 8;
// The font's em in pixels, at 96 pixels per inch.
constexpr double EmPixels = FontPoints * 96 / 72;
constexpr std::int32_t Black = 0;
constexpr double BoxOpacity = 0.65;

// Drops the last UTF-8 character of Line.
void DropLastCharacter(std::string& Line) {
    while (!Line.empty() && (static_cast<unsigned char>(Line.back()) & 0xC0) == 0x80)
        Line.pop_back();
    if (!Line.empty()) Line.pop_back();
}

} // namespace

cwNotice::cwNotice() : W(KitGraphics->NewWidgetCore()) {
    // A drag or a click that starts on the notice is the picture's.
    W->SetTakesInput(false);
    Subscriptions.Add(W->Events.Paint, this, &cwNotice::W_Paint);
}

std::vector<std::string> cwNotice::WrapLines(std::string_view Text, double MaxWidth,
                                             const std::function<double(std::string_view)>& Measure) {
    std::string Plain(Text);
    for (char& C : Plain)
        if (static_cast<unsigned char>(C) < 0x20 || C == 0x7f) C = ' ';
    const auto InsideACharacter = [&Plain](std::size_t At) {
        return At < Plain.size() && (static_cast<unsigned char>(Plain[At]) & 0xC0) == 0x80;
    };
    const auto SkipBlanks = [&Plain](std::size_t At) {
        while (At < Plain.size() && Plain[At] == ' ')
            ++At;
        return At;
    };

    std::vector<std::string> Lines;
    std::size_t At = SkipBlanks(0);
    while (At < Plain.size() && Lines.size() < MostLines) {
        const std::string_view Rest = std::string_view(Plain).substr(At);
        std::size_t Taken = 0;
        if (Measure(Rest) <= MaxWidth) {
            Taken = Rest.size();
        } else {
            // The most whole words that fit.
            for (std::size_t Blank = Rest.find(' '); Blank != std::string_view::npos;
                 Blank = Rest.find(' ', Blank + 1)) {
                if (Measure(Rest.substr(0, Blank)) > MaxWidth) break;
                Taken = Blank;
            }
            if (Taken == 0) {
                // A word wider than a line by itself (a long path) is broken: halving finds the longest
                // part that fits in a few measurements.
                const std::size_t WordEnd = std::min(Rest.find(' '), Rest.size());
                std::size_t Fits = 0, TooWide = WordEnd;
                while (TooWide - Fits > 1) {
                    const std::size_t Middle = (Fits + TooWide) / 2;
                    (Measure(Rest.substr(0, Middle)) <= MaxWidth ? Fits : TooWide) = Middle;
                }
                // Never half a character, and at least one a line.
                Taken = Fits;
                while (Taken > 0 && InsideACharacter(At + Taken))
                    --Taken;
                if (Taken == 0)
                    for (Taken = 1; InsideACharacter(At + Taken);)
                        ++Taken;
            }
        }
        std::string Line(Rest.substr(0, Taken));
        while (!Line.empty() && Line.back() == ' ')
            Line.pop_back();
        Lines.push_back(std::move(Line));
        At = SkipBlanks(At + Taken);
    }
    if (At < Plain.size() && !Lines.empty()) {
        // More than the lines hold: the last one ends with an ellipsis, within the width.
        static constexpr std::string_view Ellipsis = "\xE2\x80\xA6";
        std::string& Last = Lines.back();
        while (!Last.empty() && Measure(Last + std::string(Ellipsis)) > MaxWidth)
            DropLastCharacter(Last);
        Last += Ellipsis;
    }
    return Lines;
}

bool cwNotice::Beside() const {
    return Room.Width - Room.ClearRight - 2 * Margin >= NarrowestBeside;
}

float cwNotice::MaxBoxWidth() const {
    return std::max(Beside() ? Room.Width - Room.ClearRight - 2 * Margin : Room.Width - 2 * Margin,
                    NarrowestBox);
}

float cwNotice::BoxTop() const {
    return Beside() ? Top : std::max(Top, Room.ClearBottom + Margin);
}

void cwNotice::Place(float Width, float Height) {
    const float Lowest = Beside() ? Room.ClearRight + Margin : Margin;
    // Centred in the window, unless that would put it over the buttons or past the right edge.
    const float Left = std::max(Lowest, std::min((Room.Width - Width) / 2, Room.Width - Margin - Width));
    W->Move(std::max(0.0f, Left), BoxTop(), Width, Height);
}

void cwNotice::Show(std::string_view Text, cNoticeKind Kind, const cArea& Area) {
    Message = Text;
    Shown = Kind;
    Room = Area;
    Level = 1;
    Ticks = 0;
    // The first paint measures the text and sets the box's size; until then a guess.
    const float Widest = MaxBoxWidth();
    const float TextWidth = static_cast<float>(Message.size()) * GuessedCharWidth;
    const float Lines =
        std::clamp(std::ceil(TextWidth / (Widest - 2 * Padding)), 1.0f, static_cast<float>(MostLines));
    Place(std::min(Widest, TextWidth + 2 * Padding), Lines * LineHeight + 2 * VerticalPadding);
    W->SetVisible(true);
    W->Refresh();
    // Replacing the timer drops the running one.
    tmrFade = KitRoot->NewTimer(TickMs, true, Variant());
    tmrFadeTimer = tmrFade->Events.Timer.Subscribe(std::bind_front(&cwNotice::tmrFade_Timer, this));
}

void cwNotice::Centre(const cArea& Area) {
    Room = Area;
    // Its place and size are in the parent's units, as Move's are; the next paint wraps the text anew.
    Place(std::min(W->UnitWidth(), MaxBoxWidth()), W->UnitHeight());
    if (W->Visible()) W->Refresh();
}

void cwNotice::tmrFade_Timer() {
    ++Ticks;
    const std::int32_t HoldTicks = Shown == cNoticeKind::Error ? ErrorHoldTicks : InformationHoldTicks;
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
    const std::vector<std::string> Lines = WrapLines(
        Message, MaxBoxWidth() - 2 * Padding, [&CC](std::string_view Line) { return CC.TextWidth(Line); });
    double Widest = 0;
    for (const std::string& Line : Lines)
        Widest = std::max(Widest, CC.TextWidth(Line));
    const double NeededWidth = std::ceil(Widest) + 2 * Padding;
    const double NeededHeight =
        static_cast<double>(std::max<std::size_t>(Lines.size(), 1)) * LineHeight + 2 * VerticalPadding;
    // Its drawing and its place are in the desktop's units, as Move's are.
    if (std::abs(NeededWidth - W->UnitWidth()) > 0.5 || std::abs(NeededHeight - W->UnitHeight()) > 0.5)
        Place(static_cast<float>(NeededWidth), static_cast<float>(NeededHeight));
    const double BoxWidth = std::min(dx_Aligned, NeededWidth);
    CC.Rectangle(0, 0, BoxWidth, std::min(dy_Aligned, NeededHeight), true);
    CC.SetSourceColor(Black, BoxOpacity * Level, 1.0);
    CC.Fill(false, nullptr);
    for (std::size_t I = 0; I < Lines.size(); ++I)
        CC.DrawText(BoxWidth / 2,
                    VerticalPadding + static_cast<double>(I) * LineHeight + (LineHeight - EmPixels) / 2,
                    Lines[I], 1, 0.5, 0);
}
