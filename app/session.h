#pragma once

// What the program sets up around its window for a run on a desktop; main() does it before it
// makes the window.

#include <QAbstractNativeEventFilter>

#include <thread>

namespace app {

// Reads the system's font configuration (fontconfig's XML files and caches) on a thread of its
// own while Qt connects to the display, so that the window's first text finds it loaded: read
// on the way to the first frame, it is a third of the start's work. Make it before the
// application object and wait() before the first widget; Qt's own FcInit() then returns at once.
class FontConfigurationLoader {
public:
    FontConfigurationLoader();
    ~FontConfigurationLoader();
    FontConfigurationLoader(const FontConfigurationLoader &) = delete;
    FontConfigurationLoader &operator=(const FontConfigurationLoader &) = delete;

    void wait();

private:
    std::thread m_thread;
};

// Qt's own dialogs keep their state (the file dialog's history and last folder, the colour
// dialog's custom colours) in QtProject.conf in the user's configuration folder, and read it
// back at the next start. The tester stores nothing, so in this process Qt's settings go to a
// folder under /dev/null, which can never be made: none is read, none is written, and nothing
// is left behind however the program ends. Qt's dialogs keep their state in memory for the run.
void keepNoQtSettings();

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
