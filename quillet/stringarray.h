#pragma once

/// @file
/// The string array with its own lower bound.

#include <quillet/export.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace quillet {

/// A one-dimensional string array with its own lower bound, as the classic runtime hands them over.
///
/// An array that was never dimensioned has no elements and no bounds; reading outside the
/// bounds raises SubscriptOutOfRange (9).
class QUILLET_EXPORT StringArray {
public:
    /// An array that was never dimensioned.
    StringArray();
    /// An array of these values, the first at lowerBound.
    StringArray(int32_t lowerBound, QStringList values);
    /// A copy of other.
    StringArray(const StringArray &other);
    /// Makes this a copy of other.
    StringArray &operator=(const StringArray &other);
    ~StringArray();

    /// Whether the array was dimensioned.
    bool isAllocated() const;
    /// The lowest index.
    int32_t lowerBound() const;
    /// The highest index (lowerBound() - 1 for an empty array).
    int32_t upperBound() const;
    /// The element at index.
    const QString &at(int32_t index) const;

    /// Dimensions the array with these values, the first at lowerBound.
    void assign(int32_t lowerBound, QStringList values);
    /// Makes the array one that was never dimensioned.
    void clear();

private:
    void requireAllocated() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quillet
