#pragma once
// One binary number of the binary library at a chosen precision, released with its scope.

#include <mpfr.h>

class cBig {
public:
    explicit cBig(mpfr_prec_t Bits) { mpfr_init2(V, Bits); }
    ~cBig() { mpfr_clear(V); }
    cBig(const cBig&) = delete;
    cBig& operator=(const cBig&) = delete;
    mpfr_ptr operator*() { return V; }

private:
    mpfr_t V;
};
