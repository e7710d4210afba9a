#include "pages/file/quickfile.h"

#include <quillet/errors.h>
#include "toolkit/fileservices.h"
#include "toolkit/messages.h"
#include "toolkit/textbuffer.h"

#include <limits>
#include <memory>
#include <new>

namespace pages {

using quillet::NumberedError;
namespace err = quillet::err;
namespace files = toolkit::files;

int32_t QuickFileWrite(QString path, const QString &text)
{
    try {
        // The bytes are made and written a piece at a time, never all at once.
        files::TextEncoder encoder(files::systemCodeSet().constData(), text);
        files::replaceFile(path, [&encoder] { return encoder.next(); });
        return 0;
    } catch (const NumberedError &e) {
        return e.number();
    } catch (const std::bad_alloc &) {
        return err::OutOfMemory;
    }
}

void tellFailedWrite(toolkit::MessageService &messages, const QString &prefix, int32_t written)
{
    if (written != 0)
        messages.showMessage(prefix + quillet::errorDescription(written));
}

// One length request, one allocation, the file read and converted a piece at a time, the
// pieces spread over several processors where there are many. The text comes with the room
// a text box edits it in (toolkit/textbuffer.h), so that the first key typed into a file
// just opened does not move the whole text into new memory.
QString QuickFileRead(QString path)
{
    try {
        files::ReadFile file(path);
        const int64_t length = file.length();
        if (length > std::numeric_limits<int32_t>::max())
            throw NumberedError(err::FileTooLarge);
        QString text = files::readText(
            qsizetype(length), files::systemCodeSet().constData(),
            [&file](qsizetype from, char *into, qsizetype count) { return file.readAt(from, into, count); },
            files::Utf8Path::Blocks, toolkit::TextBuffer::roomFor(qsizetype(length)));
        file.close();
        return text;
    } catch (const NumberedError &e) {
        return QString::number(e.number());
    } catch (const std::bad_alloc &) {
        return QString::number(err::OutOfMemory);
    }
}

} // namespace pages
