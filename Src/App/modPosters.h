#pragma once
// Posters: pictures of any size computed without a window, from the command line (--render) and from
// the window (Ctrl+Shift+S). This module makes the worker objects and the surface that a
// cPosterRender computes with, and runs the command line's render with its progress bar.

#include "Kit.h"
#include "Render/cPosterRender.h"
#include "View/cExactRect.h"
#include "View/modNavigation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cCommandLine;

namespace modPosters {

// Count worker objects (cOrvaneThread) of the worker library below Base, made through the kit's
// instantiation library as the kit's worker threads make theirs, for a poster's threads to use.
// Fails naming the library when it cannot be opened, is refused or makes no such object.
std::vector<std::shared_ptr<cDispatch>> NewWorkers(const std::string& Base, std::int32_t Count);

// The render settings of rectangle R at Columns x Rows pixels with Samples x Samples points each,
// coloured with Palette shifted by Shift, smoothly or by the counts.
cPosterRender::cSettings SettingsOf(const modNavigation::cPlaneRect& R, std::int32_t Columns,
                                    std::int32_t Rows, std::int32_t Samples, std::int32_t StepLimit,
                                    std::int32_t Palette = 0, std::int32_t Shift = 0, bool Smooth = false);

// The render settings of the exact rectangle Place as SettingsOf gives them, computed past doubles
// (the deep band, as the window computes such a place) where the doubles do not tell the poster's
// points apart, or always when Deep is true.
cPosterRender::cSettings SettingsAt(const cExactRect& Place, std::int32_t Columns, std::int32_t Rows,
                                    std::int32_t Samples, std::int32_t StepLimit, std::int32_t Palette = 0,
                                    std::int32_t Shift = 0, bool Smooth = false, bool Deep = false);

// "[#########...........]  45 %": a bar of Width marks for Done of Total.
std::string ProgressBar(std::int64_t Done, std::int64_t Total, std::int32_t Width = 30);

// The command line's --render: loads the kit (no display is needed), computes the poster on one
// thread per core, shows a progress bar on standard error while that is a terminal, and writes the
// poster to its file with the text chunks of a saved picture. Returns the exit status: 0 when written,
// 2 (with the usage) when the file exists already or its folder does not, 1 with one line on standard
// error for any other failure.
int RenderPoster(const cCommandLine& Line);

} // namespace modPosters
