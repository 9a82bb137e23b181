#pragma once
// Every failure of the PDF engine (MuPDF errors, bad input, wrong use) surfaces as this class.

#include "uErrors.h"

class EFPdfError : public Exception {
public:
    using Exception::Exception;
};
