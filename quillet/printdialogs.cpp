#include <quillet/commondialog.h>
#include "quillet/dialogsupport.h"
#include <quillet/functions.h>
#include "quillet/functionsprivate.h"
#include "quillet/shows.h"
#include "quillet/translations.h"

#include <quillet/runtimeobjects.h>

#include <QDialogButtonBox>
#include <QDir>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace quillet {

namespace {

QPrinter &printerOf(PrinterObject *printer)
{
    return (printer ? *printer : PrinterObject::instance()).printer();
}

// A dialog works on a copy of the printer's settings; the copy goes back to the printer
// only when the user confirms, so a refused OK or a cancel leaves the printer as it was.
void copySettings(const QPrinter &from, QPrinter &to)
{
    if (from.outputFormat() == QPrinter::PdfFormat)
        to.setOutputFormat(QPrinter::PdfFormat);
    else
        to.setPrinterName(from.printerName());
    if (to.outputFileName() != from.outputFileName())
        to.setOutputFileName(from.outputFileName());
    to.setPageLayout(from.pageLayout());
    to.setCopyCount(from.copyCount());
    to.setCollateCopies(from.collateCopies());
    to.setColorMode(from.colorMode());
    to.setDuplex(from.duplex());
    to.setPageOrder(from.pageOrder());
    to.setPrintRange(from.printRange());
    to.setFromTo(from.fromPage(), from.toPage());
    to.setDocName(from.docName());
    to.setFullPage(from.fullPage());
}

std::unique_ptr<QPrinter> copyOf(const QPrinter &printer)
{
    auto copy = std::make_unique<QPrinter>(QPrinter::HighResolution);
    copySettings(printer, *copy);
    return copy;
}

// Printing to a PDF file with no file named yet: Qt's dialog names print.pdf (or the
// document's name) in the current directory, or the home directory when the current one
// lies outside it, but only on X11; elsewhere it offers the bare directory and its Print
// button then refuses it. The same name is given here, on every platform.
void nameOutputFile(QPrinter &printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || !printer.outputFileName().isEmpty())
        return;
    const QString home = QDir::homePath();
    const QString current = QDir::currentPath();
    const bool insideHome = current == home || current.startsWith(home + QLatin1Char('/'));
    const QString name = printer.docName().isEmpty() ? QStringLiteral("print") : printer.docName();
    printer.setOutputFileName(QDir(insideHome ? current : home).filePath(name + QStringLiteral(".pdf")));
}

// The setup form: printer, paper and orientation (under Properties), no range and no copies.
void showSetupForm(QPrintDialog &dialog)
{
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    if (auto *tabs = dialog.findChild<QTabWidget *>(QStringLiteral("tabs"))) {
        if (QWidget *copies = tabs->findChild<QWidget *>(QStringLiteral("copiesTab")))
            tabs->removeTab(tabs->indexOf(copies));
    }
    if (auto *buttons = dialog.findChild<QDialogButtonBox *>()) {
        if (QPushButton *ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(Texts::tr("OK"));
    }
}

struct PrintFlag {
    int32_t flag;
    void (*apply)(QPrintDialog &); // null: nothing to do here
};

// What each PD_ flag does here; quillet/README.md lists the same. Applied in this order,
// so the setup form comes last and wins.
const PrintFlag printFlags[] = {
    {PD_SELECTION, [](QPrintDialog &d) { d.setPrintRange(QAbstractPrintDialog::Selection); }},
    {PD_PAGENUMS, [](QPrintDialog &d) { d.setPrintRange(QAbstractPrintDialog::PageRange); }},
    {PD_NOSELECTION, [](QPrintDialog &d) { d.setOption(QAbstractPrintDialog::PrintSelection, false); }},
    // PD_NOPAGENUMS 0x8 is not honoured: Qt's dialog over CUPS always offers its own page selection.
    {PD_COLLATE, [](QPrintDialog &d) { d.printer()->setCollateCopies(true); }},
    {PD_NOWARNING, nullptr}, // Qt never warns about a missing default printer
    {PD_RETURNDC, nullptr}, // the printer object is the device
    {PD_RETURNIC, nullptr}, // the same
    {PD_PRINTSETUP, showSetupForm},
};

void applyFlags(QPrintDialog &dialog, int32_t flags)
{
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize
                      | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintSelection);
    for (const PrintFlag &entry : printFlags) {
        if ((flags & entry.flag) && entry.apply)
            entry.apply(dialog);
    }
}

// Page setup sizes cross the interface in thousandths of an inch, or in hundredths of a
// millimetre with PSD_INHUNDREDTHSOFMILLIMETERS.
struct PageUnits {
    QPageLayout::Unit unit;
    double perUnit; // interface units per Qt unit
};

PageUnits pageUnits(int32_t flags)
{
    if (flags & PSD_INHUNDREDTHSOFMILLIMETERS)
        return {QPageLayout::Millimeter, 100.0};
    return {QPageLayout::Inch, 1000.0};
}

int32_t toInterface(double value, const PageUnits &units)
{
    return int32_t(qRound(value * units.perUnit));
}

// The DMPAPER_ number of a paper size; DMPAPER_USER (256) for one Windows has no number for.
int32_t windowsPaperNumber(const QPageSize &size)
{
    constexpr int32_t DMPAPER_USER = 256;
    const int id = size.windowsId();
    return id != 0 ? int32_t(id) : DMPAPER_USER;
}

