#pragma once
// The yardstick of deep pictures: escape counts computed directly, z <- z^2 + c from z = c, in binary
// numbers of 64 bits more than the picture needs, without any reference orbit or difference. It
// shares nothing with the worker library's deep path: only the library of binary numbers and the
// definition of the count (the first n with |z_n|^2 >= 4, 0 when there is none up to the limit).
//
// cDeepPicture also lays out a picture of Columns x Rows square pixels centred on a place, and gives
// what a caller of the deep band passes for it: the reference point (the centre, rounded to the
// picture's bits) as text, and the offset of pixel (0, 0) from it and the steps as mantissa and
// exponent pairs. Pixel (col, row) is the point x0 + col * Step + (y0 + row * Step) i, y growing with
// the row as on the screen.

#include <mpfr.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace DirectCount {

// One number of the binary library, released with its scope.
class cBig {
public:
    explicit cBig(mpfr_prec_t Bits) { mpfr_init2(V, Bits); }
    ~cBig() { mpfr_clear(V); }
    cBig(const cBig&) = delete;
    cBig& operator=(const cBig&) = delete;
    mpfr_ptr get() { return V; }
    mpfr_srcptr get() const { return V; }

private:
    mpfr_t V;
};

inline void Set(mpfr_ptr V, const std::string& Text) {
    if (mpfr_set_str(V, Text.c_str(), 10, MPFR_RNDN) != 0)
        throw std::invalid_argument("not a decimal number: " + Text);
}

// A place to look at: its centre and width as decimal text, and the step limit.
struct cPlace {
    const char* Name;
    std::string CentreX, CentreY, Width;
    std::int32_t Limit;
};

// A number as the deep band takes it: Mantissa * 2^Exponent.
struct cWide {
    double Mantissa;
    std::int32_t Exponent;
};

inline cWide WideOf(mpfr_srcptr V) {
    long E = 0;
    const double M = mpfr_get_d_2exp(&E, V, MPFR_RNDN);
    return {M, static_cast<std::int32_t>(E)};
}

inline std::string HexText(mpfr_srcptr V) {
    char* Text = nullptr;
    if (mpfr_asprintf(&Text, "%Ra", V) < 0) throw std::runtime_error("cannot write a binary number as text");
    std::string Copy(Text);
    mpfr_free_str(Text);
    return Copy;
}

class cDeepPicture {
public:
    // The direct count works in OracleExtraBits more than the picture's bits.
    cDeepPicture(const cPlace& Place, std::int32_t Columns, std::int32_t Rows,
                 std::int32_t OracleExtraBits = 64)
        : Place(Place), Columns(Columns), Rows(Rows), ViewBits(BitsFor(Place.Width, Columns)),
          OracleBits(ViewBits + OracleExtraBits), X0(OracleBits), Y0(OracleBits), Step(OracleBits),
          RefX(ViewBits), RefY(ViewBits) {
        cBig Cx(OracleBits), Cy(OracleBits), Half(OracleBits);
        Set(Cx.get(), Place.CentreX);
        Set(Cy.get(), Place.CentreY);
        Set(Step.get(), Place.Width);
        mpfr_div_si(Step.get(), Step.get(), Columns, MPFR_RNDN);
        mpfr_mul_d(Half.get(), Step.get(), Columns / 2.0, MPFR_RNDN);
        mpfr_sub(X0.get(), Cx.get(), Half.get(), MPFR_RNDN);
        mpfr_mul_d(Half.get(), Step.get(), Rows / 2.0, MPFR_RNDN);
        mpfr_sub(Y0.get(), Cy.get(), Half.get(), MPFR_RNDN);
        // The reference point is the centre as the picture's precision holds it.
        mpfr_set(RefX.get(), Cx.get(), MPFR_RNDN);
        mpfr_set(RefY.get(), Cy.get(), MPFR_RNDN);
    }

