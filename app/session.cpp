#include "app/session.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QSettings>
#include <QWindow>

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <sched.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace app {

void keepNoQtSettings()
{
    // On Unix the native format is the INI format; the system scope is read as a fallback of
    // the user's.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat})
        for (const auto scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, QStringLiteral("/dev/null/velmora-quillet-tester"));
}

namespace {

// Lets the thread run on the processors the calling thread may use, or on all of those but the
// one the caller is on.
void setProcessors(std::thread &thread, bool besideCaller)
{
    cpu_set_t processors;
    if (sched_getaffinity(0, sizeof processors, &processors) != 0)
        return;
    const int current = sched_getcpu();
    if (besideCaller && current >= 0)
        CPU_CLR(current, &processors);
    if (CPU_COUNT(&processors) > 0)
        pthread_setaffinity_np(thread.native_handle(), sizeof processors, &processors);
}

} // namespace

FontConfigurationLoader::FontConfigurationLoader()
{
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error &) {
        // Without a thread, Qt reads the configuration itself when it first needs it.
        return;
    }
    // A new thread starts on its parent's processor and stays there for the first milliseconds,
    // which is all the configuration takes: the two would take turns on one processor.
    setProcessors(m_thread, true);
}

FontConfigurationLoader::~FontConfigurationLoader()
{
    wait();
}

void FontConfigurationLoader::wait()
{
    if (!m_thread.joinable())
        return;
    // The processor that now waits is free for it, on a busy machine the only one.
    setProcessors(m_thread, false);
    m_thread.join();
}

namespace {

// Whether the X window is still the native window of one of the program's windows. A window
// that Qt destroys itself has lost its native window before the server's news arrives.
bool isLiveWindow(xcb_window_t window)
{
    const QWindowList windows = QGuiApplication::allWindows();
    return std::any_of(windows.cbegin(), windows.cend(),
                       [window](QWindow *w) { return w->handle() && xcb_window_t(w->winId()) == window; });
}

} // namespace

EndWhenDestroyedFromOutside::EndWhenDestroyedFromOutside()
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

EndWhenDestroyedFromOutside::~EndWhenDestroyedFromOutside()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeNativeEventFilter(this);
}

bool EndWhenDestroyedFromOutside::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & 0x7F) != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    if (isLiveWindow(destroyed->window))
        QCoreApplication::exit(EXIT_SUCCESS);
    return false;
}

} // namespace app
