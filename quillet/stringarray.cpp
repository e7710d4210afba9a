/*
 * Keeps strings under indices that start at a chosen lower bound, with a flag that tells an array
 * without dimensions from an empty one. Bounds and elements can be read only while that flag is
 * set. Copying duplicates the state, so a change to one array leaves the other alone.
 */
#include <quillet/stringarray.h>

#include <quillet/errors.h>

namespace quillet {

struct StringArray::Private {
    bool allocated = false;
    int32_t lower = 0;
    QStringList values;
};

StringArray::StringArray() : d(std::make_unique<Private>()) {}

StringArray::StringArray(int32_t lowerBound, QStringList values)
    : d(std::make_unique<Private>(Private{true, lowerBound, std::move(values)}))
{
}

StringArray::StringArray(const StringArray &other) : d(std::make_unique<Private>(*other.d)) {}

StringArray &StringArray::operator=(const StringArray &other)
{
    *d = *other.d;
    return *this;
}

StringArray::~StringArray() = default;

bool StringArray::isAllocated() const
{
    return d->allocated;
}

void StringArray::requireAllocated() const
{
    if (!d->allocated)
        throw NumberedError(err::SubscriptOutOfRange);
}

int32_t StringArray::lowerBound() const
{
    requireAllocated();
    return d->lower;
}

int32_t StringArray::upperBound() const
{
    requireAllocated();
    // Three values from 1 end at 1 + 3 - 1 = 3; an empty list from 0 gives -1.
    return d->lower + int32_t(d->values.size()) - 1;
}

const QString &StringArray::at(int32_t index) const
{
    requireAllocated();
    // Widened to 64 bits because the difference may not fit in 32: index 2147483647 with lower
    // bound -1 gives 2147483648.
    const int64_t offset = int64_t(index) - d->lower;
    if (offset < 0 || offset >= d->values.size())
        throw NumberedError(err::SubscriptOutOfRange);
    // The reference points into this array's list, so it must not be kept past an assign(), a
    // clear() or the array's end.
    return d->values.at(qsizetype(offset));
}

void StringArray::assign(int32_t lowerBound, QStringList values)
{
    d->allocated = true;
    d->lower = lowerBound;
    d->values = std::move(values);
}

void StringArray::clear()
{
    d->allocated = false;
    d->lower = 0;
    d->values.clear();
}

} // namespace quillet