    // At least log2(pixels across / width) + 64 bits, as the view keeps its rectangle.
    static std::int32_t BitsFor(const std::string& Width, std::int32_t Columns) {
        cBig W(64);
        Set(W.get(), Width);
        const long Exponent = mpfr_get_exp(W.get()); // W < 2^Exponent
        return static_cast<std::int32_t>(std::max<long>(53, std::lround(std::log2(Columns)) - Exponent + 66));
    }

    // What the deep band is given.
    std::string ReferenceX() const { return HexText(RefX.get()); }
    std::string ReferenceY() const { return HexText(RefY.get()); }
    cWide Dx0() const { return Difference(X0, RefX); }
    cWide Dy0() const { return Difference(Y0, RefY); }
    cWide PixelStep() const { return WideOf(Step.get()); }

    // "x y width height" of the picture as a view reads it: the top-left pixel's point (the picture's
    // grid, x0 and y0) and Columns and Rows steps, in decimal digits enough to place the pixels.
    std::string RectangleText() const {
        cBig Extent(OracleBits);
        std::string Text;
        const auto Append = [&](mpfr_srcptr V) {
            char* Digits = nullptr;
            if (mpfr_asprintf(&Digits, "%.*Re", static_cast<int>(OracleBits * 0.302) + 5, V) < 0)
                throw std::runtime_error("cannot write a number as text");
            Text += (Text.empty() ? "" : " ") + std::string(Digits);
            mpfr_free_str(Digits);
        };
        Append(X0.get());
        Append(Y0.get());
        for (const std::int32_t Pixels : {Columns, Rows}) {
            mpfr_mul_si(Extent.get(), Step.get(), Pixels, MPFR_RNDN);
            Append(Extent.get());
        }
        return Text;
    }

    // Makes the point X + Y i (texts in base 0, read at the picture's bits) the reference point.
    void SetReference(const std::string& X, const std::string& Y) {
        for (const auto& [Into, Text] : {std::pair(RefX.get(), &X), std::pair(RefY.get(), &Y)})
            if (mpfr_set_str(Into, Text->c_str(), 0, MPFR_RNDN) != 0)
                throw std::invalid_argument("not a number: " + *Text);
    }

    // Makes pixel (Col, Row), rounded to the picture's bits, the reference point.
    void MoveReference(std::int32_t Col, std::int32_t Row) {
        cBig P(OracleBits);
        mpfr_mul_si(P.get(), Step.get(), Col, MPFR_RNDN);
        mpfr_add(RefX.get(), P.get(), X0.get(), MPFR_RNDN);
        mpfr_mul_si(P.get(), Step.get(), Row, MPFR_RNDN);
        mpfr_add(RefY.get(), P.get(), Y0.get(), MPFR_RNDN);
    }

    // The direct count of pixel (Col, Row), its real part moved by Shift pixel steps. The pixel's point
    // is the one the deep band is asked for: the reference point plus Dx0() + Col * PixelStep() (and
    // the same down), where Dx0() and the step are the 53-bit numbers it is given; they lie within
    // 2^-47 of a step of the picture's own grid, a distance no view can show, but one that changes the
    // count of the pixels whose orbits are most sensitive.
    std::int32_t Count(std::int32_t Col, std::int32_t Row, double Shift = 0.0) const {
        return Iterate(Col, Row, Shift, -1, nullptr);
    }

    // The direct count of pixel (Col, Row) as Count gives it, and z_N as nearest doubles (NaN where the
    // count ends before N), for the benchmarks that measure how far a deep band's z lies from it.
    struct cAtStep {
        std::int32_t Count = 0;
        double Re = 0.0, Im = 0.0;
    };
    cAtStep AtStep(std::int32_t Col, std::int32_t Row, std::int64_t N) const {
        cAtStep At;
        At.Re = At.Im = std::nan("");
        At.Count = Iterate(Col, Row, 0.0, N, &At);
        return At;
    }

