#pragma once

// A page's world in a test: the recording dialog double, scripted message boxes and a
// window that stands for fTest.

#include "../support/recordingdialog.h"
#include "../support/scriptedmessages.h"
#include "pages/pagecontext.h"
#include <quillet/runtimeobjects.h>

#include <QWidget>

namespace pagetest {

class FakeContext : public pages::PageContext {
public:
    explicit FakeContext(dialogs::DialogFactory &factory) : m_factory(factory), m_hook(factory.createDialog()) {}

    toolkit::WindowHandle windowHandle() override { return toolkit::HandleTable::instance().handleOf(&window); }
    dialogs::DialogRef hookDialog() override { return m_hook; }
    dialogs::DialogFactory &dialogFactory() override { return m_factory; }
    toolkit::MessageService &messages() override { return messageService; }
    toolkit::PrinterObject &printer() override { return toolkit::PrinterObject::instance(); }
    void ShowColorNumber() override { ++colorNumberCalls; }
    void DrawFontSample() override { ++fontSampleCalls; }

    QWidget window;
    dialogs::testing::ScriptedMessages messageService;
    int colorNumberCalls = 0;
    int fontSampleCalls = 0;

private:
    dialogs::DialogFactory &m_factory;
    dialogs::DialogRef m_hook;
};

// The recording double and a context over it.
struct RecordingWorld {
    dialogs::testing::RecordingFactory factory;
    FakeContext context{factory};
};

} // namespace pagetest
