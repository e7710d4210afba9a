/*
 * Stores edits as undo and redo steps and keeps a running byte count so that old ones can be
 * dropped.
 */
#include "toolkit/multilinetextboxhistory.h"

namespace toolkit {

qsizetype EditHistory::bytesOf(const Edit &edit)
{
    return qsizetype(sizeof(Edit)) + (edit.removed.size() + edit.inserted.size()) * qsizetype(sizeof(QChar));
}

void EditHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
    m_bytes = 0;
}

void EditHistory::record(Edit edit, bool continuesTyping, qsizetype textSize)
{
    for (const Edit &forgotten : m_redo)
        m_bytes -= bytesOf(forgotten);
    m_redo.clear();
    // Joining needs typed text that removes nothing and starts where the last step ended: "a" at 5
    // ends at 6, so "b" at 6 joins.
    const bool joins = edit.typed && continuesTyping && edit.removed.isEmpty() && !m_undo.empty() && m_undo.back().typed
        && m_undo.back().at + m_undo.back().inserted.size() == edit.at;
    if (joins) {
        m_undo.back().inserted += edit.inserted;
        m_bytes += edit.inserted.size() * qsizetype(sizeof(QChar));
    } else {
        m_bytes += bytesOf(edit);
        m_undo.push_back(std::move(edit));
    }
    const qsizetype bound = textSize * qsizetype(sizeof(QChar)) + Allowance;
    while (m_bytes > bound && m_undo.size() > 1) {
        m_bytes -= bytesOf(m_undo.front());
        m_undo.pop_front();
    }
}

std::optional<EditHistory::Edit> EditHistory::move(std::deque<Edit> &from, std::deque<Edit> &to)
{
    if (from.empty())
        return std::nullopt;
    Edit step = std::move(from.back());
    from.pop_back();
    // Swapped, the step reverses itself: an insertion of "x" becomes its removal. m_bytes needs no
    // change, as the same strings just change sides. Clearing `typed` keeps later typing from
    // joining the step.
    std::swap(step.removed, step.inserted);
    step.typed = false;
    to.push_back(step);
    return step;
}

} // namespace toolkit