// Keeps the event dialog's HookDialog switched on for the one call of a hooked page setup,
// and puts it back as it was afterwards.
class HookSwitch {
public:
    HookSwitch(cCommonDialog &dialog, bool on) : m_dialog(dialog), m_was(dialog.HookDialog())
    {
        if (on && !m_was)
            m_dialog.setHookDialog(true);
    }
    ~HookSwitch()
    {
        if (m_dialog.HookDialog() != m_was)
            m_dialog.setHookDialog(m_was);
    }
    HookSwitch(const HookSwitch &) = delete;
    HookSwitch &operator=(const HookSwitch &) = delete;

private:
    cCommonDialog &m_dialog;
    bool m_was;
};

} // namespace

void showPrintDialog(CommonDialog &dialog)
{
    QPrinter &target = printerOf(dialog.TargetPrinter());
    const auto working = copyOf(target);
    nameOutputFile(*working);
    OwnerSession session(dialog.OwnerWindow());
    HookedDialog<QPrintDialog> printDialog(dialog, working.get(), session.owner());
    // Untitled, the print form keeps Qt's own title, "Print" in the user's language.
    if (!dialog.Title().isEmpty())
        printDialog.setWindowTitle(dialog.Title());
    else if (dialog.Flags() & PD_PRINTSETUP)
        printDialog.setWindowTitle(Texts::tr("Print Setup"));
    applyFlags(printDialog, dialog.Flags());

    if (!session.exec(printDialog)) {
        finishCancelled(dialog);
        return;
    }
    if (dialog.PrinterDefault())
        copySettings(*working, target);
}

// The meaning of each position is in quillet/README.md. Only the result says whether the
// user confirmed; a cancel never raises, whatever the event dialog's RaiseOnCancel. The event
// dialog is held for the call: the caller's reference may go with the owner window.
static bool pageSetup(WindowHandle owner, int32_t flags, int32_t &paperWidth, int32_t &paperHeight,
                      int32_t &marginLeft, int32_t &marginTop, int32_t &marginRight, int32_t &marginBottom,
                      int32_t &orientation, int32_t &paperSize, int32_t &copies, PrinterObject *printer,
                      int32_t &extendedError, bool raiseEvents, const DialogRef eventDialog)
{
    requireGuiThread();
    extendedError = 0;
    // The events go to the event dialog; without one a silent stand-in takes them.
    CommonDialog standIn;
    CommonDialog *events = &standIn;
    if (eventDialog && raiseEvents) {
        events = dynamic_cast<CommonDialog *>(eventDialog.get());
        if (!events)
            throw NumberedError(err::BadArgument,
                                         Texts::tr("The dialog object handed to the page setup dialog does not "
                                                   "belong to this component"));
    }
    const HookSwitch hook(*events, raiseEvents && events != &standIn);

    QPrinter &target = printerOf(printer);
    const auto working = copyOf(target);
    const PageUnits units = pageUnits(flags);
    if (flags & PSD_MARGINS) {
        working->setPageMargins(QMarginsF(marginLeft, marginTop, marginRight, marginBottom) / units.perUnit,
                                units.unit);
    }

    OwnerSession session(owner);
    HookedDialog<QPageSetupDialog> setupDialog(*events, working.get(), session.owner());
    if (!session.exec(setupDialog))
        return false;

    copySettings(*working, target);
    const QPageLayout layout = target.pageLayout();
    const QRectF paper = layout.fullRect(units.unit);
    const QMarginsF margins = layout.margins(units.unit);
    paperWidth = toInterface(paper.width(), units);
    paperHeight = toInterface(paper.height(), units);
    marginLeft = toInterface(margins.left(), units);
    marginTop = toInterface(margins.top(), units);
    marginRight = toInterface(margins.right(), units);
    marginBottom = toInterface(margins.bottom(), units);
    orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    paperSize = windowsPaperNumber(layout.pageSize());
    copies = target.copyCount();
    return true;
}

bool Functions::PageSetupDialog(WindowHandle &owner, int32_t &flags, int32_t &paperWidth,
                                int32_t &paperHeight, int32_t &marginLeft, int32_t &marginTop, int32_t &marginRight,
                                int32_t &marginBottom, int32_t &, int32_t &, int32_t &, int32_t &,
                                int32_t &orientation, int32_t &paperSize, int32_t &, int32_t &copies, int32_t &,
                                PrinterObject *&printer, int32_t &extendedError, bool &hooked,
                                DialogRef &eventDialog)
{
    d->extendedError = 0;
    return pageSetup(owner, flags, paperWidth, paperHeight, marginLeft, marginTop, marginRight, marginBottom,
                     orientation, paperSize, copies, printer, extendedError, hooked, eventDialog);
}

bool Functions::HookedPageSetupDialog(WindowHandle &owner, int32_t &flags, int32_t &paperWidth,
                                      int32_t &paperHeight, int32_t &marginLeft, int32_t &marginTop,
                                      int32_t &marginRight, int32_t &marginBottom, int32_t &, int32_t &, int32_t &,
                                      int32_t &, int32_t &orientation, int32_t &paperSize, int32_t &,
                                      int32_t &copies, int32_t &, PrinterObject *&printer,
                                      int32_t &extendedError, bool &, DialogRef &eventDialog)
{
    d->extendedError = 0;
    return pageSetup(owner, flags, paperWidth, paperHeight, marginLeft, marginTop, marginRight, marginBottom,
                     orientation, paperSize, copies, printer, extendedError, true, eventDialog);
}

} // namespace quillet
