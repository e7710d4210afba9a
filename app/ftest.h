#pragma once

#include <quillet/dialogfunctions.h>
#include "pages/colour/colourpage.h"
#include "pages/file/filepage.h"
#include "pages/font/fontpage.h"
#include "pages/pagecontext.h"
#include "pages/print/printpage.h"

#include <QAccessible>
#include <QHash>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QCloseEvent;
class QRadioButton;
class QPushButton;

namespace toolkit {
class MessageService;
class PictureBox;
class TabStrip;
class TextBox;
} // namespace toolkit

namespace app {

// The tester's one window: four tab pages whose buttons call the dialog component, and
// the long-lived hooked dialog object whose events it handles.
class fTest : public QWidget,
              public pages::PageContext,
              private quillet::DialogEvents,
              private QAccessible::ActivationObserver {
    Q_OBJECT
public:
    // The factory and the message service must outlive the window.
    fTest(quillet::DialogFactory &factory, toolkit::MessageService &messages, QWidget *parent = nullptr);
    ~fTest() override;

    // The control of the layout table with this name ("cmdHelp", "picTab(2)"), or nullptr.
    QWidget *control(const QString &name) const;

    // The window's own controls and the first page come with the window; the pages behind it
    // after the first frame (see buildHiddenPages).
    enum class Part { Shown, Hidden };
    // Builds the pages behind the first now, if they are not built yet.
    void buildHiddenPages();

    // Window handlers.
    void Form_Load();
    void tabContents_Click();
    void Form_QueryUnload(int &Cancel, int UnloadMode);
    void cmdHelp_Click();

    // Handlers of m_cHookDlg's events.
    void m_cHookDlg_DialogClose();
    void m_cHookDlg_DialogOK(bool &bCancel);
    void m_cHookDlg_FileChange(quillet::WindowHandle hDlg);
    void m_cHookDlg_FolderChange(quillet::WindowHandle hDlg);
    void m_cHookDlg_InitDIalog(quillet::WindowHandle hDlg);
    void m_cHookDlg_TypeChange(quillet::WindowHandle hDlg);

    // pages::PageContext
    quillet::WindowHandle windowHandle() override;
    quillet::DialogRef hookDialog() override;
    quillet::DialogFactory &dialogFactory() override;
    toolkit::MessageService &messages() override;
    quillet::PrinterObject &printer() override;
    void ShowColorNumber() override;
    void DrawFontSample() override;

    // Runs one handler so that no error escapes into Qt's event loop: a cancelled dialog
    // ends it silently, any other error shows "Error: " and its description.
    void guarded(const std::function<void()> &handler);

protected:
    void closeEvent(QCloseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // quillet::DialogEvents, handed on to the m_cHookDlg_ handlers.
    void DialogClose() override { m_cHookDlg_DialogClose(); }
    void DialogOK(bool &bCancel) override { m_cHookDlg_DialogOK(bCancel); }
    void FileChange(quillet::WindowHandle hDlg) override { m_cHookDlg_FileChange(hDlg); }
    void FolderChange(quillet::WindowHandle hDlg) override { m_cHookDlg_FolderChange(hDlg); }
    void InitDIalog(quillet::WindowHandle hDlg) override { m_cHookDlg_InitDIalog(hDlg); }
    void TypeChange(quillet::WindowHandle hDlg) override { m_cHookDlg_TypeChange(hDlg); }

    // QAccessible::ActivationObserver: a client that comes finds every control.
    void accessibilityActiveChanged(bool active) override;

    void createControls(Part part);
    std::vector<QWidget *> tabStops() const;
    void setFocusOrder();
    void focusFirstTabStop();
    // Screen-reader names and the labels' buddies, from the layout table.
    void describeControls(Part part);
    void connectShownHandlers();
    void connectHiddenHandlers();
    // A built control of the layout table, without building the hidden pages.
    QWidget *built(const QString &name) const;
    void onClick(const char *button, std::function<void()> handler);
    void releaseHookDialog();
    // picTab(index); an index that names no page raises SubscriptOutOfRange.
    toolkit::PictureBox *page(int index) const;
    template <class T>
    T *find(const QString &name) const;

    quillet::DialogFactory &m_factory;
    toolkit::MessageService &m_messages;

    // Lives from Form_Load to Form_QueryUnload; the hooked commands share it.
    quillet::DialogRef m_cHookDlg;
    QString m_sSampleText;

    QHash<QString, QWidget *> m_controls;
    toolkit::TabStrip *tabContents = nullptr;
    std::array<toolkit::PictureBox *, 4> picTab{};
    std::array<QRadioButton *, 2> optType{};
    toolkit::PictureBox *picColor = nullptr;
    toolkit::TextBox *txtColorNo = nullptr;
    toolkit::PictureBox *picFontSample = nullptr;

    std::optional<pages::FilePage> m_filePage;
    std::optional<pages::ColourPage> m_colourPage;
    std::optional<pages::FontPage> m_fontPage;
    std::optional<pages::PrintPage> m_printPage;
    bool m_constructed = false;
    bool m_hiddenPagesWanted = false;
    bool m_hiddenPagesBuilt = false;
};

} // namespace app
