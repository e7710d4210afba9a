#pragma once

#include <QString>

#include <functional>

namespace toolkit {

class MessageService;

// Runs one handler with the error handling every command shares: a cancelled dialog
// (20001) ends it silently, any other error shows `prefix` plus the description.
// Nothing escapes, so no exception ever crosses Qt's event loop.
void runTrapped(MessageService &messages, const QString &prefix, const std::function<void()> &handler);

inline const QString &errorPrefix()
{
    static const QString prefix = QStringLiteral("Error: ");
    return prefix;
}

} // namespace toolkit
