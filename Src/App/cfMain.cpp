#include "App/cfMain.h"

#include "App/cPosterSave.h"
#include "App/modMain.h"
#include "App/modPictureFiles.h"
#include "GlowButton/cwGlowButton.h"
#include "View/cwHelpOverlay.h"
#include "View/cwNotice.h"
#include "View/cwOrvaneView.h"
#include "View/cwProgress.h"
#include "View/modKeys.h"

#include <cmath>
#include <cstdio>
#include <exception>

cfMain::cfMain() {
    Form = KitGraphics->FormSet()->CreateForm(
        2, "MainWindow (BackGround is automatically stretched on Resize)", true, StartWidth, StartHeight, 0);
    Subscriptions.Add(Form->Events.ResizeWithDimensions, this, &cfMain::Form_ResizeWithDimensions);
    Subscriptions.Add(Form->Events.BubblingEvent, this, &cfMain::Form_BubblingEvent);
    Subscriptions.Add(Form->Events.KeyDown, this, &cfMain::Form_KeyDown);
    Form->PlaceOnDisplay(KitRoot->DisplayList()->Item(1));

    // The view is sized by the window's first ResizeWithDimensions and shows itself with its first picture.
    OrvaneView = std::dynamic_pointer_cast<cwOrvaneView>(
        Form->Widgets()->Add(std::make_shared<cwOrvaneView>(), "OrvaneView", 0, 0, 0, 0, false, 0));
    // Each button takes the size of one frame of its image when it enters the tree.
    OrvaneView->Widgets()->Add(std::make_shared<cwGlowButton>(), "Undo", 6, 8, 0, 0, true, 0);
    OrvaneView->Widgets()->Add(std::make_shared<cwGlowButton>(), "Redo", 32, 8, 0, 0, true, 0);
    // Over the view, and not inside it: the view and its children are hidden until the first picture,
    // and a key pressed before it (Ctrl+S, ] during a slow first picture) is answered at once.
    OrvaneView->ShowNoticesIn(std::dynamic_pointer_cast<cwNotice>(
        Form->Widgets()->Add(std::make_shared<cwNotice>(), "Notice", 0, 0, 0, 0, false, 0)));
    // Over the view like the notice, so it shows over the black window before the first picture too.
    OrvaneView->ShowProgressIn(std::dynamic_pointer_cast<cwProgress>(
        Form->Widgets()->Add(std::make_shared<cwProgress>(), "Progress", 0, 0, 0, 0, false, 0)));
    // Over everything else, and over the black window before the first picture too.
    Help = std::dynamic_pointer_cast<cwHelpOverlay>(
        Form->Widgets()->Add(std::make_shared<cwHelpOverlay>(), "Help", 0, 0, 0, 0, false, 0));
}

cfMain::~cfMain() = default;

std::string cfMain::ElapsedTimeText(float Seconds) {
    const float Milliseconds = 1000.0f * Seconds;
    // std::round rounds halves away from zero, as the caption's number format does.
    return std::to_string(static_cast<long long>(std::round(Milliseconds))) + " msec";
}

void cfMain::Form_ResizeWithDimensions(std::int32_t NewWidth, std::int32_t NewHeight) {
    OrvaneView->Widget()->Move(0.0f, 0.0f, static_cast<float>(NewWidth), static_cast<float>(NewHeight));
    Help->Fit(static_cast<float>(NewWidth), static_cast<float>(NewHeight));
}

void cfMain::Form_BubblingEvent(const std::shared_ptr<cDispatch>& Sender, const std::string& EventName,
                                std::span<const Variant> P) {
    if (!std::dynamic_pointer_cast<cwOrvaneView>(Sender) || EventName != "OrvaneSetDone") return;
    const auto Param = [P](std::size_t I) { return I < P.size() ? P[I] : Variant(); };

    const std::string ImageKey = Param(0).ToText();
    Form->Root()->SetImageKey(ImageKey);
    Form->SetFormImageKey(ImageKey);
    Form->SetCaption("WorkerThreads: " + std::to_string(KitRoot->CpuCoreCount()) + ", Time needed: " +
                     ElapsedTimeText(Param(1).ToSingle()) + ", OrvaneSet: " + Param(2).ToText());
}

void cfMain::Form_KeyDown(std::int32_t KeyCode, std::int32_t Shift) {
    const modKeys::cKeyAction* Key = modKeys::Find(KeyCode, Shift);
    if (Key == nullptr) return;
    const auto Core = OrvaneView->Widget();
    // Escape closes the list first; every other key acts as ever, so the list can stay open while
    // the user tries the keys it names.
    if (Help->Shown() && Key->Action == modKeys::cAction::CancelSelection)
        return Help->SetShown(false, Core->UnitWidth(), Core->UnitHeight());
    switch (Key->Action) {
    case modKeys::cAction::ShowHelp:
        return Help->SetShown(!Help->Shown(), Core->UnitWidth(), Core->UnitHeight());
    case modKeys::cAction::FullScreen:
        return Form->SetFullScreen(!Form->FullScreen());
    case modKeys::cAction::SavePicture:
        return SavePicture();
    case modKeys::cAction::SavePoster:
        return SavePoster();
    case modKeys::cAction::CancelSelection:
        // A poster being computed is what Escape stops first.
        if (PosterSave && PosterSave->Running()) return PosterSave->Cancel();
        OrvaneView->Act(Key->Action);
        return;
    case modKeys::cAction::CopyPlace:
        KitGraphics->FormSet()->SetClipboardText(OrvaneView->LocationText());
        return OrvaneView->Notify("copied " + OrvaneView->LocationText(), cNoticeKind::Information);
    case modKeys::cAction::PastePlace:
        OrvaneView->GoToText(KitGraphics->FormSet()->ClipboardText());
        return;
    default:
        OrvaneView->Act(Key->Action);
    }
}

void cfMain::SavePicture() {
    const auto Picture = OrvaneView->OpaqueFinishedPicture();
    if (!Picture || !OrvaneView->GetFinishedRect())
        return OrvaneView->Notify("nothing saved: no picture is finished yet", cNoticeKind::Error);
    try {
        const auto Path = modPictureFiles::SavePicture(
            Picture, *OrvaneView->GetFinishedRect(), OrvaneView->GetFinishedStepLimit(),
            OrvaneView->GetFinishedDeepPath(), OrvaneView->GetFinishedPalette(),
            OrvaneView->GetFinishedColourOffset(), OrvaneView->GetFinishedSmooth());
        std::printf("saved %s\n", Path.c_str());
        std::fflush(stdout);
        OrvaneView->Notify("saved " + Path.string(), cNoticeKind::Information);
    } catch (const std::exception& Failure) {
        // The picture stays as it is; the user can free the folder and save again.
        std::fprintf(stderr, "Orvane: nothing saved: %s\n", Failure.what());
        OrvaneView->Notify(std::string("nothing saved: ") + Failure.what(), cNoticeKind::Error);
    }
}

void cfMain::SavePoster() {
    if (PosterSave && PosterSave->Running())
        return OrvaneView->Notify("a poster is being computed already (Escape stops it)", cNoticeKind::Error);
    PosterSave.reset();
    PosterSave = std::make_unique<cPosterSave>(*OrvaneView);
}
