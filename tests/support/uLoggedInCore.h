#pragma once
// A core set up and logged in on a fresh data folder, without background work: for suites that need a
// real store. The key derivation is slow, so a suite makes one and shares it.

#include "uBaseSystem.h"

#include <memory>

// AFolder receives "base" (the data), "program" (the program folder) and "run" (XDG_RUNTIME_DIR, so
// the private temporary folder lies inside it too). Throws std::runtime_error when the set-up does not
// finish within a minute.
std::unique_ptr<TBaseSystem> NewLoggedInCore(const QString& AFolder, const QString& APassword);
