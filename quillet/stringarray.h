#pragma once

#include <quillet/export.h>

#include <QString>
#include <QStringList>

#include <cstdint>

namespace quillet {

// A one-dimensional string array with its own lower bound, as the classic runtime hands
// them over. An array that was never dimensioned has no elements and no bounds; reading
// outside the bounds raises SubscriptOutOfRange (9).
class QUILLET_EXPORT StringArray {
public:
    StringArray() = default;
    StringArray(int32_t lowerBound, QStringList values) : m_allocated(true), m_lower(lowerBound), m_values(std::move(values)) {}

    bool isAllocated() const { return m_allocated; }
    int32_t lowerBound() const;
    int32_t upperBound() const;
    const QString &at(int32_t index) const;

    void assign(int32_t lowerBound, QStringList values);
    void clear();

private:
    void requireAllocated() const;

    bool m_allocated = false;
    int32_t m_lower = 0;
    QStringList m_values;
};

} // namespace quillet
