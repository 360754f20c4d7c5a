#pragma once
// A poster of the window's place, saved from the window (Ctrl+Shift+S): computed on threads of its
// own while the window goes on, its progress shown in the view's notice, and written into the
// pictures folder, with the saved picture's text chunks, once it is complete. Escape stops it.

#include "Kit.h"
#include "Render/cPosterRender.h"
#include "View/cExactRect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class cwOrvaneView;

class cPosterSave {
public:
    // A poster has this many times the picture's pixels along each side, and this many samples.
    static constexpr std::int32_t Scale = 4;
    static constexpr std::int32_t Samples = 4;

    // Starts the poster of View's last finished picture: its rectangle and step limit at Scale times
    // its pixels with Samples x Samples points each. When there is none, or the doubles cannot tell
    // the poster's points apart, the notice says so and nothing starts (Running is false).
    explicit cPosterSave(cwOrvaneView& View);
    cPosterSave(const cPosterSave&) = delete;
    cPosterSave& operator=(const cPosterSave&) = delete;
    // Stops a poster still being computed and waits for its threads; nothing is written.
    ~cPosterSave();

    // Whether the poster is still being computed.
    bool Running() const { return Render != nullptr; }
    // Stops the poster; the notice says so at the next tick.
    void Cancel();

private:
    // Shows how far the poster is; once its threads have ended, writes it (or says why not) and ends.
    void tmrProgress_Timer();
    // Lets go of the render and the surface's pixels.
    void Finish();

    cwOrvaneView& View;
    cExactRect Place;
    std::int32_t StepLimit = 0, Palette = 0, Shift = 0;
    bool Smooth = false;
    // The window's deep path was on for the picture: the poster is computed past doubles too.
    bool DeepPath = false;
    std::shared_ptr<cPixelSurface> Poster;
    cPixelView Pixels;
    std::unique_ptr<cPosterRender> Render;
    std::shared_ptr<cTickTimer> tmrProgress;
    cSubscription tmrProgressTimer;
};
