#pragma once

/// @file
/// How many dialog objects are alive: for tests that check a program releases every object it
/// made, on every path.

#include <quillet/testing/export.h>

namespace quillet::testing {

/// The dialog objects (cCommonDialog, of any component) alive in this process.
QUILLET_TESTING_EXPORT int liveDialogObjects();

} // namespace quillet::testing
