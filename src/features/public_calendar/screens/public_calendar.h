#pragma once

#include <memory>
#include <optional>

#include <QAbstractButton>
#include <QDate>
#include <QPointer>
#include <QWidget>

#include "components/kit_button.h"
#include "navigation/session_holders.h"
#include "shop_repository/models/public_calendar_time_slot.h"

class FlushBar;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace public_calendar {

class PublicCalendarBloc;

// One day of the week strip: the short weekday name over the date ("Heute" for today).
class PublicCalendarDayChip : public QAbstractButton {
    Q_OBJECT

public:
    PublicCalendarDayChip(const QString &weekdayName, const QString &dateText, bool selected,
                          QWidget *parent = nullptr);

    QString weekdayName() const { return m_weekdayName; }
    QString dateText() const { return m_dateText; }
    bool isSelected() const { return m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_weekdayName;
    QString m_dateText;
    bool m_selected;
};

// One bookable slot: a clock badge, "09:00 – 09:30" over the length, a chevron. Its accessible name
// is its title.
class PublicCalendarSlotCard : public KitButton {
    Q_OBJECT

public:
    explicit PublicCalendarSlotCard(PublicCalendarTimeSlot slot, QWidget *parent = nullptr);

    const PublicCalendarTimeSlot &slot() const { return m_slot; }
    QString title() const;
    QString subtitle() const;
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter, const QRectF &inner) override;

private:
    PublicCalendarTimeSlot m_slot;
};

// The public booking page: the free slots of one branch week by week, a booking dialog per slot, and
// the confirmation once a booking went through.
class PublicCalendar : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of the holder; the shop state and dialogs belong to the application.
    PublicCalendar(PublicCalendarBloc *bloc, store::StoreBloc *store, std::shared_ptr<DialogService> dialogs,
                   QWidget *parent = nullptr);

    PublicCalendarBloc *bloc() const { return m_bloc; }

    // "Heute" for `today`, else "07.03", with ".2027" when the year is not today's.
    static QString chipDateText(const QDate &date, const QDate &today);
    // "Termine in der nächsten Woche", "Termine in 3 Wochen"; empty for the current week or before.
    static QString weeksAheadText(int weeks);
    // The flush bar's text for a failure message of the holder.
    static QString errorText(const QString &message);
    static QString weekdayShortName(const QDate &date);

    void openBooking(const PublicCalendarTimeSlot &slot);

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *buildWeekRow(QWidget *content);
    QWidget *buildSuccessView();
    void onState();
    void render();
    void renderGreeting();
    void stepBack();

    PublicCalendarBloc *m_bloc;
    store::StoreBloc *m_store;
    std::shared_ptr<DialogService> m_dialogs;
    QScrollArea *m_bookingView = nullptr;
    QWidget *m_successView = nullptr;
    QLabel *m_greeting = nullptr;
    QLabel *m_weeksAhead = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_forward = nullptr;
    QWidget *m_chipStrip = nullptr;
    QHBoxLayout *m_chipLayout = nullptr;
    QWidget *m_slotColumn = nullptr;
    QVBoxLayout *m_slotLayout = nullptr;
    QLabel *m_noSlots = nullptr;
    QLabel *m_successIcon = nullptr;
    QPointer<FlushBar> m_errorBar;
};

struct PublicCalendarPageServices {
    std::shared_ptr<ExpressApiRepository> api{};
    store::StoreBloc *store = nullptr;
    std::shared_ptr<DialogService> dialogs{};
};

// The page of "/frontend/calendar/store/:id": a new holder on a calendar repository of the shared
// client, already asked for the current week. The caller loads the shop's public record.
QWidget *buildPublicCalendarPage(const PublicCalendarPageServices &services, int shopNumber, int branch,
                                 std::optional<QString> job, std::optional<QString> plz);

} // namespace public_calendar
