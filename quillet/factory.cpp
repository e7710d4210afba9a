#include <quillet/commondialog.h>
#include <quillet/functions.h>
#include "quillet/translations.h"

namespace quillet {

Functions::Functions()
{
    loadTranslations();
}

DialogRef Factory::createDialog()
{
    return std::make_shared<CommonDialog>();
}

DialogFunctions &Factory::functions()
{
    if (!m_functions)
        m_functions = std::make_unique<Functions>();
    return *m_functions;
}

} // namespace quillet
