/*
 * Connects a state holder to a table: every `stateChanged` runs `onState`, which refreshes the
 * table and turns the outcome into a flush bar. `buildTable` creates the table and makes that
 * connection, so it has to run before `addTableButton`, which uses the table unchecked. Row
 * buttons lead back to the page through `addElement`.
 */
#include "components/record_list_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/row_edit_button.h"
#include "components/theme.h"

RecordListFrame::RecordListFrame(BlocBase &holder, DataTableOptions options, const QString &screenName,
                                 QString tableName, QWidget *parent)
    : QWidget(parent)
    , m_holder(holder)
    , m_options(std::move(options))
    , m_tableName(std::move(tableName))
{
    if (!screenName.isEmpty())
        setObjectName(screenName);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void RecordListFrame::buildTable()
{
    m_table = new CustomDataTable(*this, m_options, this);
    if (!m_tableName.isEmpty())
        m_table->setObjectName(m_tableName);
    connect(m_table, &CustomDataTable::settingsRequested, this, &RecordListFrame::settingsRequested);
    layout()->addWidget(m_table);
    connect(&m_holder, &BlocBase::stateChanged, this, &RecordListFrame::onState);
    // The first drawing bypasses `onState`, so a holder that has already failed when the page is
    // built raises no flush bar here, and neither state hook is called.
    m_table->refresh();
}

void RecordListFrame::onState()
{
    stateArrived();
    m_table->refresh();
    const Outcome now = outcome();
    // Read before `m_wasFailed` is overwritten below. With `m_failuresOnce` the outcomes failed,
    // failed, none, failed show a bar for the first and the last; without it all three failures
    // show one.
    const bool repeated = m_failuresOnce && m_wasFailed;
    m_wasFailed = now == Outcome::failed;
    switch (now) {
    case Outcome::failed:
        // Leaves only the switch; `stateShown` still runs for a repeated failure.
        if (repeated)
            break;
        generateCustomFlushBar(this,
                               failureMessage().value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
        break;
    case Outcome::csvWritten:
        // Holders report success only after the file was written.
        generateCustomFlushBar(this, QStringLiteral("Die CSV Datei wurde im Downloads Ordner gespeichert"),
                               QStringLiteral("Exportiert"))
            ->show();
        break;
    case Outcome::none:
        break;
    }
    stateShown();
}

TableCell RecordListFrame::editCell(int record, const EditButtonLook &look) const
{
    // The cell is made in a const method but its click calls the non-const `addElement`, hence the
    // cast. The guarded pointer turns a click into nothing once the page is gone.
    QPointer<RecordListFrame> self(const_cast<RecordListFrame *>(this));
    const auto bind = [self, record](QWidget *button) {
        // The cast relies on `bind` being given the button built below, a RowEditButton and so a
        // QToolButton.
        setClickAction(static_cast<QToolButton *>(button), [self, record] {
            if (self)
                self->addElement(record);
        });
    };
    TableCell edit;
    edit.widget = [look, bind](QWidget *parent) -> QWidget * {
        auto *button = new RowEditButton(look.primaryColour, look.size, 20, parent);
        button->setObjectName(look.objectName);
        bind(button);
        return button;
    };
    // Every row's button looks the same (in its palette's colours, which the table gives it); only the
    // record it opens differs.
    edit.reuseKey = QStringLiteral("edit %1 %2 %3").arg(look.objectName).arg(look.primaryColour).arg(look.size);
    // A button kept under the same key still carries the record number of its former row; binding
    // again gives it the new one.
    edit.rebind = bind;
    return edit;
}

ContainerIconButton *RecordListFrame::addTableButton(TableButtonPlace place, const QString &name, IconKind icon,
                                                     const QString &tooltip, int verticalPadding, int horizontalPadding)
{
    auto *button = new ContainerIconButton(
        {.tooltip = tooltip, .icon = icon, .verticalPadding = verticalPadding, .horizontalPadding = horizontalPadding},
        this);
    button->setObjectName(name);
    button->setAccessibleName(tooltip);
    if (place == TableButtonPlace::filters)
        m_table->addFilterWidget(button);
    else
        m_table->addExtraButton(button);
    return button;
}
