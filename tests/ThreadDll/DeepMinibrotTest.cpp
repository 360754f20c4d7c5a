// Deep pictures of a minibrot's surroundings against the direct count: the minibrot of period 527 by
// the point i (tests/Support/Nucleus.h), about 1e-382 across, whose reference orbit passes within
// 1e-204 of 0 every 527 steps.

#include "Support/DirectCount.h"
#include "Support/Nucleus.h"
#include "cBlaTable.h"
#include "cFloat53Exp32.h"
#include "modDeepBand.h"
#include "modDeepOrbit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

struct cCounts {
    std::vector<std::int32_t> Deep, Direct;
};

// Every pixel of a Columns x Rows picture of Width about the nucleus, on the deep path (with the skip
// table or without) and by the direct count.
cCounts CountsOf(const char* Width, std::int32_t Limit, std::int32_t Columns, std::int32_t Rows, bool Skips) {
    static const std::pair<std::string, std::string> Centre = Nucleus::ByI527();
    const DirectCount::cPlace Place{"Minibrot527", Centre.first, Centre.second, Width, Limit};
    const DirectCount::cDeepPicture Picture(Place, Columns, Rows);
    const cCallStop Never;
    const auto Orbit =
        modDeepOrbit::Compute(Picture.ReferenceX(), Picture.ReferenceY(), Picture.ViewBits, Limit, Never);
    const auto Wide = [](DirectCount::cWide W) { return cFloat53Exp32::FromParts(W.Mantissa, W.Exponent); };
    const cFloat53Exp32 Dx0 = Wide(Picture.Dx0()), Dy0 = Wide(Picture.Dy0()),
                        Step = Wide(Picture.PixelStep());
    const cBlaTable Table =
        modDeepBand::TableOf(*Orbit, modDeepBand::DcBoundOf(Dx0, Dy0, Step, Step, Columns, Rows));
    const modDeepBand::cBand Band(*Orbit, Dx0, Dy0, Step, Step, Skips ? &Table : nullptr);
    cCounts Counts;
    std::vector<std::pair<std::int32_t, std::int32_t>> Pixels;
    modDeepBand::cStopPoll Poll(Never);
    for (std::int32_t Row = 0; Row < Rows; ++Row)
        for (std::int32_t Col = 0; Col < Columns; ++Col) {
            Pixels.emplace_back(Col, Row);
            Counts.Deep.push_back(
                modDeepBand::EscapeCount(Band, modDeepBand::OffsetOf(Band, Col, Row), Poll));
        }
    Counts.Direct = Picture.Counts(Pixels);
    return Counts;
}

// Near the reference's points by 0 a pixel's difference squares from 2^-607 to 2^-1214 in one step:
// in doubles that step loses dz^2 and dc, and every pixel then followed the reference and never
// escaped. Taken in the wide form, the surroundings escape as the direct count says.
TEST(DeepMinibrot, SurroundingsEscapeAsTheDirectCountSays) {
    for (const bool Skips : {false, true}) {
        const cCounts Counts = CountsOf("1e-380", 16383, 16, 9, Skips);
        std::int64_t Equal = 0, Escaped = 0;
        for (std::size_t i = 0; i < Counts.Deep.size(); ++i) {
            Equal += Counts.Deep[i] == Counts.Direct[i];
            Escaped += Counts.Direct[i] != 0;
            EXPECT_LE(std::abs(Counts.Deep[i] - Counts.Direct[i]), 1)
                << "pixel " << i << ", skips " << Skips << ": " << Counts.Deep[i] << ", the direct count is "
                << Counts.Direct[i];
        }
        EXPECT_GE(Equal * 100, static_cast<std::int64_t>(Counts.Deep.size()) * 99) << "skips " << Skips;
        EXPECT_GT(Escaped, static_cast<std::int64_t>(Counts.Deep.size()) / 2);
    }
}

} // namespace
