#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QDate>
#include <QTime>

class DialogService;
class QWidget;

// The date and time pickers of the kit, behind an interface so that tests answer
// with scripted values. Each completes with the picked value, or none when the user cancels.
class DateTimePickers {
public:
    virtual ~DateTimePickers() = default;
    virtual QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last) = 0;
    virtual QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial) = 0;
};

// The desktop pickers: a German month calendar and a 24-hour time input in the kit's dialog frame.
class WidgetDateTimePickers : public DateTimePickers {
public:
    explicit WidgetDateTimePickers(DialogService &dialogs);
    QCoro::Task<std::optional<QDate>> pickDate(QWidget *context, QDate initial, QDate first, QDate last) override;
    QCoro::Task<std::optional<QTime>> pickTime(QWidget *context, QTime initial) override;

private:
    DialogService &m_dialogs;
};
