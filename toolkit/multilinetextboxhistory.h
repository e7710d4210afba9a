#pragma once

#include <QString>

#include <deque>
#include <optional>

namespace toolkit {

// The undo and redo steps of a multi-line box. Together they hold at most about the size of
// the text plus a fixed allowance: past it the oldest steps go first, though the newest always
// stays, so that the last edit, however large, can be undone.
class EditHistory {
public:
    // `removed` replaced by `inserted` at `at`.
    struct Edit {
        qsizetype at = 0;
        QString removed;
        QString inserted;
        bool typed = false;
    };
    static constexpr qsizetype Allowance = qsizetype(64) << 20; // bytes

    void clear();
    // The user's edit, of a text that is `textSize` characters long after it. What could be
    // redone is forgotten. Typed text that `continuesTyping` right after the last typed step
    // joins that step.
    void record(Edit edit, bool continuesTyping, qsizetype textSize);
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }
    // The edit that undoes the last step, or does again the last one undone; it moves to the
    // other side.
    std::optional<Edit> undo() { return move(m_undo, m_redo); }
    std::optional<Edit> redo() { return move(m_redo, m_undo); }

private:
    static qsizetype bytesOf(const Edit &edit);
    static std::optional<Edit> move(std::deque<Edit> &from, std::deque<Edit> &to);

    std::deque<Edit> m_undo;
    std::deque<Edit> m_redo;
    qsizetype m_bytes = 0; // of both sides
};

} // namespace toolkit