    // The direct counts of Pixels, on every core.
    std::vector<std::int32_t> Counts(const std::vector<std::pair<std::int32_t, std::int32_t>>& Pixels) const {
        std::vector<std::int32_t> Result(Pixels.size());
        std::atomic<std::size_t> Next{0};
        std::vector<std::thread> Threads;
        for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
            Threads.emplace_back([&] {
                for (std::size_t i; (i = Next.fetch_add(1)) < Pixels.size();)
                    Result[i] = Count(Pixels[i].first, Pixels[i].second);
                mpfr_free_cache();
            });
        for (std::thread& T : Threads)
            T.join();
        return Result;
    }

    const cPlace Place;
    const std::int32_t Columns, Rows;
    const std::int32_t ViewBits, OracleBits;

private:
    // The direct count; where At is given, z_AtN into it.
    std::int32_t Iterate(std::int32_t Col, std::int32_t Row, double Shift, std::int64_t AtN,
                         cAtStep* At) const {
        cBig Cr(OracleBits), Ci(OracleBits), Zr(OracleBits), Zi(OracleBits), Zr2(OracleBits), Zi2(OracleBits),
            Norm(OracleBits);
        BandPoint(Cr.get(), RefX, Dx0(), Col);
        BandPoint(Ci.get(), RefY, Dy0(), Row);
        if (Shift != 0.0) {
            mpfr_mul_d(Zr.get(), Step.get(), Shift, MPFR_RNDN);
            mpfr_add(Cr.get(), Cr.get(), Zr.get(), MPFR_RNDN);
        }
        mpfr_set(Zr.get(), Cr.get(), MPFR_RNDN);
        mpfr_set(Zi.get(), Ci.get(), MPFR_RNDN);
        for (std::int64_t n = 0;;) {
            if (At && n == AtN) {
                At->Re = mpfr_get_d(Zr.get(), MPFR_RNDN);
                At->Im = mpfr_get_d(Zi.get(), MPFR_RNDN);
            }
            mpfr_sqr(Zr2.get(), Zr.get(), MPFR_RNDN);
            mpfr_sqr(Zi2.get(), Zi.get(), MPFR_RNDN);
            mpfr_add(Norm.get(), Zr2.get(), Zi2.get(), MPFR_RNDN);
            if (mpfr_cmp_ui(Norm.get(), 4) >= 0) return static_cast<std::int32_t>(n);
            mpfr_mul(Zi.get(), Zi.get(), Zr.get(), MPFR_RNDN);
            mpfr_mul_2ui(Zi.get(), Zi.get(), 1, MPFR_RNDN);
            mpfr_add(Zi.get(), Zi.get(), Ci.get(), MPFR_RNDN);
            mpfr_sub(Zr.get(), Zr2.get(), Zi2.get(), MPFR_RNDN);
            mpfr_add(Zr.get(), Zr.get(), Cr.get(), MPFR_RNDN);
            if (++n > Place.Limit) return 0;
        }
    }

    // Into <- Reference + Start + Index * the band's step: the product exact, each sum rounded once.
    void BandPoint(mpfr_ptr Into, const cBig& Reference, cWide Start, std::int32_t Index) const {
        cBig S(64), Product(128);
        const cWide StepOf = PixelStep();
        mpfr_set_d(S.get(), StepOf.Mantissa, MPFR_RNDN);
        mpfr_mul_2si(S.get(), S.get(), StepOf.Exponent, MPFR_RNDN);
        mpfr_mul_si(Product.get(), S.get(), Index, MPFR_RNDN);
        mpfr_set_d(S.get(), Start.Mantissa, MPFR_RNDN);
        mpfr_mul_2si(S.get(), S.get(), Start.Exponent, MPFR_RNDN);
        mpfr_add(Into, S.get(), Product.get(), MPFR_RNDN);
        mpfr_add(Into, Into, Reference.get(), MPFR_RNDN);
    }

    cWide Difference(const cBig& A, const cBig& B) const {
        cBig D(OracleBits);
        mpfr_sub(D.get(), A.get(), B.get(), MPFR_RNDN);
        return WideOf(D.get());
    }

