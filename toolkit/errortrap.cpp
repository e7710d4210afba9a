/*
 * Turns whatever a handler throws into at most one message, choosing the text by exception type.
 */
#include "toolkit/errortrap.h"

#include <quillet/errors.h>
#include "toolkit/messages.h"

namespace toolkit {

void runTrapped(MessageService &messages, const QString &prefix, const std::function<void()> &handler)
{
    try {
        handler();
    } catch (const quillet::NumberedError &e) {
        // Numbered errors are caught ahead of the general clause because the cancel test needs
        // their number.
        if (e.number() != quillet::err::Cancelled)
            messages.showMessage(prefix + e.description());
    } catch (const std::exception &e) {
        messages.showMessage(prefix + QString::fromLocal8Bit(e.what()));
    } catch (...) {
        messages.showMessage(prefix + QStringLiteral("Unknown error"));
    }
}

} // namespace toolkit
