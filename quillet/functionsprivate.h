#pragma once

// What a Functions object keeps between calls; shared by the files that implement them.

#include <quillet/functions.h>

namespace quillet {

struct Functions::Private {
    // The last global call's failure code (Windows common-dialog numbering), 0 after success or cancel.
    int32_t extendedError = 0;
};

} // namespace quillet
