#include "cBlaTable.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// The numbers the table is built in: a double mantissa of 1 <= m < 2 (or 0) with a 64-bit exponent, so
// that no product of a stretch's steps leaves their range. Every operation rounds its mantissa once
// or twice, as the double operations it is made of do.
constexpr std::int64_t Zero = std::numeric_limits<std::int64_t>::min() / 4;

struct cReal {
    double M = 0.0;
    std::int64_t E = Zero;
};

struct cComplex {
    double Re = 0.0, Im = 0.0;
    std::int64_t E = Zero;
};

cReal Normal(double V, std::int64_t E) {
    if (V == 0.0) return {};
    int Shift = 0;
    const double M = std::frexp(V, &Shift) * 2.0;
    return {M, E + Shift - 1};
}

cComplex Normal(double Re, double Im, std::int64_t E) {
    const double Larger = std::max(std::fabs(Re), std::fabs(Im));
    if (Larger == 0.0) return {};
    int Shift = 0;
    std::frexp(Larger, &Shift);
    return {std::ldexp(Re, 1 - Shift), std::ldexp(Im, 1 - Shift), E + Shift - 1};
}

cReal operator*(cReal A, cReal B) {
    return A.M == 0.0 || B.M == 0.0 ? cReal{} : Normal(A.M * B.M, A.E + B.E);
}
cReal operator/(cReal A, cReal B) {
    return A.M == 0.0 ? cReal{} : Normal(A.M / B.M, A.E - B.E);
}
bool operator<(cReal A, cReal B) {
    if (B.M == 0.0) return false;
    if (A.M == 0.0) return true;
    return A.E != B.E ? A.E < B.E : A.M < B.M;
}
// A - B for B < A.
cReal Minus(cReal A, cReal B) {
    if (B.M == 0.0) return A;
    const std::int64_t K = A.E - B.E;
    return K > 60 ? A : Normal(A.M - std::ldexp(B.M, static_cast<int>(-K)), A.E);
}

cComplex operator*(cComplex A, cComplex B) {
    if (A.E == Zero || B.E == Zero) return {};
    return Normal(A.Re * B.Re - A.Im * B.Im, A.Re * B.Im + A.Im * B.Re, A.E + B.E);
}
cComplex operator+(cComplex A, cComplex B) {
    if (A.E < B.E) std::swap(A, B);
    if (B.E == Zero) return A;
    const std::int64_t K = A.E - B.E;
    if (K > 60) return A;
    const int k = static_cast<int>(-K);
    return Normal(A.Re + std::ldexp(B.Re, k), A.Im + std::ldexp(B.Im, k), A.E);
}
cReal Modulus(cComplex A) {
    return A.E == Zero ? cReal{} : Normal(std::hypot(A.Re, A.Im), A.E);
}

// A stretch while it is built.
struct cLinear {
    cComplex A, B;
    cReal R; // modulus bound; zero: never valid
};

// The step from the point W (see the header for the radius).
cLinear Single(double Wr, double Wi, double Epsilon) {
    const double Size = std::hypot(Wr, Wi);
    if (!(Size >= 0x1p-1000) || !(Size < 2.0)) return {};
    cLinear S;
    S.A = Normal(2.0 * Wr, 2.0 * Wi, 0);
    S.B = Normal(1.0, 0.0, 0);
    S.R = Normal(std::min(Epsilon * (2.0 * Size), 2.0 - Size), 0);
    return S;
}

// Stretch X followed by stretch Y.
cLinear Merge(const cLinear& X, const cLinear& Y, cReal DcMax) {
    if (X.R.M == 0.0 || Y.R.M == 0.0) return {};
    const cReal Carried = Modulus(X.B) * DcMax;
    if (!(Carried < Y.R)) return {};
    cLinear S;
    S.R = std::min(X.R, Minus(Y.R, Carried) / Modulus(X.A), [](cReal P, cReal Q) { return P < Q; });
    if (S.R.M == 0.0) return {};
    S.A = Y.A * X.A;
    S.B = Y.A * X.B + Y.B;
    return S;
}

// The exponent a stored stretch may carry: a lookup's 32-bit exponent compares with it, and a wide
// number of the band (whose exponents stay within a quarter of 32 bits) takes it.
constexpr std::int64_t MaxStoredExponent = std::numeric_limits<std::int32_t>::max() / 4;

bool Storable(std::int64_t E) {
    return E > -MaxStoredExponent && E < MaxStoredExponent;
}

cBlaTable::cStretch Store(const cLinear& S) {
    cBlaTable::cStretch Out{0.0, 0.0, 0.0, 0.0, 0.0f, 0, 0, cBlaTable::ZeroExponent, 0.0, 0.0};
    if (S.R.M == 0.0 || !Storable(S.A.E) || !Storable(S.B.E) || !Storable(S.R.E)) return Out;
    Out.Ar = S.A.Re;
    Out.Ai = S.A.Im;
    Out.Br = S.B.Re;
    Out.Bi = S.B.Im;
    Out.Ae = static_cast<std::int32_t>(S.A.E);
    Out.Be = static_cast<std::int32_t>(S.B.E);
    Out.Am = cBlaTable::Scaled(std::sqrt(Out.Ar * Out.Ar + Out.Ai * Out.Ai), Out.Ae);
    Out.Bm = cBlaTable::Scaled(std::sqrt(Out.Br * Out.Br + Out.Bi * Out.Bi), Out.Be);
    // The radius rounded down (1 <= M < 2 stays at least 1, which is a float), so that the stored one never
    // admits more than the computed one.
    float Rm = static_cast<float>(S.R.M);
    if (static_cast<double>(Rm) > S.R.M) Rm = std::nextafter(Rm, 0.0f);
    Out.Rm = Rm;
    Out.Re = static_cast<std::int32_t>(S.R.E);
    return Out;
}

