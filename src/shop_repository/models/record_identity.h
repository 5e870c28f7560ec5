#pragma once

#include <memory>

// Gives a record the equality of an object rather than of its values: copies of one record compare
// equal, while a record made anew (read again, or changed through copyWith) is another record even
// with the same values.
class RecordIdentity {
public:
    bool operator==(const RecordIdentity &other) const { return m_token == other.m_token; }

private:
    std::shared_ptr<const char> m_token = std::make_shared<const char>('\0');
};
