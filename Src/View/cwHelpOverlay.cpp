#include "View/cwHelpOverlay.h"

#include "KitHandles.h"
#include "View/cwNotice.h"
#include "View/modKeys.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::string_view FontName = "DejaVu Sans";
constexpr double FontPoints = 10.0;
constexpr double TitlePoints = 12.0;
// The font's em in units, at 96 per inch.
constexpr double EmPerPoint = 96.0 / 72.0;
constexpr double LineHeight = 16;
constexpr double Padding = 14;
// The widest a text of the second column gets before it takes another line.
constexpr double WidestText = 430;
constexpr double ColumnGap = 18;
// The gap the panel keeps to the window's edges.
constexpr double Margin = 8;
constexpr std::int32_t Black = 0;
constexpr std::int32_t White = 0xFFFFFF;
constexpr std::int32_t KeyColour = 0x80E0FF; // a light yellow (red in the low byte)
constexpr std::int32_t Grey = 0xC8C8C8;
constexpr double Dimming = 0.35;
constexpr double PanelOpacity = 0.82;

} // namespace

cwHelpOverlay::cwHelpOverlay() : W(KitGraphics->NewWidgetCore()) {
    // A press or the wheel over the list is the picture's, as over the notice.
    W->SetTakesInput(false);
    Subscriptions.Add(W->Events.Paint, this, &cwHelpOverlay::W_Paint);
}

std::vector<cwHelpOverlay::cLine> cwHelpOverlay::Lines() {
    std::vector<cLine> Lines;
    for (const modKeys::cKeyAction& Row : modKeys::Table)
        Lines.push_back({modKeys::KeysText(Row), std::string(Row.Help)});
    for (const modKeys::cGesture& Gesture : modKeys::Gestures)
        Lines.push_back({std::string(Gesture.Label), std::string(Gesture.Help)});
    return Lines;
}

void cwHelpOverlay::SetShown(bool Shown, float Width, float Height) {
    Fit(Width, Height);
    W->SetVisible(Shown);
    W->Refresh();
}

void cwHelpOverlay::Fit(float Width, float Height) {
    W->Move(0, 0, Width, Height);
}

void cwHelpOverlay::W_Paint(cDrawContext& CC, double /*xAbs*/, double /*yAbs*/, double dx_Aligned,
                            double dy_Aligned, const Variant& /*UserObj*/) {
    const std::vector<cLine> List = Lines();
    // Measured at the full size; a smaller window scales everything by one factor.
    CC.SelectFont(FontName, FontPoints, White, true, false, false, false);
    double KeysWidth = 0;
    for (const cLine& Line : List)
        KeysWidth = std::max(KeysWidth, CC.TextWidth(Line.Keys));
    CC.SelectFont(FontName, FontPoints, White, false, false, false, false);
    // A long text takes more lines in place of a panel wider than a window.
    std::vector<std::vector<std::string>> Does;
    double DoesWidth = CC.TextWidth(Footer);
    std::size_t LineCount = 0;
    for (const cLine& Line : List) {
        Does.push_back(cwNotice::WrapLines(Line.Does, WidestText,
                                           [&CC](std::string_view Text) { return CC.TextWidth(Text); }));
        for (const std::string& Part : Does.back())
            DoesWidth = std::max(DoesWidth, CC.TextWidth(Part));
        LineCount += std::max<std::size_t>(Does.back().size(), 1);
    }
    CC.SelectFont(FontName, TitlePoints, White, true, false, false, false);
    const double TitleWidth = CC.TextWidth(Title);

    const double FullWidth = 2 * Padding + std::max(KeysWidth + ColumnGap + DoesWidth, TitleWidth);
    const double FullHeight = 2 * Padding + (static_cast<double>(LineCount) + 3) * LineHeight;
    const double Scale = std::clamp(
        std::min((dx_Aligned - 2 * Margin) / FullWidth, (dy_Aligned - 2 * Margin) / FullHeight), 0.0, 1.0);
    if (!(Scale > 0)) return;
    const double Width = FullWidth * Scale, Height = FullHeight * Scale, Line = LineHeight * Scale;
    const double Left = std::round((dx_Aligned - Width) / 2), Top = std::round((dy_Aligned - Height) / 2);

    CC.Rectangle(0, 0, dx_Aligned, dy_Aligned, true);
    CC.SetSourceColor(Black, Dimming, 1.0);
    CC.Fill(false, nullptr);
    CC.Rectangle(Left, Top, Width, Height, true);
    CC.SetSourceColor(Black, PanelOpacity, 1.0);
    CC.Fill(false, nullptr);

    // Each line is one em high, centred on its LineHeight.
    const auto TextTop = [&](double Row, double Points) {
        return Top + Padding * Scale + Row * Line + (Line - Points * Scale * EmPerPoint) / 2;
    };
    const double KeysLeft = Left + Padding * Scale, DoesLeft = KeysLeft + (KeysWidth + ColumnGap) * Scale;
    CC.SelectFont(FontName, TitlePoints * Scale, White, true, false, false, false);
    CC.DrawText(KeysLeft, TextTop(0, TitlePoints), Title, 0, 0.5, 0);
    double Row = 1.5;
    for (std::size_t I = 0; I < List.size(); ++I) {
        CC.SelectFont(FontName, FontPoints * Scale, KeyColour, true, false, false, false);
        CC.DrawText(KeysLeft, TextTop(Row, FontPoints), List[I].Keys, 0, 0.5, 0);
        CC.SelectFont(FontName, FontPoints * Scale, White, false, false, false, false);
        for (const std::string& Part : Does[I]) {
            CC.DrawText(DoesLeft, TextTop(Row, FontPoints), Part, 0, 0.5, 0);
            Row += 1;
        }
        if (Does[I].empty()) Row += 1;
    }
    CC.SelectFont(FontName, FontPoints * Scale, Grey, false, true, false, false);
    CC.DrawText(KeysLeft, TextTop(Row + 0.5, FontPoints), Footer, 0, 0.5, 0);
}
