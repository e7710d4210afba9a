// Feeds arbitrary file contents to the custom colour set load: it must never crash or
// hang, hand over indexes 0, 1, 2, ... in order, and store at most sixteen values.

#include "pages/colour/customcolourfile.h"
#include <quillet/errors.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

static void fail(const char *what)
{
    std::fprintf(stderr, "custom colour load: %s\n", what);
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // UTF-8 reaches every kind of character the code page can give, digits of other
    // scripts and unpaired surrogates included.
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    int stored = 0;
    try {
        pages::readCustomColours(text, [&stored](int16_t index, quillet::ColorRef) {
            if (stored >= pages::CustomColourCount)
                fail("more than sixteen values");
            if (index != stored)
                fail("index out of order");
            ++stored;
        });
    } catch (const quillet::NumberedError &e) {
        if (e.number() != quillet::err::TypeMismatch && e.number() != quillet::err::Overflow)
            fail("an error that is not a conversion error");
    }
    return 0;
}
