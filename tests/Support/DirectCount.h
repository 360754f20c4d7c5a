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

    // Makes pixel (Col, Row), rounded to the picture's bits, the reference point.
    void MoveReference(std::int32_t Col, std::int32_t Row) {
        cBig P(OracleBits);
        mpfr_mul_si(P.get(), Step.get(), Col, MPFR_RNDN);
        mpfr_add(RefX.get(), P.get(), X0.get(), MPFR_RNDN);
        mpfr_mul_si(P.get(), Step.get(), Row, MPFR_RNDN);
        mpfr_add(RefY.get(), P.get(), Y0.get(), MPFR_RNDN);
    }

    // The direct count of pixel (Col, Row), its real part moved by Shift pixel steps.
    std::int32_t Count(std::int32_t Col, std::int32_t Row, double Shift = 0.0) const {
        cBig Cr(OracleBits), Ci(OracleBits), Zr(OracleBits), Zi(OracleBits), Zr2(OracleBits), Zi2(OracleBits),
            Norm(OracleBits);
        mpfr_mul_si(Cr.get(), Step.get(), Col, MPFR_RNDN);
        mpfr_add(Cr.get(), Cr.get(), X0.get(), MPFR_RNDN);
        if (Shift != 0.0) {
            mpfr_mul_d(Zr.get(), Step.get(), Shift, MPFR_RNDN);
            mpfr_add(Cr.get(), Cr.get(), Zr.get(), MPFR_RNDN);
        }
        mpfr_mul_si(Ci.get(), Step.get(), Row, MPFR_RNDN);
        mpfr_add(Ci.get(), Ci.get(), Y0.get(), MPFR_RNDN);
        mpfr_set(Zr.get(), Cr.get(), MPFR_RNDN);
        mpfr_set(Zi.get(), Ci.get(), MPFR_RNDN);
        for (std::int64_t n = 0;;) {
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
    cWide Difference(const cBig& A, const cBig& B) const {
        cBig D(OracleBits);
        mpfr_sub(D.get(), A.get(), B.get(), MPFR_RNDN);
        return WideOf(D.get());
    }

    cBig X0, Y0, Step;
    cBig RefX, RefY;
};

} // namespace DirectCount
