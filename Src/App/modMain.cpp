#include "App/modMain.h"

#include "App/cCommandLine.h"
#include "App/cfMain.h"
#include "App/modPictureFiles.h"
#include "GlowButton/cwGlowButton.h"
#include "View/cwOrvaneView.h"
#include "View/modStepLimit.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>

namespace {

std::shared_ptr<cfMain> MainWindowInstance;

// Lets go of the program's kit objects in the order that keeps the kit alive for each of them: the
// window and its workers first, then the three globals. Without it they would be released by the
// program's static destruction, after the kit's own statics are gone.
class cKitTeardown {
public:
    cKitTeardown() = default;
    cKitTeardown(const cKitTeardown&) = delete;
    cKitTeardown& operator=(const cKitTeardown&) = delete;
    ~cKitTeardown() {
        ReleaseMainWindow();
        KitGraphics.reset();
        KitThreads.reset();
        KitRoot.reset();
    }
};

} // namespace

cfMain& MainWindow() {
    if (!MainWindowInstance) MainWindowInstance = std::make_shared<cfMain>();
    return *MainWindowInstance;
}

void ReleaseMainWindow() {
    MainWindowInstance.reset();
}

void AddButtonImages(const std::string& Base) {
    for (const std::string Plain : {"Undo", "Redo"})
        for (const std::string& Key : {Plain, Plain + std::string(cwGlowButton::DenseStripSuffix)})
            KitGraphics->ImageStore()->AddImageFile(Key, Base + "Res/" + Key + ".png", 0, 0, 0, 0, 0);
}

int ReportStartupFailure(std::string Reason) {
    for (char& C : Reason)
        if (C == '\n' || C == '\r') C = ' ';
    std::fprintf(stderr, "Orvane: %s\n", Reason.c_str());
    // Started from a desktop's menu, the program has no terminal that would show the line. Without a
    // display the box shows nothing, and the line above is the report.
    ShowFailureBox("Orvane cannot start", Reason);
    return 1;
}

void ShowFailureBox(std::string_view Title, const std::string& Reason) {
    const char* NoBox = std::getenv("ORVANE_NO_MESSAGE_BOX");
    if (KitGraphics && (NoBox == nullptr || NoBox[0] == '\0'))
        KitGraphics->FormSet()->ShowErrorMessage(Title, Reason);
}

namespace {

// Main once the failures of its steps have a place to be reported.
int ShowAndRun(const cCommandLine& Line) {
    const std::string Base = BasePath();

    StartKit(Base);
    AddButtonImages(Base);

    std::optional<cExactRect> Start = Line.View;
    std::int32_t StepLimit = modStepLimit::Default, Palette = 0, Shift = 0;
    bool DeepPath = false, Smooth = false;
    if (!Line.PictureFile.empty()) {
        try {
            const modPictureFiles::cPictureSettings Picture = modPictureFiles::ReadPicture(Line.PictureFile);
            Start = Picture.View;
            StepLimit = Picture.StepLimit;
            DeepPath = Picture.DeepPath;
            Palette = modPictureFiles::PaletteOfPicture(Line.PictureFile);
            Shift = modPictureFiles::ShiftOfPicture(Line.PictureFile);
            Smooth = modPictureFiles::SmoothOfPicture(Line.PictureFile);
        } catch (const std::exception& Failure) {
            const int Status = cCommandLine::ReportBadArgument(Failure.what());
            // Opened from a desktop's "Open with", the program has no terminal: the box says it too.
            ShowFailureBox("Orvane cannot open the picture", Failure.what());
            return Status;
        }
    }
    // --steps is the user's word now; it goes before what a picture was saved with.
    if (Line.StepLimit) StepLimit = *Line.StepLimit;
    if (Line.Palette) Palette = *Line.Palette;
    if (Start) MainWindow().OrvaneView->StartAt(*Start);
    if (StepLimit != modStepLimit::Default) MainWindow().OrvaneView->SetStepLimit(StepLimit);
    if (DeepPath) MainWindow().OrvaneView->SetDeepPath(true);
    if (Palette != 0) MainWindow().OrvaneView->SetPalette(Palette);
    if (Shift != 0) MainWindow().OrvaneView->SetColourOffset(Shift);
    if (Smooth) MainWindow().OrvaneView->SetSmooth(true);

    // The window manager shows the same drawing that the desktop's menus show for the program.
    const auto Icon = KitGraphics->ImageStore()->AddImageFile("Icon", Base + "Res/Orvane.png", 0, 0, 0, 0, 0);

    MainWindow().Form->SetIcon(Icon);
    MainWindow().Form->Show(0, Variant(), 0);
    KitGraphics->FormSet()->RunMessageLoop(0, true);
    return 0;
}

} // namespace

int Main(const cCommandLine& Line) {
    // Number text (the caption's rectangle) uses the user's decimal separator.
    std::setlocale(LC_NUMERIC, "");
    const cKitTeardown Teardown;
    try {
        return ShowAndRun(Line);
    } catch (const std::exception& Failure) {
        // Reported while the kit is still there to show it.
        return ReportStartupFailure(Failure.what());
    }
}
