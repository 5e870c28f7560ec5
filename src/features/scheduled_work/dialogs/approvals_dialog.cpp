#include "features/scheduled_work/dialogs/approvals_dialog.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/body_dialog.h"
#include "components/centred_busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_dialog_column.h"
#include "components/header_buttons.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "components/theme_redraw.h"
#include "core/utils/german_date.h"
#include "features/scheduled_work/blocs/approvals_bloc.h"
#include "features/scheduled_work/blocs/scheduled_work_state.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"
#include "features/scheduled_work/dialogs/time_record_parts.h"

namespace scheduled_work {

namespace {

QString approvalsName(const std::optional<User> &user, const QString &email)
{
    if (!user)
        return email;
    return user->firstName + QLatin1Char(' ') + user->lastName;
}

QLabel *approvalsLine(const QString &text, const QString &name)
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// Avatar, name and detail lines, then reject and approve.
QWidget *approvalsCard(const std::optional<User> &user, const QString &email, QWidget *details,
                       std::function<void(bool)> decide)
{
    QHBoxLayout *row = nullptr;
    QFrame *card = TimeRecordParts::card(QStringLiteral("requestCard"), row);
    row->addWidget(TimeRecordParts::avatar(user, 20), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout();
    column->setSpacing(4);
    auto *name = new QLabel(approvalsName(user, email));
    name->setObjectName(QStringLiteral("nameLabel"));
    makeBold(name);
    column->addWidget(name);
    column->addWidget(details);
    row->addLayout(column, 1);
    ContainerIconButton *reject = smallIconButton(IconKind::close, QStringLiteral("Ablehnen"),
                                                  QStringLiteral("rejectButton"), TimeRecordParts::redAccent());
    ContainerIconButton *approve =
        smallIconButton(IconKind::check, QStringLiteral("Genehmigen"), QStringLiteral("approveButton"));
    QObject::connect(reject, &QAbstractButton::clicked, card, [decide] { decide(false); });
    QObject::connect(approve, &QAbstractButton::clicked, card, [decide] { decide(true); });
    row->addWidget(reject, 0, Qt::AlignVCenter);
    row->addWidget(approve, 0, Qt::AlignVCenter);
    return card;
}

QWidget *vacationDetails(const Vacation &vacation)
{
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    auto *first = new QHBoxLayout();
    first->addWidget(TimeRecordParts::chip(vacationTypeLabel(vacation.vacationType),
                                           QColor::fromRgba(vacationTypeColor(vacation.vacationType))));
    const int days = vacation.weekdayCount();
    first->addWidget(approvalsLine(QString::number(days) +
                                       (days == 1 ? QStringLiteral(" Arbeitstag") : QStringLiteral(" Arbeitstage")),
                                   QStringLiteral("dayCountLabel")));
    first->addStretch();
    column->addLayout(first);
    const QDate startDay = vacation.startTime.toLocalTime().date();
    QString period = germanLocalDate(vacation.startTime);
    if (vacation.lastDay() != startDay)
        period += QStringLiteral(" - ") + germanDate(vacation.lastDay());
    if (!vacation.isAllDay())
        period += QStringLiteral(" · ") + germanLocalClock(vacation.startTime) + QStringLiteral(" - ") +
                  germanLocalClock(vacation.endTime);
    column->addWidget(approvalsLine(period, QStringLiteral("periodLabel")));
    if (vacation.description && !vacation.description->isEmpty())
        column->addWidget(approvalsLine(*vacation.description, QStringLiteral("descriptionLabel")));
    return box;
}

QWidget *trackedTimeDetails(const TrackedTime &time, const std::map<int, QString> &names)
{
    auto *box = new QWidget();
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    const QDate day = time.startTime.toLocalTime().date();
    column->addWidget(
        approvalsLine(germanWeekdayShort(day.dayOfWeek()) + QStringLiteral(", ") + germanLocalDate(time.startTime),
                      QStringLiteral("dayLabel")));
    QString span = germanLocalClock(time.startTime) + QStringLiteral(" - ");
    if (!time.endTime)
        span += QStringLiteral("läuft");
    else if (time.endTime->toLocalTime().date() != day)
        span += germanLocalDate(*time.endTime) + QLatin1Char(' ') + germanLocalClock(*time.endTime);
    else
        span += germanLocalClock(*time.endTime);
    if (const auto worked = time.workedDuration()) {
        const qint64 minutes = worked->count() / 60000;
        span += QStringLiteral(" · %1:%2 Std.").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    column->addWidget(approvalsLine(span, QStringLiteral("spanLabel")));
    if (QWidget *pause =
            TimeRecordParts::pauseRow(time, QStringLiteral(" Min. gesetzl. Pause abgezogen"),
                                      QStringLiteral("Die maximale Pausenzeit pro Tag wurde überschritten")))
        column->addWidget(pause);
    column->addWidget(TimeRecordParts::verificationRow(time, names));
    return box;
}

} // namespace

ApprovalsDialog::ApprovalsDialog(ApprovalsBloc &bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
{
    m_themeRedraw = new ThemeRedraw(this, [this] { render(); });
    setObjectName(QStringLiteral("approvalsDialog"));
    const QSize limits = dialogConstraits(parent);
    setMinimumWidth(qMin(limits.width(), 640));
    setMinimumHeight(qMin(700, limits.height()));
    setMaximumHeight(qMin(700, limits.height()));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    QToolButton *close = addDialogHeading(layout, QStringLiteral("Anträge"),
                                          QStringLiteral("Prüfen Sie Abwesenheiten und Arbeitszeiten "
                                                         "Ihrer Mitarbeiter."),
                                          QStringLiteral("subtitleLabel"), 1.0, 19);
    connect(close, &QToolButton::clicked, this, &ApprovalsDialog::closeRequested);

    m_toggle = new QWidget();
    m_toggle->setObjectName(QStringLiteral("approvalsToggle"));
    auto *toggleRow = new QHBoxLayout(m_toggle);
    toggleRow->setContentsMargins(0, 8, 0, 8);
    toggleRow->setSpacing(0);
    m_vacationsTab = new QPushButton();
    m_vacationsTab->setObjectName(QStringLiteral("vacationsTabButton"));
    m_timesTab = new QPushButton();
    m_timesTab->setObjectName(QStringLiteral("trackedTimesTabButton"));
    for (QPushButton *tab : {m_vacationsTab, m_timesTab}) {
        tab->setCursor(Qt::PointingHandCursor);
        tab->setMinimumHeight(34);
        toggleRow->addWidget(tab, 1);
    }
    connect(m_vacationsTab, &QPushButton::clicked, this, [this] { selectTab(0); });
    connect(m_timesTab, &QPushButton::clicked, this, [this] { selectTab(1); });
    layout->addWidget(m_toggle);
    m_body = new QVBoxLayout();
    layout->addLayout(m_body, 1);
    connect(&m_bloc, &BlocBase::stateChanged, this, &ApprovalsDialog::onState);
    render();
}

void ApprovalsDialog::selectTab(int tab)
{
    m_tab = tab;
    render();
}

void ApprovalsDialog::onState()
{
    if (const std::optional<QString> &failure = m_bloc.state().actionError)
        generateCustomFlushBar(this, *failure, QStringLiteral("Fehler"), true)->show();
    render();
}

void ApprovalsDialog::render()
{
    m_themeRedraw->drawn();
    const ApprovalsState &state = m_bloc.state();
    discardFromLayout(m_body, m_content);
    const bool spinner = state.status == ApprovalsStatus::initial ||
                         (state.status == ApprovalsStatus::loading && state.openCount() == 0);
    m_toggle->setVisible(state.status != ApprovalsStatus::error && !spinner);
    if (state.status == ApprovalsStatus::error) {
        m_content = TimeRecordParts::failureElement(state.message, [this] { m_bloc.add(LoadApprovals{}); });
    } else if (spinner) {
        m_content = centredBusyIndicator(QStringLiteral("approvalsBusyIndicator"));
    } else {
        m_vacationsTab->setText(QStringLiteral("Abwesenheiten (%1)").arg(state.vacations.size()));
        m_timesTab->setText(QStringLiteral("Arbeitszeiten (%1)").arg(state.trackedTimes.size()));
        const QColor primary = themeColors().primary;
        const auto styleTab = [&](QPushButton *tab, bool selected) {
            tab->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %3;"
                                              " font-weight: %4; padding: 6px; }")
                                   .arg(primary.name(), selected ? primary.name() : QStringLiteral("transparent"),
                                        selected ? themeColors().onPrimary.name() : themeColors().onSurface.name(),
                                        selected ? QStringLiteral("bold") : QStringLiteral("normal")));
        };
        styleTab(m_vacationsTab, m_tab == 0);
        styleTab(m_timesTab, m_tab == 1);
        const bool empty = m_tab == 0 ? state.vacations.isEmpty() : state.trackedTimes.isEmpty();
        if (empty) {
            m_content =
                m_tab == 0
                    ? TimeRecordParts::messageElement(IconKind::calendar,
                                                      QStringLiteral("Keine offenen Abwesenheitsanträge."))
                    : TimeRecordParts::messageElement(IconKind::update, QStringLiteral("Keine offenen Arbeitszeiten."));
        } else {
            QPointer<ApprovalsBloc> bloc(&m_bloc);
            QList<QWidget *> cards;
            if (m_tab == 0) {
                for (const Vacation &vacation : state.vacations) {
                    cards.append(approvalsCard(vacation.user, vacation.userEmail, vacationDetails(vacation),
                                               [bloc, vacation](bool approve) {
                                                   if (bloc)
                                                       bloc->add(ReviewVacationRequest{vacation, approve});
                                               }));
                }
            } else {
                for (const TrackedTime &time : state.trackedTimes) {
                    cards.append(approvalsCard(time.user, time.userEmail, trackedTimeDetails(time, state.branchNames),
                                               [bloc, time](bool approve) {
                                                   if (bloc)
                                                       bloc->add(ReviewTrackedTimeEntry{time, approve});
                                               }));
                }
            }
            m_content = TimeRecordParts::cardList(QStringLiteral("approvalsList"), cards);
        }
    }
    m_body->addWidget(m_content, 1);
}

QCoro::Task<void> showApprovalsDialog(QWidget *context, ApprovalsBloc &bloc, ScheduledWorkServices services)
{
    bloc.add(LoadApprovals{});
    auto *body = new ApprovalsDialog(bloc);
    co_await showClosableDialog(context, services.dialogs, body, QStringLiteral("approvalsDialogFrame"));
}

} // namespace scheduled_work
