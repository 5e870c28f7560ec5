#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/click_release.h"
#include "components/discard_from_layout.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "features/jobs/blocs/job_bloc.h"
#include "features/jobs/dialogs/job_dialog_body.h"
#include "features/jobs/dialogs/job_list_dialogs.h"

namespace jobs {

namespace {

constexpr int filterDialogWidth = 500;

// One filter tile: icon (highlighted while the filter is active), title, subtitle and a chevron.
class JobFilterTile : public QWidget {
public:
    JobFilterTile(IconKind icon, const QString &title, const QString &name, QWidget *parent)
        : QWidget(parent)
        , m_icon(icon)
    {
        setObjectName(name);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_StyledBackground);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(12);
        m_iconLabel = new QLabel(this);
        row->addWidget(m_iconLabel);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *titleLabel = new QLabel(title, this);
        titleLabel->setObjectName(QStringLiteral("tileTitleLabel"));
        makeBold(titleLabel);
        texts->addWidget(titleLabel);
        m_subtitle = new QLabel(this);
        m_subtitle->setObjectName(QStringLiteral("tileSubtitleLabel"));
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);
        auto *chevron = new QLabel(this);
        chevron->setPixmap(kitPixmap(IconKind::chevronRight, themeColors().muted, 20, devicePixelRatioF()));
        row->addWidget(chevron);
        setStyleSheet(
            QStringLiteral("#%1 { background: %2; border-radius: 10px; }").arg(name, themeColors().panel.name()));
    }

    void setCount(int count)
    {
        const ThemeColors &c = themeColors();
        m_iconLabel->setPixmap(kitPixmap(m_icon, count > 0 ? c.primary : c.muted, 24, devicePixelRatioF()));
        m_iconLabel->setProperty("highlighted", count > 0);
        m_subtitle->setText(count > 0 ? QString::number(count) + QStringLiteral(" ausgewählt")
                                      : QStringLiteral("Kein Filter aktiv"));
    }

private:
    IconKind m_icon;
    QLabel *m_iconLabel = nullptr;
    QLabel *m_subtitle = nullptr;
};

// A list of check boxes over one of the holder's offered lists and its selection.
class JobFilterChoiceDialog : public JobDialogBody {
public:
    using Offered = std::function<std::optional<QStringList>(const JobState &)>;
    using Ticked = std::function<bool(const JobState &, int row)>;
    using Toggle = std::function<void(const JobState &, int row)>;

    JobFilterChoiceDialog(JobBloc &bloc, const QString &heading, const QString &explanation, const QString &emptyText,
                          Offered offered, Ticked ticked, Toggle toggle)
        : JobDialogBody(heading, explanation, filterDialogWidth)
        , m_bloc(bloc)
        , m_emptyText(emptyText)
        , m_offered(std::move(offered))
        , m_ticked(std::move(ticked))
        , m_toggle(std::move(toggle))
    {
        m_busy = new BusyIndicator(36, this);
        m_busy->setObjectName(QStringLiteral("filterBusyIndicator"));
        content()->addWidget(m_busy, 0, Qt::AlignCenter);
        m_rows = new QVBoxLayout;
        m_rows->setSpacing(4);
        content()->addLayout(m_rows);
        connect(&m_bloc, &BlocBase::stateChanged, this, [this] { redraw(); });
        redraw();
    }

private:
    void redraw()
    {
        const JobState &state = m_bloc.state();
        const std::optional<QStringList> names = m_offered(state);
        m_busy->setVisible(!names);
        if (names != m_shownNames) {
            m_shownNames = names;
            deleteLayoutItems(m_rows);
            m_boxes.clear();
            if (names && names->isEmpty() && !m_emptyText.isEmpty()) {
                auto *empty = new QLabel(m_emptyText, this);
                empty->setObjectName(QStringLiteral("emptyLabel"));
                m_rows->addWidget(empty);
            }
            for (int row = 0; names && row < names->size(); ++row) {
                auto *box = new QCheckBox(names->at(row), this);
                box->setObjectName(QStringLiteral("filterCheckBox"));
                connect(box, &QCheckBox::clicked, this, [this, row] { m_toggle(m_bloc.state(), row); });
                m_rows->addWidget(box);
                m_boxes << box;
            }
            refit();
        }
        for (int row = 0; row < m_boxes.size(); ++row) {
            const QSignalBlocker blocker(m_boxes[row]);
            m_boxes[row]->setChecked(m_ticked(state, row));
        }
    }

