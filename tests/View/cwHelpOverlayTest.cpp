// The list of the keys and gestures, on stand-ins of the kit (every character 7 units wide): it
// draws every row of the key table and every gesture, so it cannot leave out what a key does, and
// it fits a small window by drawing smaller.

#include "View/cwHelpOverlay.h"
#include "Support/FakeGraphics.h"
#include "View/modKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct cDrawn {
    std::vector<std::string> Texts;
    double SmallestFont = 1e9;
};

cDrawn PaintAt(float Width, float Height) {
    cwHelpOverlay Help;
    Help.SetShown(true, Width, Height);
    EXPECT_TRUE(Help.Shown());
    EXPECT_FALSE(Help.Widget()->TakesInput()) << "presses and the wheel are the picture's";
    EXPECT_EQ(Help.Widget()->UnitWidth(), Width);
    cFakeDrawContext CC;
    Help.Widget()->Events.Paint(CC, 0, 0, Width, Height, Variant());
    cDrawn Drawn{CC.Texts};
    for (const std::string& Call : CC.Calls) {
        if (Call.rfind("SelectFont(", 0) != 0) continue;
        Drawn.SmallestFont = std::min(Drawn.SmallestFont, std::stod(Call.substr(Call.rfind(", ") + 2)));
    }
    // Every text lies inside the window.
    for (const std::string& Call : CC.Calls) {
        if (Call.rfind("DrawText(", 0) != 0) continue;
        const double x = std::stod(Call.substr(9)), y = std::stod(Call.substr(Call.find(", ") + 2));
        EXPECT_GE(x, 0) << Call;
        EXPECT_LE(x, Width) << Call;
        EXPECT_GE(y, 0) << Call;
        EXPECT_LE(y, Height) << Call;
    }
    return Drawn;
}

bool Has(const std::vector<std::string>& Texts, const std::string& Text) {
    return std::find(Texts.begin(), Texts.end(), Text) != Texts.end();
}

// The texts drawn, one after the other with a blank between: a text that takes two lines reads whole.
std::string Joined(const std::vector<std::string>& Texts) {
    std::string Text;
    for (const std::string& Part : Texts)
        Text += Part + " ";
    return Text;
}

TEST(HelpOverlay, DrawsEveryKeyAndGestureWithWhatItDoes) {
    cFakeGraphicsScope Kit;
    for (const auto& [Width, Height] : {std::pair{1600.0f, 1200.0f}, std::pair{320.0f, 200.0f}}) {
        SCOPED_TRACE(std::to_string(Width) + " x " + std::to_string(Height));
        const cDrawn Drawn = PaintAt(Width, Height);
        for (const modKeys::cKeyAction& Row : modKeys::Table) {
            EXPECT_TRUE(Has(Drawn.Texts, modKeys::KeysText(Row))) << Row.Name;
            EXPECT_NE(Joined(Drawn.Texts).find(std::string(Row.Help)), std::string::npos) << Row.Name;
            for (const modKeys::cChord& Chord : Row.Chords) {
                if (Chord.KeyCode == 0) continue;
                EXPECT_NE(modKeys::KeysText(Row).find(Chord.Label), std::string::npos) << Chord.Label;
            }
        }
        for (const modKeys::cGesture& Gesture : modKeys::Gestures) {
            EXPECT_TRUE(Has(Drawn.Texts, std::string(Gesture.Label)));
            EXPECT_NE(Joined(Drawn.Texts).find(std::string(Gesture.Help)), std::string::npos)
                << Gesture.Label;
        }
        EXPECT_TRUE(Has(Drawn.Texts, std::string(cwHelpOverlay::Footer)));
        // The whole list fits a large window at its full size; a small window shows it smaller.
        if (Width >= 1600)
            EXPECT_EQ(Drawn.SmallestFont, 10.0);
        else
            EXPECT_LT(Drawn.SmallestFont, 10.0);
    }
}

} // namespace
