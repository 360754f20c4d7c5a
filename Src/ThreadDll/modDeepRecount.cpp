#include "modDeepRecount.h"

#include "cBig.h"
#include "modBigWide.h"
#include "modDeepFineCount.h"
#include "modDeepWideCount.h"
#include "modEveryCore.h"

#include <mpfr.h>

#include <time.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace modDeepRecount {

namespace {

std::atomic<std::int64_t> Recounts{0}, Directly{0}, FinerNanoseconds{0}, DirectNanoseconds{0};

// Adds the calling thread's processor time over its life to Into: the benchmarks' account of what the
// recounts cost, whatever else the machine runs.
class cThreadTime {
public:
    explicit cThreadTime(std::atomic<std::int64_t>& Into) : Into(Into), Start(Now()) {}
    ~cThreadTime() { Into.fetch_add(Now() - Start, std::memory_order_relaxed); }
    cThreadTime(const cThreadTime&) = delete;
    cThreadTime& operator=(const cThreadTime&) = delete;

private:
    static std::int64_t Now() {
        timespec T{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
        return std::int64_t{T.tv_sec} * 1000000000 + T.tv_nsec;
    }
    std::atomic<std::int64_t>& Into;
    const std::int64_t Start;
};

// Into <- Centre (read at the orbit's bits, as the orbit read it) + Start + Index * Step: the product
// exact, the two sums each rounded to Into's bits.
void PointOf(mpfr_ptr Into, const std::string& Centre, std::int32_t CentreBits, cFloat53Exp32 Start,
             std::int64_t Index, cFloat53Exp32 Step) {
    cBig C(CentreBits);
    if (mpfr_set_str(*C, Centre.c_str(), 0, MPFR_RNDN) != 0)
        throw std::invalid_argument("the deep recount: the reference point '" + Centre + "' is not a number");
    modBigWide::SetOffset(Into, Start, Index, Step);
    mpfr_add(Into, Into, *C, MPFR_RNDN);
}

std::int32_t Iterate(mpfr_ptr Cr, mpfr_ptr Ci, std::int32_t Bits, std::int32_t Limit,
                     modDeepBand::cStopPoll& Poll) {
    Directly.fetch_add(1, std::memory_order_relaxed);
    const cThreadTime Time(DirectNanoseconds);
    cBig Zr(Bits), Zi(Bits), Zr2(Bits), Zi2(Bits), Norm(Bits);
    mpfr_set(*Zr, Cr, MPFR_RNDN);
    mpfr_set(*Zi, Ci, MPFR_RNDN);
    for (std::int64_t n = 0;;) {
        mpfr_sqr(*Zr2, *Zr, MPFR_RNDN);
        mpfr_sqr(*Zi2, *Zi, MPFR_RNDN);
        mpfr_add(*Norm, *Zr2, *Zi2, MPFR_RNDN);
        if (mpfr_cmp_ui(*Norm, 4) >= 0) return static_cast<std::int32_t>(n);
        // z <- z^2 + c: the imaginary part first, while Zr still holds the old value.
        mpfr_mul(*Zi, *Zi, *Zr, MPFR_RNDN);
        mpfr_mul_2ui(*Zi, *Zi, 1, MPFR_RNDN);
        mpfr_add(*Zi, *Zi, Ci, MPFR_RNDN);
        mpfr_sub(*Zr, *Zr2, *Zi2, MPFR_RNDN);
        mpfr_add(*Zr, *Zr, Cr, MPFR_RNDN);
        if (++n > Limit) return 0;
        // A step here costs about as much as a hundred of the band's.
        Poll.Steps(100);
    }
}

std::int32_t Direct(const modDeepBand::cBand& Band, std::int64_t Col, std::int64_t Row,
                    modDeepBand::cStopPoll& Poll) {
    // A band in the wide form takes the wide count first: by a minibrot's nucleus it costs a thousandth
    // of the direct count.
    if (modDeepWideCount::Serves(Band)) {
        const cThreadTime Time(FinerNanoseconds);
        const std::int32_t Wide = modDeepWideCount::Count(Band, Col, Row, Poll);
        if (Wide != modDeepWideCount::Open) return Wide;
    }
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const std::int32_t Bits = O.PrecisionBits + ExtraBits;
    cBig Cr(Bits), Ci(Bits);
    PointOf(*Cr, O.CentreRe, O.PrecisionBits, Band.Dx0, Col, Band.xStep);
    PointOf(*Ci, O.CentreIm, O.PrecisionBits, Band.Dy0, Row, Band.yStep);
    return Iterate(*Cr, *Ci, Bits, Band.Limit, Poll);
}

} // namespace

std::int64_t Begun() {
    return Recounts.load(std::memory_order_relaxed);
}

std::int64_t Direct() {
    return Directly.load(std::memory_order_relaxed);
}

double FinerSeconds() {
    return 1e-9 * static_cast<double>(FinerNanoseconds.load(std::memory_order_relaxed));
}

double DirectSeconds() {
    return 1e-9 * static_cast<double>(DirectNanoseconds.load(std::memory_order_relaxed));
}

bool CanRecount(const modDeepBand::cBand& Band) {
    return !Band.Orbit->CentreRe.empty() && !Band.Orbit->CentreIm.empty() && Band.Orbit->PrecisionBits > 0;
}

std::int32_t Count(const modDeepBand::cBand& Band, std::int64_t Col, std::int64_t Row,
                   modDeepBand::cStopPoll& Poll) {
    Recounts.fetch_add(1, std::memory_order_relaxed);
    if (modDeepFineCount::Serves(Band)) {
        const cThreadTime Time(FinerNanoseconds);
        const std::int32_t Fine = modDeepFineCount::Count(Band, {{Col, Row}}, Poll)[0];
        if (Fine != modDeepFineCount::Open) return Fine;
    }
    return Direct(Band, Col, Row, Poll);
}

std::int32_t Count(const modDeepBand::cBand& Band, const modDeepBand::cOffset& Dc,
                   modDeepBand::cStopPoll& Poll) {
    Recounts.fetch_add(1, std::memory_order_relaxed);
    if (modDeepFineCount::Serves(Band)) {
        const cThreadTime Time(FinerNanoseconds);
        const std::int32_t Fine = modDeepFineCount::Count(Band, Dc, Poll);
        if (Fine != modDeepFineCount::Open) return Fine;
    }
    const modDeepOrbit::cOrbit& O = *Band.Orbit;
    const std::int32_t Bits = O.PrecisionBits + ExtraBits;
    cBig Cr(Bits), Ci(Bits);
    PointOf(*Cr, O.CentreRe, O.PrecisionBits, Dc.Re, 0, cFloat53Exp32());
    PointOf(*Ci, O.CentreIm, O.PrecisionBits, Dc.Im, 0, cFloat53Exp32());
    return Iterate(*Cr, *Ci, Bits, Band.Limit, Poll);
}

std::vector<std::int32_t> CountAll(const modDeepBand::cBand& Band,
                                   const std::vector<modDeepBand::cWaiting>& Pixels, const cCallStop& Stop) {
    Recounts.fetch_add(static_cast<std::int64_t>(Pixels.size()), std::memory_order_relaxed);
    // The finer count of them all on this thread, in lanes: it costs little beside the band.
    std::vector<std::int32_t> Counts(Pixels.size(), modDeepFineCount::Open);
    if (modDeepFineCount::Serves(Band) && !Pixels.empty()) {
        const cThreadTime Time(FinerNanoseconds);
        modDeepBand::cStopPoll Poll(Stop);
        Counts = modDeepFineCount::Count(Band, Pixels, Poll);
    }
    std::vector<std::size_t> Open;
    for (std::size_t k = 0; k < Counts.size(); ++k)
        if (Counts[k] == modDeepFineCount::Open) Open.push_back(k);
    // The direct recounts of what it leaves open, on the helpers that all bands share.
    modEveryCore::OnSharedCores(Open.size(), [&](std::size_t j) {
        // A poll of each pixel's own: the threads share no count.
        Stop.ThrowIfRequested();
        modDeepBand::cStopPoll Poll(Stop);
        const modDeepBand::cWaiting& P = Pixels[Open[j]];
        Counts[Open[j]] = Direct(Band, P.Col, P.Row, Poll);
    });
    return Counts;
}

} // namespace modDeepRecount
