/*
 * Holds the dialog object's properties and its single event handler; showing the dialogs is left
 * to derived classes. Each setter stores the value before it calls propertySet, so an override
 * that reads the property back finds the new value. Construction and destruction also keep a
 * process-wide count of the objects alive.
 */
#include <quillet/ccommondialog.h>

#include "quillet/liveobjects.h"

#include <atomic>
#include <type_traits>

namespace quillet {

namespace {
std::atomic<int> g_liveObjects{0};
} // namespace

int liveDialogObjects()
{
    return g_liveObjects.load();
}

DialogEvents::~DialogEvents() = default;
void DialogEvents::DialogClose() {}
void DialogEvents::DialogOK(bool &) {}
void DialogEvents::FileChange(WindowHandle) {}
void DialogEvents::FolderChange(WindowHandle) {}
void DialogEvents::InitDIalog(WindowHandle) {}
void DialogEvents::TypeChange(WindowHandle) {}

struct cCommonDialog::Private {
    QString title;
    QString initialDirectory;
    QString defaultExtension;
    QString filter;
    int32_t filterIndex = 0;
    QString fileName;
    QString helpFile;
    int32_t helpCommand = 0;
    int32_t flags = 0;
    WindowHandle ownerWindow = 0;
    bool raiseOnCancel = false;
    bool hookDialog = false;
    bool printerDefault = false;
    PrinterObject *targetPrinter = nullptr;
    ColorRef color = 0;
    ColorRef fontColor = 0;
    FontRef font;
    int32_t minFontSize = 0;
    int32_t maxFontSize = 0;
    // Not owned: a handler must unsubscribe before it is destroyed, or this pointer dangles.
    DialogEvents *events = nullptr;
};

cCommonDialog::cCommonDialog() : d(std::make_unique<Private>())
{
    ++g_liveObjects;
}

cCommonDialog::~cCommonDialog()
{
    // Runs after the derived class's destructor, so an object still counts while that one works.
    --g_liveObjects;
}

void cCommonDialog::propertySet(const char *, const QVariant &) {}

// Makes one getter and setter pair: Flags gives Flags() and setFlags(int32_t), which reports
// "Flags". Class types are passed by const reference, the rest by value. The last argument is an
// expression over v that becomes the reported QVariant; pointers go as void *, so only the address
// is reported. Setting an unchanged value is reported too.
#define QUILLET_PROPERTY(Name, member, type, logged) \
    type cCommonDialog::Name() const \
    { \
        return d->member; \
    } \
    void cCommonDialog::set##Name(std::conditional_t<std::is_class_v<type>, const type &, type> v) \
    { \
        d->member = v; \
        propertySet(#Name, logged); \
    }

QUILLET_PROPERTY(Title, title, QString, v)
QUILLET_PROPERTY(InitialDirectory, initialDirectory, QString, v)
QUILLET_PROPERTY(DefaultExtension, defaultExtension, QString, v)
QUILLET_PROPERTY(Filter, filter, QString, v)
QUILLET_PROPERTY(FilterIndex, filterIndex, int32_t, v)
QUILLET_PROPERTY(FileName, fileName, QString, v)
QUILLET_PROPERTY(HelpFile, helpFile, QString, v)
QUILLET_PROPERTY(HelpCommand, helpCommand, int32_t, v)
QUILLET_PROPERTY(Flags, flags, int32_t, v)
QUILLET_PROPERTY(OwnerWindow, ownerWindow, WindowHandle, v)
QUILLET_PROPERTY(RaiseOnCancel, raiseOnCancel, bool, v)
QUILLET_PROPERTY(HookDialog, hookDialog, bool, v)
QUILLET_PROPERTY(PrinterDefault, printerDefault, bool, v)
QUILLET_PROPERTY(TargetPrinter, targetPrinter, PrinterObject *, QVariant::fromValue(static_cast<void *>(v)))
QUILLET_PROPERTY(Color, color, ColorRef, v)
QUILLET_PROPERTY(FontColor, fontColor, ColorRef, v)
QUILLET_PROPERTY(Font, font, FontRef, QVariant::fromValue(static_cast<void *>(v.get())))
QUILLET_PROPERTY(MinFontSize, minFontSize, int32_t, v)
QUILLET_PROPERTY(MaxFontSize, maxFontSize, int32_t, v)

#undef QUILLET_PROPERTY

void cCommonDialog::subscribe(DialogEvents *events)
{
    // Replaces any earlier handler without telling it.
    d->events = events;
}

void cCommonDialog::unsubscribe(DialogEvents *events)
{
    // A replaced handler cannot remove its successor: after subscribe(a) and subscribe(b),
    // unsubscribe(a) leaves b in place.
    if (d->events == events)
        d->events = nullptr;
}

DialogEvents *cCommonDialog::subscriber() const
{
    return d->events;
}

} // namespace quillet
