#include "app/ftest.h"

#include "app/icons/ftest.xpm"
#include "app/layout.h"
#include "toolkit/bandedpaint.h"
#include "toolkit/commandbutton.h"
#include <quillet/errors.h>
#include "toolkit/errortrap.h"
#include "toolkit/messages.h"
#include "toolkit/picturebox.h"
#include <quillet/runtimeobjects.h>
#include "toolkit/tabstrip.h"
#include "toolkit/textbox.h"
#include "toolkit/twips.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>
#include <vector>

namespace app {

namespace {

// WinHelp's command that opens a help file's Help Topics window.
constexpr int32_t HelpFinder = 11;

// The close request came from the window's own close box.
constexpr int UnloadFromControlMenu = 0;

QRect twipsRect(const ControlEntry &entry)
{
    return toolkit::twipsToPixels(entry.left, entry.top, entry.width, entry.height);
}

// Qt's line edit lays out its empty text in the application's font while it is being made,
// before it takes the font of its window. Made with the window's face as the application's
// for that moment, it loads and matches no face that the window never shows (a face's first
// use costs a fontconfig sort of its fallbacks), and looks the same.
toolkit::TextBox *createTextBox(QWidget *parent)
{
    const QFont application = QGuiApplication::font();
    QGuiApplication::setFont(parent->font());
    auto *box = new toolkit::TextBox(parent);
    QGuiApplication::setFont(application);
    return box;
}

QWidget *createControl(const ControlEntry &entry, QWidget *parent)
{
    const QString caption = QString::fromUtf8(entry.caption);
    switch (entry.kind) {
    case ControlKind::TabStrip:
        return new toolkit::TabStrip(parent);
    case ControlKind::PictureBox:
        return new toolkit::PictureBox(parent);
    case ControlKind::OptionButton:
        return new QRadioButton(caption, parent);
    case ControlKind::CommandButton:
        return new toolkit::CommandButton(caption, parent);
    case ControlKind::Label: {
        auto *label = new QLabel(caption, parent);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setWordWrap(true);
        return label;
    }
    case ControlKind::TextBox: {
        auto *box = createTextBox(parent);
        box->setText(caption);
        return box;
    }
    case ControlKind::MultiLineTextBox: {
        auto *box = new toolkit::MultiLineTextBox(parent);
        box->setText(caption);
        // The box's full-height scroll bar is the tallest fill of the window.
        toolkit::paintInBands(box->verticalScrollBar());
        return box;
    }
    }
    return nullptr;
}

// Options that need the control's final size come after setGeometry: the persistent
// image takes the box's size.
void applyOptions(const ControlEntry &entry, QWidget *control)
{
    if (auto *box = qobject_cast<toolkit::PictureBox *>(control)) {
        if (entry.options & NoBorder)
            box->setBorder(false);
        if (entry.options & AutoRedraw)
            box->setAutoRedraw(true);
    }
    if (auto *option = qobject_cast<QRadioButton *>(control))
        option->setChecked(entry.options & Selected);
}

// The window's 16 x 16 icon: the pixels of icons/ftest.png (installed for the desktop's menu,
// beside the scalable ftest.svg), kept as XPM source. Qt reads an XPM array without its image
// reader, which lists every image format plugin on its first use, even for a format it is
// told: 0.4 ms of the start for 256 pixels.
QIcon windowIconImage()
{
    return QIcon(QPixmap::fromImage(QImage(ftest_xpm)));
}

// The part of the window a control belongs to: the window's own controls and the first page,
// or the pages behind it.
fTest::Part partOf(const ControlEntry &entry)
{
    const bool shown = !*entry.parent || qstrcmp(entry.parent, "picTab(0)") == 0;
    return shown ? fTest::Part::Shown : fTest::Part::Hidden;
}

// The widget that takes the keyboard focus for a control, or nullptr for one that never does.
QWidget *focusTaker(QWidget *control)
{
    QWidget *taker = control->focusProxy() ? control->focusProxy() : control;
    return (taker->focusPolicy() & Qt::TabFocus) ? taker : nullptr;
}

} // namespace

fTest::fTest(quillet::DialogFactory &factory, toolkit::MessageService &messages, QWidget *parent)
    : QWidget(parent), m_factory(factory), m_messages(messages)
{
    setObjectName(QStringLiteral("fTest"));
    setWindowTitle(QStringLiteral("Velmora Quillet Tester"));
    setWindowIcon(windowIconImage());
    setGeometry(toolkit::twipsToPixels(ClientLeft, ClientTop, ClientWidth, ClientHeight));
    // Every control inherits the toolkit's face; the layout sets no font of its own.
    setFont(toolkit::defaultFont());

    createControls(Part::Shown);
    setFocusOrder();
    describeControls(Part::Shown);
    m_filePage.emplace(*this, pages::FilePageControls{find<toolkit::TextBox>(QStringLiteral("txtFileName")),
                                                      find<toolkit::TextBox>(QStringLiteral("txtFilter")),
                                                      find<toolkit::MultiLineTextBox>(QStringLiteral("txtContents"))});
    connectShownHandlers();
    QAccessible::installActivationObserver(this);

    // The load event comes before the window is first shown.
    guarded([this] { Form_Load(); });
    focusFirstTabStop();

    m_constructed = true;
    // With an accessibility client about, the window has every control before it shows.
    if (m_hiddenPagesWanted || QAccessible::isActive())
        buildHiddenPages();
}

// The pages behind the first are built once the window's first frame is out, or as soon as
// anything may look at them before that: the window's own code, a holder of the window through
// control(), a tab click, or an accessibility client (one about at the start, or one that
// comes while the pages wait, see accessibilityActiveChanged).
void fTest::buildHiddenPages()
{
    if (m_hiddenPagesBuilt)
        return;
    // Asked for while the window's own controls are still being made: at the end of that.
    if (!m_constructed) {
        m_hiddenPagesWanted = true;
        return;
    }
    m_hiddenPagesBuilt = true;
    createControls(Part::Hidden);
    setFocusOrder();
    describeControls(Part::Hidden);
    m_colourPage.emplace(*this, pages::ColourPageControls{picColor, find<toolkit::MultiLineTextBox>(QStringLiteral("txtINIFile"))});
    m_fontPage.emplace(*this, pages::FontPageControls{picFontSample, find<toolkit::TextBox>(QStringLiteral("txtFontMin")),
                                                      find<toolkit::TextBox>(QStringLiteral("txtFontMax"))});
    m_printPage.emplace(*this);
    connectHiddenHandlers();
    // What the load event shows on these pages.
    guarded([this] {
        DrawFontSample();
        ShowColorNumber();
    });
}

void fTest::accessibilityActiveChanged(bool active)
{
    if (active)
        buildHiddenPages();
}

void fTest::paintEvent(QPaintEvent *)
{
    if (!m_hiddenPagesBuilt)
        QMetaObject::invokeMethod(this, &fTest::buildHiddenPages, Qt::QueuedConnection);
}

fTest::~fTest()
{
    QAccessible::removeActivationObserver(this);
    releaseHookDialog();
}

QWidget *fTest::control(const QString &name) const
{
    // Building the pages is no change a holder of the window can see.
    const_cast<fTest *>(this)->buildHiddenPages();
    return built(name);
}

QWidget *fTest::built(const QString &name) const
{
    return m_controls.value(name);
}

template <class T>
T *fTest::find(const QString &name) const
{
    T *found = qobject_cast<T *>(built(name));
    Q_ASSERT_X(found, "fTest", "a control of the layout table is missing or of another kind");
    return found;
}

void fTest::createControls(Part part)
{
    for (const ControlEntry &entry : controlTable()) {
        if (partOf(entry) != part)
            continue;
        QWidget *parent = *entry.parent ? built(QString::fromUtf8(entry.parent)) : this;
        Q_ASSERT_X(parent, "fTest", "a parent must come before its children in the layout table");
        QWidget *widget = createControl(entry, parent);
        widget->setObjectName(QString::fromUtf8(entry.name));
        widget->setGeometry(twipsRect(entry));
        applyOptions(entry, widget);
        m_controls.insert(widget->objectName(), widget);
    }
    if (part == Part::Hidden) {
        picColor = find<toolkit::PictureBox>(QStringLiteral("picColor"));
        txtColorNo = find<toolkit::TextBox>(QStringLiteral("txtColorNo"));
        picFontSample = find<toolkit::PictureBox>(QStringLiteral("picFontSample"));
        return;
    }

    tabContents = find<toolkit::TabStrip>(QStringLiteral("tabContents"));
    for (const TabEntry &tab : tabTable())
        tabContents->addTab(QString::fromUtf8(tab.caption), QString::fromUtf8(tab.description));
    for (size_t i = 0; i < picTab.size(); ++i)
        picTab[i] = find<toolkit::PictureBox>(arrayName("picTab", int(i)));
    for (size_t i = 0; i < optType.size(); ++i)
        optType[i] = find<QRadioButton>(arrayName("optType", int(i)));
}

void fTest::describeControls(Part part)
{
    for (const ControlEntry &entry : controlTable()) {
        if (partOf(entry) != part)
            continue;
        QWidget *widget = built(QString::fromUtf8(entry.name));
        widget->setAccessibleName(accessibleNameOf(entry));
        if (*entry.buddy)
            qobject_cast<QLabel *>(widget)->setBuddy(built(QString::fromUtf8(entry.buddy)));
    }
    if (part == Part::Hidden)
        return;
    const auto tabs = tabTable();
    for (size_t i = 0; i < picTab.size() && i < tabs.size(); ++i)
        picTab[i]->setAccessibleDescription(QString::fromUtf8(tabs[i].description));
}

// The controls built so far that take the focus, in the layout table's tab order.
std::vector<QWidget *> fTest::tabStops() const
{
    std::vector<const ControlEntry *> byTabOrder;
    for (const ControlEntry &entry : controlTable())
        byTabOrder.push_back(&entry);
    std::sort(byTabOrder.begin(), byTabOrder.end(),
              [](const ControlEntry *a, const ControlEntry *b) { return a->tabOrder < b->tabOrder; });
    std::vector<QWidget *> stops;
    for (const ControlEntry *entry : byTabOrder) {
        QWidget *owner = built(QString::fromUtf8(entry->name));
        if (owner && focusTaker(owner))
            stops.push_back(owner);
    }
    return stops;
}

void fTest::setFocusOrder()
{
    QWidget *previous = nullptr;
    for (QWidget *owner : tabStops()) {
        QWidget *taker = focusTaker(owner);
        // A control that hands its focus to a child (the tab strip) is a tab stop of its
        // own too: it goes just before the child, or Tab would also stop at its old place.
        if (previous && owner != taker) {
            QWidget::setTabOrder(previous, owner);
            previous = owner;
        }
        if (previous)
            QWidget::setTabOrder(previous, taker);
        previous = taker;
    }
}

// The window opens with the focus on its first tab stop that can take it.
void fTest::focusFirstTabStop()
{
    for (QWidget *owner : tabStops()) {
        if (owner->isVisibleTo(this) && owner->isEnabled()) {
            focusTaker(owner)->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void fTest::onClick(const char *button, std::function<void()> handler)
{
    connect(find<QAbstractButton>(QString::fromUtf8(button)), &QAbstractButton::clicked, this,
            [this, handler = std::move(handler)] { guarded(handler); });
}

void fTest::connectShownHandlers()
{
    connect(tabContents, &toolkit::TabStrip::clicked, this, [this] { guarded([this] { tabContents_Click(); }); });
    onClick("cmdHelp", [this] { cmdHelp_Click(); });

    onClick("cmdGlobal", [this] { m_filePage->cmdGlobal_Click(); });
    onClick("cmdClassOpen", [this] { m_filePage->cmdClassOpen_Click(); });
    onClick("cmdClassSave", [this] { m_filePage->cmdClassSave_Click(); });
    onClick("cmdMultiOpen", [this] { m_filePage->cmdMultiOpen_Click(); });
    onClick("cmdHookOpen", [this] { m_filePage->cmdHookOpen_Click(); });
}

void fTest::connectHiddenHandlers()
{
    onClick("cmdColor", [this] { m_colourPage->cmdColor_Click(); });
    onClick("cmdColorHook", [this] { m_colourPage->cmdColorHook_Click(); });
    onClick("cmdSave", [this] { m_colourPage->cmdSave_Click(); });
    onClick("cmdLoadColours", [this] { m_colourPage->cmdLoadColours_Click(); });

    onClick("cmdFont", [this] { m_fontPage->cmdFont_Click(); });
    onClick("cmdFontHooked", [this] { m_fontPage->cmdFontHooked_Click(); });
    find<toolkit::TextBox>(QStringLiteral("txtFontMin"))->setKeyPress([this](int16_t &KeyAscii) {
        guarded([this, &KeyAscii] { m_fontPage->txtFontMin_KeyPress(KeyAscii); });
    });
    find<toolkit::TextBox>(QStringLiteral("txtFontMax"))->setKeyPress([this](int16_t &KeyAscii) {
        guarded([this, &KeyAscii] { m_fontPage->txtFontMax_KeyPress(KeyAscii); });
    });

    onClick("cmdPrint", [this] { m_printPage->cmdPrint_Click(); });
    onClick("cmdPrintSetup", [this] { m_printPage->cmdPrintSetup_Click(); });
    onClick("cmdPageSetup", [this] { m_printPage->cmdPageSetup_Click(); });
    onClick("cmdPrintHook", [this] { m_printPage->cmdPrintHook_Click(); });
    onClick("cmdHookSetup", [this] { m_printPage->cmdHookSetup_Click(); });
}

void fTest::guarded(const std::function<void()> &handler)
{
    toolkit::runTrapped(m_messages, toolkit::errorPrefix(), handler);
}

toolkit::PictureBox *fTest::page(int index) const
{
    if (index < 0 || size_t(index) >= picTab.size())
        throw quillet::NumberedError(quillet::err::SubscriptOutOfRange);
    return picTab[size_t(index)];
}

void fTest::Form_Load()
{
    m_cHookDlg = m_factory.createDialog();
    m_cHookDlg->subscribe(this);

    const int last = tabContents->count() - 1;
    for (int i = 1; i <= last; ++i) {
        page(i)->raise();
        page(i)->setGeometry(page(0)->geometry());
    }

    tabContents_Click();
    m_sSampleText = QStringLiteral("The Force is Strong");
    // The sample and the colour number are drawn on their pages as those are built, before
    // anyone can see them (buildHiddenPages).
}

void fTest::tabContents_Click()
{
    const int sel = tabContents->selectedIndex() - 1;
    if (sel != 0)
        buildHiddenPages();
    // The new page comes up before the others go, so the strip is never left empty.
    page(sel)->setVisible(true);
    for (int i = 0; i < tabContents->count(); ++i)
        page(i)->setVisible(i == sel);
}

void fTest::Form_QueryUnload(int &, int)
{
    releaseHookDialog();
}

void fTest::closeEvent(QCloseEvent *event)
{
    int Cancel = 0;
    guarded([this, &Cancel] { Form_QueryUnload(Cancel, UnloadFromControlMenu); });
    if (Cancel != 0)
        event->ignore();
    else
        event->accept();
}

void fTest::releaseHookDialog()
{
    if (!m_cHookDlg)
        return;
    m_cHookDlg->unsubscribe(this);
    m_cHookDlg.reset();
}

void fTest::cmdHelp_Click()
{
    const quillet::DialogRef cDlg = m_factory.createDialog();
    cDlg->setHelpCommand(HelpFinder);
    cDlg->setHelpFile(QStringLiteral("C:\\WINNT\\HELP\\WORDPAD.HLP"));
    cDlg->ShowHelp();
}

void fTest::m_cHookDlg_DialogClose() {}

void fTest::m_cHookDlg_DialogOK(bool &bCancel)
{
    if (!m_messages.askYesNo(QStringLiteral("Are you sure you want to choose this file?")))
        bCancel = true;
}

void fTest::m_cHookDlg_FileChange(quillet::WindowHandle) {}

void fTest::m_cHookDlg_FolderChange(quillet::WindowHandle) {}

void fTest::m_cHookDlg_InitDIalog(quillet::WindowHandle hDlg)
{
    // The component takes the target by reference, so it gets a variable of our own.
    quillet::CentreTarget target;
    if (optType[0]->isChecked())
        target = static_cast<QWidget *>(this);
    else
        target = &quillet::ScreenObject::instance();
    m_cHookDlg->CentreDialog(hDlg, target);
}

void fTest::m_cHookDlg_TypeChange(quillet::WindowHandle) {}

quillet::WindowHandle fTest::windowHandle()
{
    return quillet::HandleTable::instance().handleOf(this);
}

quillet::DialogRef fTest::hookDialog()
{
    return m_cHookDlg;
}

quillet::DialogFactory &fTest::dialogFactory()
{
    return m_factory;
}

toolkit::MessageService &fTest::messages()
{
    return m_messages;
}

quillet::PrinterObject &fTest::printer()
{
    return quillet::PrinterObject::instance();
}

void fTest::ShowColorNumber()
{
    buildHiddenPages();
    const auto value = uint32_t(picColor->backColor());
    const QString digits = QString::number(value, 16).toUpper().rightJustified(6, QLatin1Char('0'));
    txtColorNo->setText(QStringLiteral("&H") + digits);
}

void fTest::DrawFontSample()
{
    buildHiddenPages();
    picFontSample->clear();
    picFontSample->printLine(m_sSampleText);
    picFontSample->refresh();
}

} // namespace app
