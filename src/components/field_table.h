#pragma once

#include <functional>
#include <optional>
#include <type_traits>

#include <QList>
#include <QObject>
#include <QString>

#include "components/custom_text_field.h"
#include "core/utils/german_number.h"

class QBoxLayout;

// How a record's member of type `Value` is shown in a text field and read back from its text. The
// field's own checks (required, integer, German number) have passed before `take` runs.
template <typename Value> struct FieldText;

template <> struct FieldText<QString> {
    static QString show(const QString &value) { return value; }
    static QString take(const QString &text) { return text; }
};

// An empty field is no value.
template <> struct FieldText<std::optional<QString>> {
    static QString show(const std::optional<QString> &value) { return value.value_or(QString()); }
    static std::optional<QString> take(const QString &text)
    {
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    }
};

template <> struct FieldText<int> {
    static QString show(int value) { return QString::number(value); }
    static int take(const QString &text) { return text.trimmed().toInt(); }
};

template <> struct FieldText<qint64> {
    static QString show(qint64 value) { return QString::number(value); }
    static qint64 take(const QString &text) { return text.trimmed().toLongLong(); }
};

// German amounts ("1.234,50"); an empty field is 0.
template <> struct FieldText<double> {
    static QString show(double value) { return formatDecimal(value); }
    static double take(const QString &text) { return parseGermanNumber(text.trimmed()).value_or(0); }
};

// An empty field is no value.
template <> struct FieldText<std::optional<int>> {
    static QString show(std::optional<int> value) { return value ? QString::number(*value) : QString(); }
    static std::optional<int> take(const QString &text)
    {
        const QString trimmed = text.trimmed();
        return trimmed.isEmpty() ? std::nullopt : std::optional<int>(trimmed.toInt());
    }
};

// Binds a field to `member` of `record`, both ways, through FieldText. `record` must outlive the field.
template <typename Record, typename Value, typename Owner> FieldBinding bindMember(Record &record, Value Owner::*member)
{
    static_assert(std::is_base_of_v<Owner, Record>, "the member belongs to another record");
    return FieldBinding{[&record, member] { return FieldText<Value>::show(record.*member); },
                        [&record, member](const QString &text) {
                            record.*member = FieldText<Value>::take(text);
                        }};
}

// The text fields of one form, built from its rows. The table fills every bound field from its record
// (as soon as the field is built, and again on `fill` when the record arrives or changes), checks all
// fields and writes the bound ones back, and tells whether the user edited one since the last fill or
// save, which is what the form's unsaved-changes question asks about.
class FieldTable : public QObject {
    Q_OBJECT

public:
    explicit FieldTable(QObject *parent = nullptr);

    // Builds the rows in order into `layout`, a row `beside` the one before on its line; returns them.
    QList<CustomTextField *> add(QBoxLayout *layout, const QList<FieldRow> &rows);
    // Takes a field built elsewhere (a part of a larger input) into the table's checks and edits.
    void adopt(CustomTextField *field);
    const QList<CustomTextField *> &fields() const { return m_fields; }

    // Every bound field shows its record's value again; the form counts as saved.
    void fill();
    // Checks every field; the first invalid one (in table order) is scrolled into view and takes the
    // focus. True when all are valid. With `shownIn`, a field hidden in it is not asked for.
    bool validate(const QWidget *shownIn = nullptr);
    // Checks every field and, only when all are valid, writes each bound field's text into its record.
    bool read();
    // Writes each bound field's text into its record as it stands, unchecked.
    void write();

    // Whether the user edited a field since the last fill or `markSaved`.
    // A field with suggestions counts once left changed, or while it has the focus and another text.
    bool hasChanges() const;
    void markSaved() { m_changed = false; }

Q_SIGNALS:
    // The user edited a field.
    void edited();

private:
    QList<CustomTextField *> m_fields;
    bool m_changed = false;
};

// The record a form edits, held as a draft beside its table: rows bind to its members, `load` puts a
// stored record in and fills the form, `read` checks the form and answers the draft with the typed
// values. Until a record is loaded (a new one) the bound rows show nothing, as a new record's form
// does; what is typed then goes into a default-built record. Members the form edits without a text
// field (check boxes, choices) are changed on `record()` directly. The draft must not move while
// fields are bound to it: keep it as a member of the page.
template <typename Record> class RecordDraft {
public:
    explicit RecordDraft(FieldTable *table)
        : m_table(table)
    {
    }
    // Loaded with `stored` when there is one.
    RecordDraft(FieldTable *table, std::optional<Record> stored)
        : m_table(table)
        , m_record(stored ? std::move(*stored) : Record{})
        , m_loaded(stored.has_value())
    {
    }
    RecordDraft(const RecordDraft &) = delete;
    RecordDraft &operator=(const RecordDraft &) = delete;

    const Record &record() const { return m_record; }
    Record &record() { return m_record; }
    // Whether a stored record was loaded.
    bool loaded() const { return m_loaded; }

    // A row's binding to a member of the record, shown and read back through FieldText.
    template <typename Value, typename Owner> FieldBinding bind(Value Owner::*member)
    {
        static_assert(std::is_base_of_v<Owner, Record>, "the member belongs to another record");
        return bind([member](const Record &record) { return FieldText<Value>::show(record.*member); },
                    [member](Record &record, const QString &text) { record.*member = FieldText<Value>::take(text); });
    }
    // A row's binding to an optional text the record always carries once saved: an empty field is the
    // empty text, not none.
    template <typename Owner> FieldBinding bindAlways(std::optional<QString> Owner::*member)
    {
        static_assert(std::is_base_of_v<Owner, Record>, "the member belongs to another record");
        return bind([member](const Record &record) { return (record.*member).value_or(QString()); },
                    [member](Record &record, const QString &text) { record.*member = text; });
    }
    // A row's binding through the page's own conversion, for members FieldText does not know.
    FieldBinding bind(std::function<QString(const Record &)> show, std::function<void(Record &, const QString &)> take)
    {
        FieldBinding binding = this->show(std::move(show));
        binding.write = [this, take = std::move(take)](const QString &text) {
            take(*m_target, text);
        };
        return binding;
    }
    // A read-only row: shows a value of the record, never writes it.
    FieldBinding show(std::function<QString(const Record &)> show)
    {
        return FieldBinding{[this, show = std::move(show)] { return m_loaded ? show(m_record) : QString(); }, {}};
    }

    // The draft becomes `record` and the form shows it; edits typed so far are replaced.
    void load(Record record)
    {
        m_record = std::move(record);
        m_loaded = true;
        m_table->fill();
    }
    // The draft with the form's values, or none when a field is invalid (which then shows its message
    // and has the focus).
    std::optional<Record> read()
    {
        if (!m_table->read())
            return std::nullopt;
        return m_record;
    }
    // The draft with the form's texts as they stand, unchecked (to compare with what the form opened
    // with); the draft itself keeps its values.
    Record typed() const
    {
        Record typed = m_record;
        m_target = &typed;
        m_table->write();
        // Back to the draft's own record, which is never const: only this view of it is.
        m_target = const_cast<Record *>(&m_record);
        return typed;
    }

private:
    FieldTable *m_table;
    Record m_record{};
    // Where the bound rows write: the draft, or the copy `typed` answers.
    mutable Record *m_target = &m_record;
    bool m_loaded = false;
};
