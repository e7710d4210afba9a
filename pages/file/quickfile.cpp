#include "pages/file/quickfile.h"

#include "toolkit/errors.h"
#include "toolkit/fileservices.h"
#include "toolkit/messages.h"

#include <limits>
#include <memory>
#include <new>

namespace pages {

using toolkit::NumberedError;
namespace err = toolkit::err;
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
        messages.showMessage(prefix + toolkit::errorDescription(written));
}

// One length request, one allocation of that many bytes, one read, one conversion.
QString QuickFileRead(QString path)
{
    try {
        files::ReadFile file(path);
        const int64_t length = file.length();
        if (length > std::numeric_limits<int32_t>::max())
            throw NumberedError(err::FileTooLarge);
        const auto bytes = std::make_unique_for_overwrite<char[]>(size_t(length));
        files::adviseFilledOnce(bytes.get(), size_t(length));
        const qsizetype got = file.read(bytes.get(), qsizetype(length));
        file.close();
        return files::fromCodePage(bytes.get(), got);
    } catch (const NumberedError &e) {
        return QString::number(e.number());
    } catch (const std::bad_alloc &) {
        return QString::number(err::OutOfMemory);
    }
}

} // namespace pages
