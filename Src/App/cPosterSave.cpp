/*
 * Computes a larger version of the view's last finished picture in the background and saves it
 * from a repeating timer. The constructor copies the picture's settings, maps the poster's pixels
 * and sets up the render; each tick then reports progress or, once the render is done, collects
 * the result and writes the file. Finish is the one place that lets go of timer, render and
 * mapping.
 */
#include "App/cPosterSave.h"

#include "App/modPictureFiles.h"
#include "App/modPosters.h"
#include "KitHandles.h"
#include "View/cwNotice.h"
#include "View/cwOrvaneView.h"

#include <cstdio>
#include <exception>
#include <functional>

namespace {

// How often the notice shows the poster's progress.
constexpr std::int32_t ProgressMs = 250;

} // namespace

cPosterSave::cPosterSave(cwOrvaneView& View) : View(View) {
    const auto& Finished = View.GetFinishedRect();
    const auto& Picture = View.GetImageSurface();
    if (!Finished || !Picture || Picture->Width() == 0 || Picture->Height() == 0) {
        View.Notify("no poster: no picture is finished yet", cNoticeKind::Error);
        return;
    }
    // Copied now, because the window goes on and may finish another picture before the poster is
    // written.
    Place = *Finished;
    StepLimit = View.GetFinishedStepLimit();
    Palette = View.GetFinishedPalette();
    Shift = View.GetFinishedColourOffset();
    Smooth = View.GetFinishedSmooth();
    // A picture of 800 x 600 gives a poster of 3200 x 2400.
    const std::int32_t Columns = Picture->Width() * Scale, Rows = Picture->Height() * Scale;
    DeepPath = View.GetFinishedDeepPath();
    try {
        Poster = KitGraphics->NewSurface(Columns, Rows, 0, Variant(), 0, 0);
        if (!Poster->MapPixels(Pixels)) throw std::runtime_error("the poster's surface has no pixel memory");
        Render = std::make_unique<cPosterRender>(
            modPosters::SettingsAt(Place, Columns, Rows, Samples, StepLimit, Palette, Shift, Smooth,
                                   DeepPath),
            modPosters::NewWorkers(BasePath(), KitRoot->CpuCoreCount()), Pixels);
    } catch (const std::exception& Failure) {
        // Also copes with a half-built poster, since it unmaps only what was mapped.
        Finish();
        View.Notify(std::string("no poster: ") + Failure.what(), cNoticeKind::Error);
        return;
    }
    tmrProgress = KitRoot->NewTimer(ProgressMs, true, Variant());
    tmrProgressTimer =
        tmrProgress->Events.Timer.Subscribe(std::bind_front(&cPosterSave::tmrProgress_Timer, this));
    View.Notify("poster " + std::to_string(Columns) + " x " + std::to_string(Rows) +
                    ": 0 % (Escape stops it)",
                cNoticeKind::Information);
}

cPosterSave::~cPosterSave() {
    Finish();
}

void cPosterSave::Cancel() {
    // Render stays set, so Running remains true until a tick finds it done.
    if (Render) Render->Cancel();
}

void cPosterSave::Finish() {
    tmrProgressTimer.End();
    tmrProgress = nullptr;
    // The render's threads write into the pixels until it is gone.
    Render.reset();
    if (Poster && Pixels.Data != nullptr) Poster->UnmapPixels(Pixels);
    // Makes a second Finish, such as the destructor's, skip the unmapping.
    Pixels = cPixelView();
}

void cPosterSave::tmrProgress_Timer() {
    if (!Render) return;
    const std::int32_t Rows = Poster->Height();
    if (!Render->Done()) {
        View.Notify("poster " + std::to_string(Poster->Width()) + " x " + std::to_string(Rows) + ": " +
                        std::to_string(std::int64_t{Render->RowsDone()} * 100 / Rows) +
                        " % (Escape stops it)",
                    cNoticeKind::Information);
        return;
    }
    try {
        const bool Complete = Render->Wait();
        // Ends the threads and the mapping before the surface is saved; Poster is kept, as
        // SavePicture needs it.
        Finish();
        if (!Complete) {
            View.Notify("the poster is stopped; nothing saved", cNoticeKind::Information);
        } else {
            const auto Path =
                modPictureFiles::SavePicture(Poster, Place, StepLimit, DeepPath, Palette, Shift, Smooth);
            std::printf("saved %s\n", Path.c_str());
            std::fflush(stdout);
            View.Notify("saved the poster " + Path.string(), cNoticeKind::Information);
        }
    } catch (const std::exception& Failure) {
        Finish();
        std::fprintf(stderr, "Orvane: no poster saved: %s\n", Failure.what());
        View.Notify(std::string("no poster saved: ") + Failure.what(), cNoticeKind::Error);
    }
    // Frees the large surface on success, stop and failure alike, as this object may outlive the
    // poster.
    Poster = nullptr;
}
