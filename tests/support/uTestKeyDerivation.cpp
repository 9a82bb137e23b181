// Linked into every test program: encryption headers written by tests use 2^10 PBKDF2 iterations instead
// of the product's 2^20 (about a third of a second each on the build machine), because the suites create
// and open thousands of headers. Tests of the product's strength set it back for
// their time (TWrittenIterationExponent).
// The programs the tests start (tavolind-cli, the desktop program) are the product and keep 2^20.
#include "uTestKeyDerivation.h"

namespace {
[[maybe_unused]] const bool Applied = [] {
    TCipherData::SetWrittenIterationExponentForTests(TestIterationExponent);
    return true;
}();
} // namespace

TWrittenIterationExponent::TWrittenIterationExponent(int AExponent) {
    TCipherData::SetWrittenIterationExponentForTests(AExponent);
}

TWrittenIterationExponent::~TWrittenIterationExponent() {
    TCipherData::SetWrittenIterationExponentForTests(TestIterationExponent);
}
