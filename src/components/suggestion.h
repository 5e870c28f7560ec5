#pragma once

#include <QList>
#include <QString>
#include <QVariant>

// One record offered by a text field's suggestion source: its display text (the text form through
// which suggestions are shown and compared) and the record itself.
struct SuggestionItem {
    QString text{};
    QVariant value{};

    bool operator==(const SuggestionItem &) const = default;
};

// The answer of a suggestion source: the total count (not used by the field) and the records.
struct SuggestionResult {
    int totalCount = 0;
    QList<SuggestionItem> records{};

    bool operator==(const SuggestionResult &) const = default;
};

Q_DECLARE_METATYPE(SuggestionItem)
Q_DECLARE_METATYPE(SuggestionResult)
