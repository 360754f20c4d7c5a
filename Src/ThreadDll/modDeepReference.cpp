// The first pass of a deep picture whose middle's orbit escapes early (see modDeepReference.h): the
// deep band's own counts of a grid of pixels against that orbit, which are right for every pixel the
// orbit outlasts and, for the others, at least tell which pixels go deeper than it.

#include "modDeepReference.h"

#include "modDeepBand.h"

#include <algorithm>

namespace modDeepReference {

cChoice Choose(const modDeepOrbit::cOrbit& Orbit, const cPicture& Picture, const cCallStop& Stop) {
    if (!Orbit.Escaped || Picture.Columns <= 0 || Picture.Rows <= 0) return {};
    const modDeepBand::cBand Band(Orbit, Picture.Dx0, Picture.Dy0, Picture.xStep, Picture.yStep);
    modDeepBand::cStopPoll Poll(Stop);
    const std::int32_t Across = std::min(GridColumns, Picture.Columns),
                       Down = std::min(GridRows, Picture.Rows);
    // Inside the set is deeper than any count.
    const auto Depth = [](std::int32_t Count) { return Count == 0 ? std::int64_t{1} << 40 : Count; };
    cChoice Best;
    std::int64_t BestDepth = -1;
    for (std::int32_t r = 0; r < Down; ++r)
        for (std::int32_t c = 0; c < Across; ++c) {
            const std::int32_t Col =
                static_cast<std::int32_t>((std::int64_t{c} * Picture.Columns + Picture.Columns / 2) / Across);
            const std::int32_t Row =
                static_cast<std::int32_t>((std::int64_t{r} * Picture.Rows + Picture.Rows / 2) / Down);
            const std::int64_t D =
                Depth(modDeepBand::EscapeCount(Band, modDeepBand::OffsetOf(Band, Col, Row), Poll));
            if (D > BestDepth) {
                BestDepth = D;
                Best = {Col, Row};
            }
        }
    if (BestDepth < Orbit.Steps()) return {};
    return Best;
}

} // namespace modDeepReference
