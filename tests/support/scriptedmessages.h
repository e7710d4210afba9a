#pragma once

#include "toolkit/messages.h"

#include <QStringList>

#include <deque>

namespace doubles {

// A message service for tests: records every box and beep, answers Yes/No from a script
// (Yes when the script is empty).
class ScriptedMessages : public toolkit::MessageService {
public:
    void showMessage(const QString &prompt) override { shown << prompt; }
    bool askYesNo(const QString &prompt) override
    {
        asked << prompt;
        if (answers.empty())
            return true;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void beep() override { ++beeps; }

    QStringList shown;         // OK-only boxes, in order
    QStringList asked;         // Yes/No questions, in order
    std::deque<bool> answers;  // true for Yes
    int beeps = 0;
};

} // namespace doubles
