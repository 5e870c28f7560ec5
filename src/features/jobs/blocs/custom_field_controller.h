#pragma once

#include <optional>
#include <variant>

#include <QList>
#include <QObject>
#include <QString>

#include "core/bloc/optional_change.h"
#include "shop_repository/models/extra_field.h"

class TextController;

namespace jobs {

// The value of an extra field while it is edited: text (text, multi-line and select fields), a switch,
// or an amount of money.
using CustomFieldValue = std::variant<QString, bool, double>;

// One extra field's input: its text, owned by the holder for the editor's whole life, and its value.
// The input's focus stays in the screen.
struct CustomFieldController {
    TextController *controller = nullptr;
    std::optional<CustomFieldValue> value; // none until set

    // The same text, with the value: not given keeps it, `cleared` clears it, anything else (-1 too)
    // is stored.
    CustomFieldController copyWith(OptionalChange<CustomFieldValue> newValue = {}) const;

    bool operator==(const CustomFieldController &) const = default;
};

// The inputs of the shop's extra fields in the shop's order. Like the text controllers, the holder owns
// it and every copy of the state shares it: the screen reads and replaces entries in place while the
// user edits, and the save reads them.
class ExtraFieldControllers : public QObject {
    Q_OBJECT

public:
    struct Entry {
        ExtraField field;
        CustomFieldController input;
    };

    // One entry per field, each with an empty text of its own (children of this object) and no value.
    explicit ExtraFieldControllers(const QList<ExtraField> &fields, QObject *parent = nullptr);

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    // None for a field the shop does not define (any more).
    std::optional<CustomFieldController> find(const ExtraField &field) const;
    // Replaces the entry of `field`; false, changing nothing, for a field without entry.
    bool replace(const ExtraField &field, const CustomFieldController &input);

private:
    QList<Entry> m_entries;
};

} // namespace jobs
