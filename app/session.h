#pragma once

// What the program sets up around its window for a run on a desktop. main() makes one before
// the window and keeps it until the end; tests make theirs to run the program as it runs.

#include <QAbstractNativeEventFilter>
#include <QTemporaryDir>

namespace app {

// Qt's own dialogs keep their state (the file dialog's history and last folder, the colour
// dialog's custom colours) in QtProject.conf in the user's configuration folder, and read it
// back at the next start. The tester stores nothing: for the run, Qt's settings of every
// program in this process go to a private folder of the run's own, removed when it ends, so
// that no old file is read and no new one is left.
class PrivateQtSettings {
public:
    PrivateQtSettings();
    PrivateQtSettings(const PrivateQtSettings &) = delete;
    PrivateQtSettings &operator=(const PrivateQtSettings &) = delete;

    // Where Qt's settings go for the run; empty when no private folder could be made.
    QString folder() const;

private:
    QTemporaryDir m_folder;
};

// Ends the program when another client destroys one of its windows (xdotool windowclose, a
// session tool): Qt does not notice, and the process would run on with nothing on the screen,
// or with a dialog whose owner has gone. Every event loop is left, so a dialog that is up
// returns as cancelled and the program ends as after a close.
class EndWhenDestroyedFromOutside : public QAbstractNativeEventFilter {
public:
    EndWhenDestroyedFromOutside();
    ~EndWhenDestroyedFromOutside() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;
};

} // namespace app
