#include <quillet/stringarray.h>

#include <quillet/errors.h>

namespace quillet {

void StringArray::requireAllocated() const
{
    if (!m_allocated)
        throw NumberedError(err::SubscriptOutOfRange);
}

int32_t StringArray::lowerBound() const
{
    requireAllocated();
    return m_lower;
}

int32_t StringArray::upperBound() const
{
    requireAllocated();
    return m_lower + int32_t(m_values.size()) - 1;
}

const QString &StringArray::at(int32_t index) const
{
    requireAllocated();
    const int64_t offset = int64_t(index) - m_lower;
    if (offset < 0 || offset >= m_values.size())
        throw NumberedError(err::SubscriptOutOfRange);
    return m_values.at(qsizetype(offset));
}

void StringArray::assign(int32_t lowerBound, QStringList values)
{
    m_allocated = true;
    m_lower = lowerBound;
    m_values = std::move(values);
}

void StringArray::clear()
{
    m_allocated = false;
    m_lower = 0;
    m_values.clear();
}

} // namespace quillet
