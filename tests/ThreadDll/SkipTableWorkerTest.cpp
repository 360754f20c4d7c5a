// The worker object's skip table: an orbit with its table computes the deep band that stepping every
// step computes, and the method refuses what it cannot serve.

#include "cOrvaneThread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// 1.8e-157 wide about this point, 64 pixels across; its pixels need up to 35000 steps.
const char* const CentreX =
    "-1."
    "99996619445037030418434688506350579675531241540724851511761922944801584242342684381"
    "376129778868913812287046406560949864353810575744772166485672496092803920095332";
const char* const CentreY =
    "-3."
    "00138243679093832407249730397759249873468311907733352701742572801204749756148235811"
    "85647299288414075519224186504978181625478529e-34";
constexpr std::int32_t Columns = 64, Limit = 65535;
// The pixel step 1.8e-157 / 64 as mantissa and exponent (2^-529 * 1.07...).
constexpr double StepMantissa = 1.8e-157 / 64 * 0x1p529;
constexpr std::int32_t StepExponent = -529;

std::vector<std::uint32_t> Band(cOrvaneThread& Worker, const Variant& Orbit, std::int32_t RowStartIdx,
                                std::int32_t StepLimit = Limit) {
    const Variant Args[] = {Variant(RowStartIdx),
                            Variant(std::int32_t{8}),
                            Variant(Columns),
                            Orbit,
                            Variant(-32 * StepMantissa),
                            Variant(StepExponent),
                            Variant(-16 * StepMantissa),
                            Variant(StepExponent),
                            Variant(StepMantissa),
                            Variant(StepExponent),
                            Variant(StepMantissa),
                            Variant(StepExponent),
                            Variant(StepLimit)};
    const Variant Result = Worker.CallMethod(DeepBand::DeepPartMethod, Args);
    const auto* Base = static_cast<const unsigned char*>(Result.Element(0).ToAddress());
    const std::int32_t Stride = Result.Element(3).ToInt32();
    std::vector<std::uint32_t> Pixels(8 * Columns);
    for (std::int32_t k = 0; k < 8; ++k)
        std::memcpy(&Pixels[static_cast<std::size_t>(k * Columns)], Base + std::ptrdiff_t{Stride} * k,
                    4 * Columns);
    return Pixels;
}

TEST(SkipTableWorker, AnOrbitWithItsTableGivesTheBandsOfEveryStep) {
    cOrvaneThread Worker;
    const Variant OrbitArgs[] = {Variant(std::string(CentreX)), Variant(std::string(CentreY)),
                                 Variant(std::int32_t{600}), Variant(Limit)};
    const Variant Orbit = Worker.CallMethod(DeepBand::ReferenceOrbitMethod, OrbitArgs);
    // The picture's 64 x 32 pixels lie within 48 steps (|Re| + |Im|) of the reference point.
    const Variant TableArgs[] = {Orbit, Variant(48 * StepMantissa), Variant(StepExponent)};
    const Variant Skipping = Worker.CallMethod(DeepBand::SkipTableMethod, TableArgs);
    const auto Held = Skipping.As<cDispatch>();
    ASSERT_TRUE(Held);
    EXPECT_TRUE(Held->GetProperty("SkipTable").ToBool());
    EXPECT_FALSE(Orbit.As<cDispatch>()->GetProperty("SkipTable").ToBool());
    const std::int32_t Steps = Held->GetProperty("Steps").ToInt32();
    EXPECT_EQ(Steps, Orbit.As<cDispatch>()->GetProperty("Steps").ToInt32());
    EXPECT_GT(Held->GetProperty("TableBytes").ToDouble(), 0.0);
    EXPECT_LE(Held->GetProperty("TableBytes").ToDouble(), 32.0 * Steps);
    for (std::int32_t Row : {0, 8, 16, 24}) {
        const std::vector<std::uint32_t> Every = Band(Worker, Orbit, Row);
        EXPECT_EQ(Band(Worker, Skipping, Row), Every) << "band from row " << Row;
    }
}

TEST(SkipTableWorker, RefusesNoOrbitAndABoundNotAboveZero) {
    cOrvaneThread Worker;
    const Variant OrbitArgs[] = {Variant(std::string("-1")), Variant(std::string("0")),
                                 Variant(std::int32_t{64}), Variant(std::int32_t{1023})};
    const Variant Orbit = Worker.CallMethod(DeepBand::ReferenceOrbitMethod, OrbitArgs);
    const struct {
        Variant Orbit;
        double Mantissa;
        const char* Says;
    } Cases[] = {
        {Variant(), 1.0, "no reference orbit"}, {Orbit, 0.0, "not above 0"}, {Orbit, -1.0, "not above 0"}};
    for (const auto& Case : Cases) {
        const Variant Args[] = {Case.Orbit, Variant(Case.Mantissa), Variant(std::int32_t{-100})};
        try {
            Worker.CallMethod(DeepBand::SkipTableMethod, Args);
            ADD_FAILURE() << "accepted, expected: " << Case.Says;
        } catch (const std::invalid_argument& Error) {
            EXPECT_NE(std::string(Error.what()).find(Case.Says), std::string::npos) << Error.what();
        }
    }
}

// The orbit escapes at its step 35169, so the one made at 65535 holds the points of one made at
// 131071: its bands at that limit are those of the new orbit, with their tables. One made at 1023,
// which stopped there, serves no band at 2047: it lacks the points.
TEST(SkipTableWorker, AnOrbitThatEscapedServesEveryLimitFromItsLastStep) {
    cOrvaneThread Worker;
    const auto TableOf = [&Worker](std::int32_t OrbitLimit) {
        const Variant OrbitArgs[] = {Variant(std::string(CentreX)), Variant(std::string(CentreY)),
                                     Variant(std::int32_t{600}), Variant(OrbitLimit)};
        const Variant Orbit = Worker.CallMethod(DeepBand::ReferenceOrbitMethod, OrbitArgs);
        const Variant TableArgs[] = {Orbit, Variant(48 * StepMantissa), Variant(StepExponent)};
        return Worker.CallMethod(DeepBand::SkipTableMethod, TableArgs);
    };
    const Variant Kept = TableOf(Limit), Fresh = TableOf(131071);
    const std::int32_t Steps = Kept.As<cDispatch>()->GetProperty("Steps").ToInt32();
    ASSERT_TRUE(Kept.As<cDispatch>()->GetProperty("Escaped").ToBool());
    ASSERT_GT(Steps - 1, 32767);
    for (std::int32_t Row : {0, 16})
        EXPECT_EQ(Band(Worker, Kept, Row, 131071), Band(Worker, Fresh, Row, 131071))
            << "band from row " << Row;
    EXPECT_THROW(Band(Worker, TableOf(1023), 0, 2047), std::invalid_argument);
}

} // namespace
