#include <quillet/ccommondialog.h>

#include <atomic>

namespace quillet {

namespace {
std::atomic<int> g_liveObjects{0};
} // namespace

cCommonDialog::cCommonDialog()
{
    ++g_liveObjects;
}

cCommonDialog::~cCommonDialog()
{
    --g_liveObjects;
}

int cCommonDialog::liveObjects()
{
    return g_liveObjects.load();
}

void cCommonDialog::propertySet(const char *, const QVariant &) {}

#define VELMORA_SETTER(Name, member, value, logged) \
    void cCommonDialog::set##Name(value) \
    { \
        member = v; \
        propertySet(#Name, logged); \
    }

VELMORA_SETTER(Title, m_title, const QString &v, v)
VELMORA_SETTER(InitialDirectory, m_initialDirectory, const QString &v, v)
VELMORA_SETTER(DefaultExtension, m_defaultExtension, const QString &v, v)
VELMORA_SETTER(Filter, m_filter, const QString &v, v)
VELMORA_SETTER(FilterIndex, m_filterIndex, int32_t v, v)
VELMORA_SETTER(FileName, m_fileName, const QString &v, v)
VELMORA_SETTER(HelpFile, m_helpFile, const QString &v, v)
VELMORA_SETTER(HelpCommand, m_helpCommand, int32_t v, v)
VELMORA_SETTER(Flags, m_flags, int32_t v, v)
VELMORA_SETTER(OwnerWindow, m_ownerWindow, WindowHandle v, v)
VELMORA_SETTER(RaiseOnCancel, m_raiseOnCancel, bool v, v)
VELMORA_SETTER(HookDialog, m_hookDialog, bool v, v)
VELMORA_SETTER(PrinterDefault, m_printerDefault, bool v, v)
VELMORA_SETTER(TargetPrinter, m_targetPrinter, PrinterObject *v, QVariant::fromValue(static_cast<void *>(v)))
VELMORA_SETTER(Color, m_color, ColorRef v, v)
VELMORA_SETTER(FontColor, m_fontColor, ColorRef v, v)
VELMORA_SETTER(Font, m_font, const FontRef &v, QVariant::fromValue(static_cast<void *>(v.get())))
VELMORA_SETTER(MinFontSize, m_minFontSize, int32_t v, v)
VELMORA_SETTER(MaxFontSize, m_maxFontSize, int32_t v, v)

#undef VELMORA_SETTER

void cCommonDialog::unsubscribe(DialogEvents *events)
{
    if (m_events == events)
        m_events = nullptr;
}

DialogEvents *cCommonDialog::hookedEvents() const
{
    return m_hookDialog ? m_events : nullptr;
}

void cCommonDialog::raiseDialogClose()
{
    if (auto *events = hookedEvents())
        events->DialogClose();
}

bool cCommonDialog::raiseDialogOK()
{
    bool cancel = false;
    if (auto *events = hookedEvents())
        events->DialogOK(cancel);
    return cancel;
}

void cCommonDialog::raiseFileChange(WindowHandle hDlg)
{
    if (auto *events = hookedEvents())
        events->FileChange(hDlg);
}

void cCommonDialog::raiseFolderChange(WindowHandle hDlg)
{
    if (auto *events = hookedEvents())
        events->FolderChange(hDlg);
}

void cCommonDialog::raiseInitDialog(WindowHandle hDlg)
{
    if (auto *events = hookedEvents())
        events->InitDIalog(hDlg);
}

void cCommonDialog::raiseTypeChange(WindowHandle hDlg)
{
    if (auto *events = hookedEvents())
        events->TypeChange(hDlg);
}

} // namespace quillet
