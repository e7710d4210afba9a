/*
 * Exports the count from quillet::liveDialogObjects, qualified so it cannot call itself.
 */
#include <quillet/testing/objectcount.h>

#include "quillet/liveobjects.h"

namespace quillet::testing {

int liveDialogObjects()
{
    return quillet::liveDialogObjects();
}

} // namespace quillet::testing
