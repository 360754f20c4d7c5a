// Bad input: button images that are broken or of odd sizes, band requests with values no view sends
// (NaN and infinite steps, sizes out of range), and zooms down to the last step of a double.

#include "BandReference.h"
#include "GlowButton/cwGlowButton.h"
#include "View/cUndoRedo.h"
#include "View/cwNotice.h"
#include "View/cwOrvaneView.h"
#include "View/modNavigation.h"
#include "cOrvaneThread.h"
#include "cViewerRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

struct cBandCase {
    const char* Name;
    std::int32_t RowStartIdx, RowCount, RowWidth;
    double MX, MY, xStep, yStep;
};

void PrintTo(const cBandCase& Case, std::ostream* Out) {
    *Out << Case.Name;
}

class BadBandRequest : public ::testing::TestWithParam<cBandCase> {};

// Whatever the request, the worker writes only inside its band rows and only the columns it was
// asked for, and what it writes is the palette colour of the scalar iteration of each point.
TEST_P(BadBandRequest, StaysInsideItsBufferAndAgreesWithTheScalarIteration) {
    const cBandCase& C = GetParam();
    auto Worker = std::make_unique<cOrvaneThread>();
    constexpr std::uint32_t Untouched = 0x5A5A5A5Au;
    Worker->RowBuffer.fill(Untouched);

    const Variant Result =
        Worker->CalcOrvanePart(C.RowStartIdx, C.RowCount, C.RowWidth, C.MX, C.MY, C.xStep, C.yStep);
    const std::int32_t Rows = Result.Element(2).ToInt32();
    EXPECT_EQ(Rows, std::clamp(C.RowCount, 1, cOrvaneThread::MaxRows));
    EXPECT_EQ(Result.Element(0).ToIntPtr(), reinterpret_cast<std::intptr_t>(Worker->RowBuffer.data()));
    EXPECT_EQ(Result.Element(3).ToInt32(), cOrvaneThread::RowStride);

    const std::int32_t Columns = std::clamp(C.RowWidth, 0, cOrvaneThread::RowPixels);
    const cBandView Plane{C.MX, C.MY, C.xStep, C.yStep};
    const auto Palette = ReferencePalette();
    int Wrong = 0;
    for (std::int32_t k = 0; k < cOrvaneThread::MaxRows; ++k)
        for (std::int32_t Column = 0; Column < cOrvaneThread::RowPixels; ++Column) {
            const std::uint32_t Pixel =
                Worker->RowBuffer[static_cast<std::size_t>(k * cOrvaneThread::RowPixels + Column)];
            const bool Written = k < Rows && Column < Columns;
            const std::uint32_t Expected =
                Written ? ReferencePixel(Palette, Plane, std::int64_t{C.RowStartIdx} + k, Column) : Untouched;
            if (Pixel != Expected && Wrong++ < 5)
                ADD_FAILURE() << "band row " << k << ", column " << Column << ": 0x" << std::hex << Pixel
                              << ", expected 0x" << Expected << std::dec
                              << (Written ? "" : " (outside the request)");
        }
    EXPECT_EQ(Wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Worker, BadBandRequest,
    ::testing::Values(cBandCase{"NaNSteps", 0, 8, 64, -2.0, -1.2, NaN, NaN},
                      cBandCase{"NaNOrigin", 0, 8, 64, NaN, -1.2, 0.01, 0.01},
                      cBandCase{"InfiniteSteps", 0, 8, 64, -2.0, -1.2, Inf, -Inf},
                      cBandCase{"InfiniteOrigin", 0, 8, 64, -Inf, Inf, 0.01, 0.01},
                      cBandCase{"HugeSteps", 0, 8, 64, -2.0, -1.2, 1e308, 1e308},
                      cBandCase{"ZeroSteps", 0, 8, 64, -0.1, 0.1, 0.0, 0.0},
                      cBandCase{"SubnormalSteps", 0, 8, 64, -0.75, 0.1, 4.9e-324, 4.9e-324},
                      cBandCase{"RowsBeyondTheBuffer", 0, 100, 64, -2.0, -1.2, 0.01, 0.01},
                      cBandCase{"NegativeRowCount", 0, -5, 64, -2.0, -1.2, 0.01, 0.01},
                      cBandCase{"WiderThanABandRow", 0, 8, 5000, -2.0, -1.2, 0.001, 0.01},
                      cBandCase{"NoColumns", 0, 8, 0, -2.0, -1.2, 0.01, 0.01},
                      cBandCase{"NegativeWidth", 0, 8, -7, -2.0, -1.2, 0.01, 0.01},
                      cBandCase{"LastRows", 2147483640, 8, 16, -2.0, -1.2, 0.01, 1e-12}),
    [](const auto& Info) { return std::string(Info.param.Name); });

class BadInputOnTheKit : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureKitLoaded(); }
};

