#include "App/cfMain.h"

#include "App/modMain.h"
#include "GlowButton/cwGlowButton.h"
#include "View/cwOrvaneView.h"

#include <cmath>

cfMain::cfMain() {
    Form = KitGraphics->FormSet()->CreateForm(
        2, "MainWindow (BackGround is automatically stretched on Resize)", true, 800, 600, 0);
    Subscriptions.Add(Form->Events.ResizeWithDimensions, this, &cfMain::Form_ResizeWithDimensions);
    Subscriptions.Add(Form->Events.BubblingEvent, this, &cfMain::Form_BubblingEvent);
    Form->PlaceOnDisplay(KitRoot->DisplayList()->Item(1));

    // The view is sized by the window's first ResizeWithDimensions and shows itself with its first picture.
    OrvaneView = std::dynamic_pointer_cast<cwOrvaneView>(
        Form->Widgets()->Add(std::make_shared<cwOrvaneView>(), "OrvaneView", 0, 0, 0, 0, false, 0));
    // Each button takes the size of one frame of its image when it enters the tree.
    OrvaneView->Widgets()->Add(std::make_shared<cwGlowButton>(), "Undo", 6, 8, 0, 0, true, 0);
    OrvaneView->Widgets()->Add(std::make_shared<cwGlowButton>(), "Redo", 32, 8, 0, 0, true, 0);
}

std::string cfMain::ElapsedTimeText(float Seconds) {
    const float Milliseconds = 1000.0f * Seconds;
    // std::round rounds halves away from zero, as the caption's number format does.
    return std::to_string(static_cast<long long>(std::round(Milliseconds))) + " msec";
}

void cfMain::Form_ResizeWithDimensions(std::int32_t NewWidth, std::int32_t NewHeight) {
    OrvaneView->Widget()->Move(0.0f, 0.0f, static_cast<float>(NewWidth), static_cast<float>(NewHeight));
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
