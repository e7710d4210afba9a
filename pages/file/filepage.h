#pragma once

#include "pages/pagecontext.h"
#include "toolkit/textbox.h"

namespace pages {

struct FilePageControls {
    toolkit::TextBox *txtFileName;
    toolkit::TextBox *txtFilter;
    toolkit::MultiLineTextBox *txtContents;
};

// The File page's five commands.
class FilePage {
public:
    FilePage(PageContext &context, FilePageControls controls) : m_context(context), m_controls(controls) {}

    void cmdGlobal_Click();
    void cmdClassOpen_Click();
    void cmdClassSave_Click();
    void cmdMultiOpen_Click();
    void cmdHookOpen_Click();

private:
    PageContext &m_context;
    FilePageControls m_controls;
};

} // namespace pages
