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
    explicit FakeContext(quillet::DialogFactory &factory) : m_factory(factory), m_hook(factory.createDialog()) {}

    quillet::WindowHandle windowHandle() override { return quillet::HandleTable::instance().handleOf(&window); }
    quillet::DialogRef hookDialog() override { return m_hook; }
    quillet::DialogFactory &dialogFactory() override { return m_factory; }
    toolkit::MessageService &messages() override { return messageService; }
    quillet::PrinterObject &printer() override { return quillet::PrinterObject::instance(); }
    void ShowColorNumber() override { ++colorNumberCalls; }
    void DrawFontSample() override { ++fontSampleCalls; }

    QWidget window;
    doubles::ScriptedMessages messageService;
    int colorNumberCalls = 0;
    int fontSampleCalls = 0;

private:
    quillet::DialogFactory &m_factory;
    quillet::DialogRef m_hook;
};

// The recording double and a context over it.
struct RecordingWorld {
    doubles::RecordingFactory factory;
    FakeContext context{factory};
};

} // namespace pagetest