// A button image of an odd size still gives a button of one fifth of it, rounded down, that paints,
// glows and clicks without failing.
TEST_F(BadInputOnTheKit, ButtonStripsOfOddSizesGiveButtonsThatWork) {
    struct cStrip {
        std::int32_t Width, Height, ButtonHeight;
    };
    for (const cStrip& S :
         {cStrip{24, 7, 1}, cStrip{24, 3, 0}, cStrip{0, 0, 0}, cStrip{1, 1, 0}, cStrip{24, 121, 24}}) {
        SCOPED_TRACE(std::to_string(S.Width) + " x " + std::to_string(S.Height));
        KitGraphics->ImageStore()->AddSurface("Odd",
                                              KitGraphics->NewSurface(S.Width, S.Height, 0, Variant(), 0, 0));
        auto Form = KitGraphics->FormSet()->CreateForm(2, "odd button", true, 100, 80, 0);
        int Clicks = 0;
        const auto Clicking = Form->Events.BubblingEvent.Subscribe(
            [&](const std::shared_ptr<cDispatch>&, const std::string& EventName, std::span<const Variant>) {
                Clicks += EventName == "W_Click";
            });
        auto Button = std::make_shared<cwGlowButton>();
        Form->Widgets()->Add(Button, "Odd", 10, 10, 0, 0, true, 0);
        EXPECT_EQ(Button->Widget()->UnitWidth(), static_cast<float>(S.Width));
        EXPECT_EQ(Button->Widget()->UnitHeight(), static_cast<float>(S.ButtonHeight));
        Form->Show(0, Variant(), 0);

        // Hover, press and release over it, and let its fade run.
        SDL_Event Motion = MouseMotionEvent(Form->NativeWindowId(), 0, 10, 10);
        SDL_PushEvent(&Motion);
        for (const Uint32 Type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event Press = MouseButtonEvent(Form->NativeWindowId(), Type, SDL_BUTTON_LEFT, 10, 10);
            SDL_PushEvent(&Press);
        }
        cViewerRig::RunUntil([] { return false; }, 0.4);
        // A button with no height has nothing under the pointer to click.
        EXPECT_EQ(Clicks, S.ButtonHeight > 0 && S.Width > 0 ? 1 : 0);
        Form->Close();
        cViewerRig::RunUntil([] { return false; }, 0.05);
    }
}

TEST_F(BadInputOnTheKit, BrokenButtonImageFilesFailNamingTheFile) {
    const fs::path Dir = fs::temp_directory_path() / ("orvane-images-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    std::ifstream Real(BasePath() + "Res/Undo.png", std::ios::binary);
    const std::vector<char> Png((std::istreambuf_iterator<char>(Real)), std::istreambuf_iterator<char>());
    ASSERT_GT(Png.size(), 100u);
    const auto Write = [&](const char* Name, std::vector<char> Bytes) {
        std::ofstream(Dir / Name, std::ios::binary)
            .write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
        return (Dir / Name).string();
    };
    std::vector<char> Corrupt = Png;
    for (std::size_t I = Png.size() / 3; I < Png.size() * 2 / 3; ++I)
        Corrupt[I] = static_cast<char>(Corrupt[I] ^ 0x55);
    const std::string Files[] = {
        Write("Half.png", std::vector<char>(Png.begin(), Png.begin() + static_cast<long>(Png.size() / 2))),
        Write("HeaderOnly.png", std::vector<char>(Png.begin(), Png.begin() + 8)),
        Write("Empty.png", {}),
        Write("Corrupt.png", Corrupt),
    };
    for (const std::string& File : Files) {
        std::string Message = "(no failure)";
        try {
            KitGraphics->ImageStore()->AddImageFile("Broken", File, 0, 0, 0, 0, 0);
        } catch (const std::exception& Failure) {
            Message = Failure.what();
        }
        EXPECT_NE(Message.find(File), std::string::npos)
            << "the report should name " << File << ": " << Message;
    }
    EXPECT_FALSE(KitGraphics->ImageStore()->Exists("Broken"));
    fs::remove_all(Dir);
}

// Zooms into a spot again and again, each time to a few pixels of the last picture: the rectangle
// comes down to the last steps a double can tell apart, every picture on the way finishes and
// matches the iteration of its points, and the zoom past them goes on to a rectangle that only the
// exact form holds, its doubles the nearest ones.
TEST_F(BadInputOnTheKit, ZoomsDownToTheLastStepOfADoubleWithExactPicturesAndOnPastIt) {
    cViewerRig Rig;
    const auto& View = *Rig.View();
    ASSERT_TRUE(Rig.WaitForFirstPicture());
    Rig.Resize(160, 120);
    Rig.Drain();
    ASSERT_TRUE(Rig.WaitForPicture());
    double Smallest = View.GetCoords().Width;
    for (int Zoom = 0; Zoom < 40; ++Zoom) {
        const auto Entries = View.GetHistory().Count();
        Rig.Drag(SDL_BUTTON_LEFT, 70, 50, 73, 53);
        Rig.Drain();
        ASSERT_EQ(View.GetHistory().Count(), Entries + 1) << "zoom " << Zoom << " was refused";
        const auto& C = View.GetCoords();
        if (!modNavigation::Resolvable({C.x, C.y, C.Width, C.Height}, 160, 120)) break;
        ASSERT_TRUE(Rig.WaitForPicture()) << "zoom " << Zoom << " to " << View.GetCoords().ToString();
        Smallest = std::min(Smallest, std::abs(View.GetCoords().Width));
        ExpectExactPicture(View);
        if (HasFailure()) return;
    }
    EXPECT_FALSE(View.GetNotice() && View.GetNotice()->Widget()->Visible()) << View.GetNotice()->Text();
    // The last double picture is within a few hundred steps of a double of the end.
    EXPECT_LE(Smallest, std::abs(View.GetCoords().x) * 1e-12) << "the zooms stopped short of the limit";
    const auto& C = View.GetCoords();
    ASSERT_FALSE(modNavigation::Resolvable({C.x, C.y, C.Width, C.Height}, 160, 120))
        << "40 zooms stayed in doubles";
    const cExactRect Exact = C.Exact();
    EXPECT_FALSE(Exact.IsDoubles());
    EXPECT_EQ(Exact.x.ToDouble(), C.x);
    EXPECT_EQ(Exact.Width.ToDouble(), C.Width);
}

} // namespace
