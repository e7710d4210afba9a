#include "pages/file/quickfile.h"

#include "toolkit/errors.h"
#include "toolkit/fileservices.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

namespace pages {

using toolkit::NumberedError;
namespace err = toolkit::err;
namespace files = toolkit::files;

namespace {

// How much of a file is read at a time; its bytes are decoded piece by piece.
constexpr qsizetype readPieceBytes = qsizetype(1) << 20;

} // namespace

int32_t QuickFileWrite(QString path, const QString &text)
{
    try {
        files::TextEncoder encoder(files::systemCodeSet().constData(), text);
        files::replaceFile(path, [&encoder] { return encoder.next(); });
        return 0;
    } catch (const NumberedError &e) {
        return e.number();
    } catch (const std::bad_alloc &) {
        return err::OutOfMemory;
    }
}

// One length request and one allocation of the text; the bytes are read and decoded a
// piece at a time into it.
QString QuickFileRead(QString path)
{
    try {
        files::ReadFile file(path);
        const int64_t length = file.length();
        if (length > std::numeric_limits<int32_t>::max())
            throw NumberedError(err::FileTooLarge);
        files::TextDecoder text(files::systemCodeSet().constData(), qsizetype(length));
        const auto piece = std::make_unique_for_overwrite<char[]>(size_t(std::min(length, int64_t(readPieceBytes))));
        for (int64_t left = length; left > 0;) {
            const qsizetype got = file.read(piece.get(), qsizetype(std::min(left, int64_t(readPieceBytes))));
            if (got == 0)
                break;
            text.feed(piece.get(), got);
            left -= got;
        }
        file.close();
        return text.finish();
    } catch (const NumberedError &e) {
        return QString::number(e.number());
    } catch (const std::bad_alloc &) {
        return QString::number(err::OutOfMemory);
    }
}

} // namespace pages
