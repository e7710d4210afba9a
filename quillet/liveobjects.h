#pragma once

// The count of dialog objects alive, kept by cCommonDialog for the tests that check every
// handler releases its own object. Quillet::Testing hands it on as testing::liveDialogObjects().

#include <quillet/export.h>

namespace quillet {

// Dialog objects (of any component, the recording double's included) alive in this process.
QUILLET_PRIVATE_EXPORT int liveDialogObjects();

} // namespace quillet
