#pragma once

// The component speaks the user's language: its own texts, and Qt's in the Qt dialogs it shows.

#include <QCoreApplication>

namespace quillet {

// The translation context of the component's texts outside its dialog classes.
struct Texts {
    Q_DECLARE_TR_FUNCTIONS(Quillet)
};

// Installs the component's translation and Qt's own for the user's locale, once, the first
// time the component is used in an application. Before there is an application it does nothing.
void loadTranslations();

} // namespace quillet
