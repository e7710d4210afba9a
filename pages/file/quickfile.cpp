#include "pages/file/quickfile.h"

#include "toolkit/errors.h"

#include <QFile>

// A plain first version; the code-page conversion, the locks and the safe replace come
// with the file services.
namespace pages {

int32_t QuickFileWrite(QString path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return toolkit::err::PermissionDenied;
    const QByteArray bytes = text.toLocal8Bit();
    return file.write(bytes) == bytes.size() ? 0 : toolkit::err::DeviceIo;
}

QString QuickFileRead(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString::number(toolkit::err::FileNotFound);
    return QString::fromLocal8Bit(file.readAll());
}

} // namespace pages
