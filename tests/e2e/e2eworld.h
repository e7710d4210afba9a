#pragma once

// The whole window over the real component, with message boxes scripted so that a test
// sees every box and answers the hooked OK's question (Yes unless told otherwise).

#include "app/ftest.h"
#include "../support/scriptedmessages.h"
#include <quillet/functions.h>
#include "toolkit/tabstrip.h"

#include <QTabBar>
#include <QTest>

namespace e2e {

struct World {
    quillet::Factory factory;
    doubles::ScriptedMessages messages;
    app::fTest window{factory, messages};

    template <class T>
    T *get(const char *name) const
    {
        return qobject_cast<T *>(window.control(QString::fromLatin1(name)));
    }

    // Shows the window with the tab of the given 1-based index selected, as a user would.
    bool showTab(int index)
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        QTabBar *bar = get<toolkit::TabStrip>("tabContents")->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index - 1).center());
        return get<toolkit::TabStrip>("tabContents")->selectedIndex() == index;
    }

    void click(const char *button) { QTest::mouseClick(get<QWidget>(button), Qt::LeftButton); }
};

} // namespace e2e
