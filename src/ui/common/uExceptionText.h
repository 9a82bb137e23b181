#pragma once
// The German message of an error for a message box.

#include "uErrors.h"

#include <exception>

inline QString ExceptionText(const std::exception& AError) {
    if (const auto* e = dynamic_cast<const Exception*>(&AError))
        return e->Message();
    return QString::fromUtf8(AError.what());
}
