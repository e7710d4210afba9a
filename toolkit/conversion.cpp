/*
 * Parses a trimmed text by hand, one optional sign and then ASCII digits, gathering the magnitude
 * in 64 bits and applying the sign last.
 */
#include "toolkit/conversion.h"

#include <quillet/errors.h>

namespace toolkit {

int32_t textToInt32(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        negative = t[i] == u'-';
        ++i;
    }
    if (i == t.size())
        throw quillet::NumberedError(quillet::err::TypeMismatch);
    int64_t magnitude = 0;
    bool overflow = false;
    for (; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            throw quillet::NumberedError(quillet::err::TypeMismatch);
        // Once too large, the magnitude stops growing but later characters are still checked, so
        // "99999999999x" is a type mismatch, not an overflow.
        if (!overflow) {
            magnitude = magnitude * 10 + (c - u'0');
            // One above INT32_MAX must pass here, since "-2147483648" is valid.
            overflow = magnitude > int64_t(INT32_MAX) + 1;
        }
    }
    const int64_t value = negative ? -magnitude : magnitude;
    if (overflow || value > INT32_MAX || value < INT32_MIN)
        throw quillet::NumberedError(quillet::err::Overflow);
    return static_cast<int32_t>(value);
}

} // namespace toolkit
