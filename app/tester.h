#pragma once

// The tester as the program runs it: the window over the real component, its message
// boxes real QMessageBox boxes over the window. main() and the end-to-end tests build it here.

#include "app/ftest.h"
#include <quillet/functions.h>
#include "toolkit/messages.h"

namespace app {

struct Tester {
    Tester() { messages.setParent(&window); }

    // The one place that knows which component the tester drives. Both outlive the window.
    quillet::Factory component;
    toolkit::QtMessageService messages;
    fTest window{component, messages};
};

} // namespace app
