/*
 * Keeps a form's text fields in the order they were added and moves text between them and their
 * record through each field's read and write binding. Built and adopted fields share one list, so
 * checks, writes and the edit state cover both. User edits set one flag, which filling or saving
 * clears.
 */
#include "components/field_table.h"

#include <QBoxLayout>

#include "components/form_fields.h"

FieldTable::FieldTable(QObject *parent)
    : QObject(parent)
{
}

QList<CustomTextField *> FieldTable::add(QBoxLayout *layout, const QList<FieldRow> &rows)
{
    const QList<CustomTextField *> built = addFields(layout, rows);
    for (CustomTextField *field : built) {
        // Filled before adopt connects the signals, so the first text is not reported as an edit.
        if (field->options().bind.read)
            field->setText(field->options().bind.read());
        adopt(field);
    }
    return built;
}

void FieldTable::adopt(CustomTextField *field)
{
    connect(field, &CustomTextField::changed, this, &FieldTable::edited);
    connect(field, &CustomTextField::userChanged, this, [this] { m_changed = true; });
    // A field the page removes (a section rebuilt) leaves the table with it.
    connect(field, &QObject::destroyed, this, [this, field] { m_fields.removeOne(field); });
    // The destroyed handler above only compares the pointer, as the field's own part is already
    // gone by then.
    m_fields.append(field);
}

void FieldTable::fill()
{
    for (CustomTextField *field : std::as_const(m_fields)) {
        if (!field->options().bind.read)
            continue;
        // A field that shows its value already keeps its cursor: a form may be filled again while the
        // user types in it.
        const QString text = field->options().bind.read();
        if (field->text() != text)
            field->setText(text);
    }
    markSaved();
}

bool FieldTable::hasChanges() const
{
    return m_changed || std::any_of(m_fields.cbegin(), m_fields.cend(), [](const CustomTextField *field) {
               return field->options().suggestions && field->editedSinceFocus();
           });
}

bool FieldTable::validate(const QWidget *shownIn)
{
    if (!shownIn)
        return validateFields(m_fields);
    QList<CustomTextField *> shown = m_fields;
    // Visibility is judged relative to shownIn, so its fields still count while shownIn itself is
    // off screen.
    shown.removeIf([shownIn](CustomTextField *field) { return !field->isVisibleTo(shownIn); });
    return validateFields(shown);
}

bool FieldTable::read()
{
    if (!validate())
        return false;
    write();
    return true;
}

void FieldTable::write()
{
    for (CustomTextField *field : std::as_const(m_fields)) {
        // Fields without a write binding, such as read-only rows, are passed over.
        if (field->options().bind.write)
            field->options().bind.write(field->text());
    }
}
