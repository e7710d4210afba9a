#include "pages/file/quickfile.h"

#include "toolkit/errors.h"
#include "toolkit/fileservices.h"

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
        files::replaceFile(path, files::toCodePage(text));
        return 0;
    } catch (const NumberedError &e) {
        return e.number();
    } catch (const std::bad_alloc &) {
        return err::OutOfMemory;
    }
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
