/*
 * Makes the library's objects: createDialog hands out a new shared dialog on each call, while
 * functions creates one Functions object and keeps it for later calls.
 */
#include <quillet/commondialog.h>
#include <quillet/functions.h>

#include "quillet/dialogsupport.h"
#include "quillet/functionsprivate.h"
#include "quillet/translations.h"

namespace quillet {

Functions::Functions() : d(std::make_unique<Private>())
{
    requireGuiThread();
    loadTranslations();
}

Functions::~Functions() = default;

int32_t Functions::IsExtendedError()
{
    return d->extendedError != 0 ? 1 : 0;
}

int32_t Functions::ExtendedErrorCode()
{
    return d->extendedError;
}

struct Factory::Private {
    std::unique_ptr<Functions> functions;
};

Factory::Factory() : d(std::make_unique<Private>()) {}

Factory::~Factory() = default;

DialogRef Factory::createDialog()
{
    return std::make_shared<CommonDialog>();
}

DialogFunctions &Factory::functions()
{
    // Created on first use, so the constructor's GUI-thread check runs here; the returned
    // reference lives only as long as the factory.
    if (!d->functions)
        d->functions = std::make_unique<Functions>();
    return *d->functions;
}

} // namespace quillet