cLinear Load(const cBlaTable::cStretch& S) {
    if (S.Rm == 0.0f) return {};
    cLinear L;
    L.A = {S.Ar, S.Ai, S.Ae};
    L.B = {S.Br, S.Bi, S.Be};
    L.R = {static_cast<double>(S.Rm), S.Re};
    return L;
}

// Runs Work(k) for k from 0 to Count in slices on Threads threads, or on this one where the work is
// too small to pay for starting them; every slice asks Stop every few thousand items, and once it is
// requested the threads end and the stop's exception leaves here.
template <class F> void InSlices(std::size_t Count, int Threads, const cCallStop& Stop, F Work) {
    constexpr std::size_t WorthAThread = 1 << 14, PerPoll = 1 << 12;
    const auto Slice = [&Work, &Stop](std::size_t Begin, std::size_t End) {
        for (std::size_t k = Begin; k < End; ++k) {
            if ((k - Begin) % PerPoll == 0 && Stop.Requested()) return;
            Work(k);
        }
    };
    const std::size_t Slices = std::min<std::size_t>(static_cast<std::size_t>(Threads), Count / WorthAThread);
    if (Slices <= 1) {
        Slice(0, Count);
    } else {
        std::vector<std::jthread> Running;
        Running.reserve(Slices);
        for (std::size_t s = 0; s < Slices; ++s)
            Running.emplace_back(
                [&Slice, s, Slices, Count] { Slice(Count * s / Slices, Count * (s + 1) / Slices); });
    }
    Stop.ThrowIfRequested();
}

} // namespace

cBlaTable::cBlaTable(std::span<const double> Re, std::span<const double> Im, double DcMaxMantissa,
                     std::int32_t DcMaxExponent, const cSettings& Settings, const cCallStop& Stop)
    : Config(Settings) {
    if (Re.size() != Im.size())
        throw std::invalid_argument("cBlaTable: the orbit has " + std::to_string(Re.size()) +
                                    " real parts but " + std::to_string(Im.size()) + " imaginary parts");
    if (!std::isfinite(DcMaxMantissa) || !(DcMaxMantissa > 0.0))
        throw std::invalid_argument(
            "cBlaTable: the bound of the pixels' differences is not a positive number: " +
            std::to_string(DcMaxMantissa));
    if (!(Settings.Epsilon > 0.0 && Settings.Epsilon <= 0.25))
        throw std::invalid_argument("cBlaTable: epsilon " + std::to_string(Settings.Epsilon) +
                                    " is not above 0 and at most 1/4");
    if (Settings.FirstLevel < 0 || Settings.FirstLevel > 30)
        throw std::invalid_argument("cBlaTable: the first level " + std::to_string(Settings.FirstLevel) +
                                    " is not from 0 to 30");
    if (Config.Threads <= 0)
        Config.Threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const cReal DcBound = Normal(DcMaxMantissa, DcMaxExponent);
    Dc = {DcBound.M, static_cast<std::int32_t>(
                         std::clamp<std::int64_t>(DcBound.E, -MaxStoredExponent, MaxStoredExponent))};

    // Steps are taken from points 1 to Points - 2.
    const std::size_t Steps = Re.size() >= 2 ? Re.size() - 2 : 0;
    const int First = Config.FirstLevel;
    std::size_t Total = 0;
    for (std::size_t Count = Steps >> First; Count > 0; Count /= 2)
        Total += Count;
    Stretches.resize(Total);
    LevelStart.push_back(0);
    for (std::size_t Count = Steps >> First; Count > 0; Count /= 2)
        LevelStart.push_back(LevelStart.back() + Count);

    FirstMask = (std::int64_t{1} << First) - 1;
    if (Levels() == 0) return;
    const std::size_t Length = std::size_t{1} << First;
    const double Epsilon = Config.Epsilon;
    InSlices(LevelStart[1], Config.Threads, Stop, [&](std::size_t k) {
        const std::size_t m = 1 + k * Length;
        cLinear S = Single(Re[m], Im[m], Epsilon);
        for (std::size_t t = 1; t < Length; ++t)
            S = Merge(S, Single(Re[m + t], Im[m + t], Epsilon), DcBound);
        Stretches[k] = Store(S);
    });
    for (int i = 1; i < Levels(); ++i) {
        const cStretch* Below = Stretches.data() + LevelStart[i - 1];
        cStretch* Here = Stretches.data() + LevelStart[i];
        InSlices(LevelStart[i + 1] - LevelStart[i], Config.Threads, Stop, [&](std::size_t k) {
            Here[k] = Store(Merge(Load(Below[2 * k]), Load(Below[2 * k + 1]), DcBound));
        });
    }
    // Where the first level has no valid stretch, no level has (a longer one's radius is at most its
    // first half's).
    Valid = std::any_of(Stretches.begin(), Stretches.begin() + static_cast<std::ptrdiff_t>(LevelStart[1]),
                        [](const cStretch& S) { return S.Rm != 0.0f; });
}

std::span<const cBlaTable::cStretch> cBlaTable::Level(int j) const {
    const int i = j - Config.FirstLevel;
    if (i < 0 || i >= Levels()) return {};
    return {Stretches.data() + LevelStart[static_cast<std::size_t>(i)],
            LevelStart[static_cast<std::size_t>(i) + 1] - LevelStart[static_cast<std::size_t>(i)]};
}
