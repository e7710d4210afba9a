/*
 * Installs up to two translators on the application: the component's from its embedded resources,
 * and Qt's from Qt's translations directory.
 */
#include "quillet/translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quillet {

namespace {

// Owned by the application, which removes and deletes it when it goes.
void install(const QString &name, const QString &directory)
{
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Loading fails when no file suits the locale; the texts then stay untranslated.
    if (translator->load(QLocale::system(), name, QStringLiteral("_"), directory))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

void loadTranslations()
{
    static bool loaded = false;
    // Without an application the flag stays false, so a later call still loads.
    if (loaded || !QCoreApplication::instance())
        return;
    loaded = true;
    install(QStringLiteral("quillet"), QStringLiteral(":/quillet/i18n"));
    install(QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

} // namespace quillet