    JobBloc &m_bloc;
    QString m_emptyText;
    Offered m_offered;
    Ticked m_ticked;
    Toggle m_toggle;
    BusyIndicator *m_busy = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<QCheckBox *> m_boxes;
    std::optional<QStringList> m_shownNames;
};

QCoro::Task<bool> jobsShowFilterBody(QWidget *from, JobDialogBody *body)
{
    co_await showJobDialog(from, body);
    co_return false;
}

} // namespace

QCoro::Task<bool> showFilterMoreDialog(QWidget *from, JobBloc &bloc)
{
    auto *body = new JobDialogBody(QStringLiteral("Weitere Filter"),
                                   QStringLiteral("Wählen Sie aus, wonach die Aufträge gefiltert werden sollen. Die "
                                                  "Auswahl bleibt auch nach einem Neustart bestehen."),
                                   filterDialogWidth);
    body->setObjectName(QStringLiteral("filterMoreDialog"));
    auto *status =
        new JobFilterTile(IconKind::info, QStringLiteral("Status"), QStringLiteral("statusFilterTile"), body);
    auto *groups = new JobFilterTile(IconKind::build, QStringLiteral("Gerätegruppe"),
                                     QStringLiteral("deviceGroupFilterTile"), body);
    body->content()->addWidget(status);
    body->content()->addWidget(groups);
    const auto update = [&bloc, status, groups] {
        status->setCount(int(bloc.state().selectedStatus.size()));
        groups->setCount(int(bloc.state().selectedDeviceGroups.size()));
    };
    update();
    QObject::connect(&bloc, &BlocBase::stateChanged, body, update);
    QPointer<JobDialogBody> self(body);
    reportClicks(status, [&bloc, self] {
        bloc.add(LoadAvailableStatus{});
        QCoro::connect(showFilterStatusDialog(self, bloc), self.data(), [](bool) {});
    });
    reportClicks(groups, [&bloc, self] {
        bloc.add(LoadAvailableDeviceGroups{});
        QCoro::connect(showFilterDeviceGroupDialog(self, bloc), self.data(), [](bool) {});
    });
    co_return co_await jobsShowFilterBody(from, body);
}

QCoro::Task<bool> showFilterStatusDialog(QWidget *from, JobBloc &bloc)
{
    auto *body = new JobFilterChoiceDialog(
        bloc, QStringLiteral("Nach Status filtern"),
        QStringLiteral("Filtern Sie nach bestimmten Status. Die Auswahl bleibt auch nach einem Neustart bestehen und "
                       "kann daher nur durch ein Abwählen aller Status oder den Zurücksetzen Button gelöscht werden."),
        QString(),
        [](const JobState &state) -> std::optional<QStringList> {
            if (!state.availableStatus)
                return std::nullopt;
            QStringList names;
            for (const Status &status : *state.availableStatus)
                names << status.name;
            return names;
        },
        [](const JobState &state, int row) {
            return state.availableStatus && state.selectedStatus.contains(state.availableStatus->at(row).statusIndex);
        },
        [&bloc](const JobState &state, int row) {
            if (state.availableStatus && row < state.availableStatus->size())
                bloc.add(ToggleStatusSelection{state.availableStatus->at(row).statusIndex});
        });
    body->setObjectName(QStringLiteral("filterStatusDialog"));
    co_return co_await jobsShowFilterBody(from, body);
}

QCoro::Task<bool> showFilterDeviceGroupDialog(QWidget *from, JobBloc &bloc)
{
    auto *body = new JobFilterChoiceDialog(
        bloc, QStringLiteral("Nach Gerätegruppe filtern"),
        QStringLiteral(
            "Filtern Sie nach bestimmten Gerätegruppen. Die Auswahl bleibt auch nach einem Neustart bestehen "
            "und kann daher nur durch ein Abwählen aller Gerätegruppen oder den Zurücksetzen Button gelöscht "
            "werden."),
        QStringLiteral("Es sind keine Gerätegruppen vorhanden."),
        [](const JobState &state) { return state.availableDeviceGroups; },
        [](const JobState &state, int row) {
            return state.availableDeviceGroups &&
                   state.selectedDeviceGroups.contains(state.availableDeviceGroups->at(row));
        },
        [&bloc](const JobState &state, int row) {
            if (state.availableDeviceGroups && row < state.availableDeviceGroups->size())
                bloc.add(ToggleDeviceGroupSelection{state.availableDeviceGroups->at(row)});
        });
    body->setObjectName(QStringLiteral("filterDeviceGroupDialog"));
    co_return co_await jobsShowFilterBody(from, body);
}

} // namespace jobs
