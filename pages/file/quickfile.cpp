#include "pages/file/quickfile.h"

#include <quillet/errors.h>
#include "toolkit/fileservices.h"
#include "toolkit/messages.h"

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

// One length request, one allocation, one read, one conversion. In UTF-8 and ASCII the
// bytes are read straight into the memory of the text they become.
QString QuickFileRead(QString path)
{
    try {
        files::ReadFile file(path);
        const int64_t length = file.length();
        if (length > std::numeric_limits<int32_t>::max())
            throw NumberedError(err::FileTooLarge);
        files::DecodingBuffer buffer(qsizetype(length), files::systemCodeSet().constData());
        const qsizetype got = file.read(buffer.bytes(), qsizetype(length));
        file.close();
        return buffer.decode(got);
    } catch (const NumberedError &e) {
        return QString::number(e.number());
    } catch (const std::bad_alloc &) {
        return QString::number(err::OutOfMemory);
    }
}

} // namespace pages
