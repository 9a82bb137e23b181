#pragma once
// The iteration exponent of the headers that test programs write (see uTestKeyDerivation.cpp).

#include "uEncryptionSupport.h"

constexpr int TestIterationExponent = 10;

// While it lives, headers are written with AExponent (by default as the product writes them, 2^20).
class TWrittenIterationExponent {
public:
    explicit TWrittenIterationExponent(int AExponent = TCipherData::DefaultIterationExponent);
    ~TWrittenIterationExponent();
    TWrittenIterationExponent(const TWrittenIterationExponent&) = delete;
    TWrittenIterationExponent& operator=(const TWrittenIterationExponent&) = delete;
};
