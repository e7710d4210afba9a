#include <quillet/commondialog.h>
#include <quillet/modal.h>
#include "quillet/dialogsupport.h"
#include "quillet/shows.h"
#include "quillet/translations.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace quillet {

namespace {

// The WinHelp commands the component answers.
constexpr int32_t HelpQuit = 2;
constexpr int32_t HelpContents = 3;
constexpr int32_t HelpFinder = 11;

// Help tells the user itself what went wrong, as WinHelp did: the caller hears nothing.
void tellUser(const CommonDialog &dialog, const QString &text)
{
    OwnerSession session(dialog.OwnerWindow());
    MessageBox box(QMessageBox::NoIcon, Texts::tr("Quillet Help"), text, QMessageBox::Ok, session.owner());
    session.exec(box);
}

} // namespace

// A help file opens in the desktop's viewer for its type. The name is looked up as it
// stands, relative to the working directory when it is not absolute, so a Windows path
// is found only where a file of exactly that name exists.
void showHelp(CommonDialog &dialog)
{
    const int32_t command = dialog.HelpCommand();
    if (command == HelpQuit)
        return;
    if (command != HelpFinder && command != HelpContents)
        throw NumberedError(err::NotAvailable,
                                     Texts::tr("Help command %1 is not available").arg(command));
    const QString name = dialog.HelpFile();
    if (name.isEmpty())
        throw NumberedError(err::BadFileName, Texts::tr("No help file was named"));
    const QFileInfo file(name);
    if (!file.isFile()) {
        tellUser(dialog, Texts::tr("Cannot find the help file %1.").arg(name));
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath())))
        tellUser(dialog, Texts::tr("No program on this desktop can show the help file %1.").arg(name));
}

} // namespace quillet
