#include "features/calendar/dialogs/calendar_editor_dialog.h"

#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/body_dialog.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_dialog_column.h"
#include "components/theme.h"
#include "features/calendar/blocs/calendar_bloc.h"

namespace calendar {

CalendarEditorDialog::CalendarEditorDialog(CalendarBloc &bloc, CalendarServices services, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
{
}

void CalendarEditorDialog::takeTimes(const std::optional<CalendarEvent> &event, const std::optional<QDateTime> &start,
                                     const std::optional<QDateTime> &end)
{
    const QDateTime now = m_services.now();
    m_startTime = event ? event->startTime : start.value_or(now);
    if (event)
        m_endTime = event->endTime;
    else if (end)
        m_endTime = *end;
    else
        m_endTime = start.value_or(now).addSecs(3600);
}

void CalendarEditorDialog::addSaveDeleteRow(QVBoxLayout *layout, const std::optional<CalendarEvent> &event,
                                            const QString &saveTooltip, const QString &deleteTooltip, QWidget *leading)
{
    auto *buttons = new QHBoxLayout();
    if (leading)
        buttons->addWidget(leading);
    buttons->addStretch();
    auto *saveButton = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Speichern"), .tooltip = saveTooltip, .small = true});
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QAbstractButton::clicked, this, &CalendarEditorDialog::save);
    buttons->addWidget(saveButton);
    if (event) {
        auto *deleteButton = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Löschen"),
                                                                                  .tooltip = deleteTooltip,
                                                                                  .icon = IconKind::deleteForever,
                                                                                  .background = themeColors().error,
                                                                                  .foreground = themeColors().onError,
                                                                                  .small = true});
        deleteButton->setObjectName(QStringLiteral("deleteButton"));
        const CalendarEvent stored = *event;
        connect(deleteButton, &QAbstractButton::clicked, this, [this, stored] {
            m_bloc.add(DeleteCalendarEvent{stored});
            Q_EMIT closeRequested();
        });
        buttons->addWidget(deleteButton);
    }
    layout->addLayout(buttons);
}

QVBoxLayout *CalendarEditorDialog::buildHead(const QString &title, const QString &explanation)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    QToolButton *close = addDialogHeading(layout, title, explanation, QStringLiteral("explanationLabel"));
    connect(close, &QToolButton::clicked, this, &CalendarEditorDialog::closeRequested);
    return layout;
}

void CalendarEditorDialog::addTitleAndDescription(QVBoxLayout *layout)
{
    m_table->add(layout, {{.label = QStringLiteral("Titel"),
                           .objectName = QStringLiteral("titleField"),
                           .keep = &m_title,
                           .required = true,
                           .bind = m_draft.bind(&CalendarEventData::title)},
                          {.label = QStringLiteral("Beschreibung"),
                           .objectName = QStringLiteral("descriptionField"),
                           .keep = &m_description,
                           .keyboardType = CustomKeyboardType::multiline,
                           .bind = m_draft.bindAlways(&CalendarEventData::description)}});
}

void CalendarEditorDialog::focusWhenShown(CustomTextField *title)
{
    QTimer::singleShot(0, title, [field = QPointer<CustomTextField>(title)] {
        if (field)
            field->focusInput();
    });
}

void CalendarEditorDialog::moveStart(const QDateTime &start)
{
    m_startTime = start;
    if (m_startTime > m_endTime)
        m_endTime = m_startTime.addSecs(3600);
    showTimes();
}

void CalendarEditorDialog::moveEnd(const QDateTime &end)
{
    m_endTime = end;
    if (m_endTime < m_startTime)
        m_startTime = m_endTime.addSecs(-3600);
    showTimes();
}

QCoro::Task<void> CalendarEditorDialog::showOver(QWidget *context, CalendarEditorDialog *editor, QString objectName)
{
    std::shared_ptr<DialogService> dialogs = editor->m_services.dialogs;
    co_await showClosableDialog(context, dialogs, editor, objectName);
}

} // namespace calendar