    cBig X0, Y0, Step;
    cBig RefX, RefY;
};

// The real Misiurewicz point c^3 + 2c^2 + 2c + 2 = 0 (the orbit of 0 lands on a repelling fixed point
// after three steps), by Newton's method from -1.54 in Bits bits, as decimal text.
inline std::string MisiurewiczPoint(std::int32_t Bits) {
    cBig C(Bits), P(Bits), D(Bits), T(Bits);
    mpfr_set_d(C.get(), -1.54, MPFR_RNDN);
    for (int i = 0; i < 40; ++i) {
        mpfr_add_ui(P.get(), C.get(), 2, MPFR_RNDN); // ((c + 2) c + 2) c + 2
        mpfr_mul(P.get(), P.get(), C.get(), MPFR_RNDN);
        mpfr_add_ui(P.get(), P.get(), 2, MPFR_RNDN);
        mpfr_mul(P.get(), P.get(), C.get(), MPFR_RNDN);
        mpfr_add_ui(P.get(), P.get(), 2, MPFR_RNDN);
        mpfr_mul_ui(D.get(), C.get(), 3, MPFR_RNDN); // (3c + 4) c + 2
        mpfr_add_ui(D.get(), D.get(), 4, MPFR_RNDN);
        mpfr_mul(D.get(), D.get(), C.get(), MPFR_RNDN);
        mpfr_add_ui(D.get(), D.get(), 2, MPFR_RNDN);
        mpfr_div(T.get(), P.get(), D.get(), MPFR_RNDN);
        mpfr_sub(C.get(), C.get(), T.get(), MPFR_RNDN);
    }
    char* Text = nullptr;
    mpfr_asprintf(&Text, "%.*Re", static_cast<int>(Bits * 0.302), C.get());
    std::string Copy(Text);
    mpfr_free_str(Text);
    return Copy;
}

// Decimal text of a + b * 10^Exponent for a decimal a.
inline std::string Offset(const std::string& A, double B, int Exponent) {
    cBig R(8000), S(8000);
    Set(R.get(), A);
    Set(S.get(), std::to_string(B) + "e" + std::to_string(Exponent));
    mpfr_add(R.get(), R.get(), S.get(), MPFR_RNDN);
    char* Text = nullptr;
    mpfr_asprintf(&Text, "%.2300Re", R.get());
    std::string Copy(Text);
    mpfr_free_str(Text);
    return Copy;
}

// The places the deep path is checked and measured at: the first wheel notch past the doubles' end
// in the seahorse valley, two shared places at 5.1e-55 and 1.8e-157, and two by Misiurewicz points
// (points of the boundary at every depth) below 1e-310 and 1e-1000.
inline std::vector<cPlace> Places() {
    const std::string Misiurewicz = MisiurewiczPoint(1400);
    return {
        // The first wheel notch past the doubles' end in the seahorse valley: 800 pixels across 3.2 / 2^45.
        {"SeahorseFirstDeep", "-0.743643887037151", "0.131825904205330", "9.094947017729282e-14", 8191},
        {"Width5e55", "-1.29518908214777745701706417718568192670656646088488846921745350",
         "0.44093698267832013888090367835626261211321462743139620368266100", "5.1e-55", 16383},
        {"Width1_8e157",
         "-1."
         "999966194450370304184346885063505796755312415407248515117619229448015842423426843813761297788689138"
         "12287046406560949864353810575744772166485672496092803920095332",
         "-3."
         "001382436790938324072497303977592498734683119077333527017425728012047497561482358118564729928841407"
         "5519224186504978181625478529e-34",
         "1.8e-157", 1048575},
        {"Width4e311", Offset(Misiurewicz, 1.3, -311), Offset("0", 0.7, -311), "4e-311", 16383},
        {"Width3e1001", Offset("0", 0.9, -1001), Offset("1", 0.4, -1001), "3e-1001", 16383},
    };
}

} // namespace DirectCount
