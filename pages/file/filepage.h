#pragma once

#include "pages/pagecontext.h"
#include "toolkit/textbox.h"

#include <functional>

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
    using WindowHandle = quillet::WindowHandle;

    // Runs an object command with the shared trap: 20001 silent, else "Error: " and the description.
    void trapped(const std::function<void()> &command);
    // A new dialog object with the set-up the open, save and multi-open commands share.
    quillet::DialogRef newObjectDialog(int32_t flags);
    // The chosen file's name, the filter read back and the file's text (or the read's error number).
    void showChosenFile(const quillet::cCommonDialog &dialog);

    PageContext &m_context;
    FilePageControls m_controls;
};

} // namespace pages
