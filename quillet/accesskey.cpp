/*
 * Copies a caption character by character, leaving out its access-key markers.
 */
#include <quillet/accesskey.h>

namespace quillet {

QString withoutAccessKey(const QString &caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // The character after a marker is copied unexamined, so "&&" gives "&"; a final & stays.
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        plain.append(caption.at(i));
    }
    return plain;
}

} // namespace quillet
