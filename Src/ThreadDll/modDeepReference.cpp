// The first pass of a deep picture whose middle's orbit escapes early (see modDeepReference.h): the
// deep band's own counts of a grid of pixels against that orbit, which are right for every pixel the
// orbit outlasts and, for the others, at least tell which pixels go deeper than it.
//
// The pass takes the orbit's skips as the bands do, with a table made for the picture's differences,
// and counts the grid on every core: the view's other workers wait for the reference meanwhile, and a
// grid pixel may run a million steps. Each pixel's count does not depend on the thread that counts it,
// and the choice is made from all of them in grid order, so it is the same on any number of cores.

#include "modDeepReference.h"

#include "modDeepBand.h"
#include "modEveryCore.h"

#include <algorithm>
#include <vector>

namespace modDeepReference {

cChoice Choose(const modDeepOrbit::cOrbit& Orbit, const cPicture& Picture, const cCallStop& Stop) {
    if (!Orbit.Escaped || Picture.Columns <= 0 || Picture.Rows <= 0) return {};
    const cBlaTable Table =
        modDeepBand::TableOf(Orbit,
                             modDeepBand::DcBoundOf(Picture.Dx0, Picture.Dy0, Picture.xStep, Picture.yStep,
                                                    Picture.Columns, Picture.Rows),
                             Stop);
    // A table with no valid stretch would only slow the scalar steps down.
    const modDeepBand::cBand Band(Orbit, Picture.Dx0, Picture.Dy0, Picture.xStep, Picture.yStep,
                                  Table.SkipsAny() ? &Table : nullptr);
    const std::int32_t Across = std::min(GridColumns, Picture.Columns),
                       Down = std::min(GridRows, Picture.Rows);
    std::vector<cChoice> Grid;
    for (std::int32_t r = 0; r < Down; ++r)
        for (std::int32_t c = 0; c < Across; ++c)
            Grid.push_back(
                {static_cast<std::int32_t>((std::int64_t{c} * Picture.Columns + Picture.Columns / 2) /
                                           Across),
                 static_cast<std::int32_t>((std::int64_t{r} * Picture.Rows + Picture.Rows / 2) / Down)});
    std::vector<std::int32_t> Counts(Grid.size());
    modEveryCore::OnEveryCore(Grid.size(), modEveryCore::Cores(), [&](std::size_t k) {
        // Each pixel polls on its own (a poll's count is no matter for threads to share), and asks the
        // stop before it starts.
        Stop.ThrowIfRequested();
        modDeepBand::cStopPoll Poll(Stop);
        Counts[k] =
            modDeepBand::EscapeCount(Band, modDeepBand::OffsetOf(Band, Grid[k].Column, Grid[k].Row), Poll);
    });
    Stop.ThrowIfRequested();
    // Inside the set is deeper than any count.
    const auto Depth = [](std::int32_t Count) { return Count == 0 ? std::int64_t{1} << 40 : Count; };
    cChoice Best;
    std::int64_t BestDepth = -1;
    for (std::size_t k = 0; k < Grid.size(); ++k)
        if (Depth(Counts[k]) > BestDepth) {
            BestDepth = Depth(Counts[k]);
            Best = Grid[k];
        }
    if (BestDepth < Orbit.Steps()) return {};
    return Best;
}

} // namespace modDeepReference
