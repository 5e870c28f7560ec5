#include "features/workers/screens/add_contract_screen.h"

#include <algorithm>

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_app_bar.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "components/theme_redraw.h"
#include "core/utils/german_date.h"
#include "core/utils/text_helpers.h"
#include "features/workers/blocs/add_worker_bloc.h"
#include "features/workers/dialogs/edit_contract_dialog.h"

namespace workers {

namespace {

QLabel *addContractLine(const QString &text)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("contractLine"));
    label->setWordWrap(true);
    return label;
}

} // namespace

AddContractScreen::AddContractScreen(AddWorkerBloc &bloc, WorkersServices services, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
{
    m_themeRedraw = new ThemeRedraw(this, [this] { render(); });
    setObjectName(QStringLiteral("addContractScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new CustomAppBar(QStringLiteral("Verträge bearbeiten"));
    connect(bar, &CustomAppBar::backRequested, this, &AddContractScreen::closeRequested);
    outer->addWidget(bar);
    auto *scroll = framelessScrollArea(nullptr, QString());
    auto *holder = new QWidget();
    m_list = new QVBoxLayout(holder);
    m_list->setContentsMargins(20, 16, 20, 20);
    scroll->setWidget(holder);
    outer->addWidget(scroll, 1);
    m_overlay = new LoadingOverlay(this);
    m_overlay->hide();
    connect(&m_bloc, &BlocBase::stateChanged, this, &AddContractScreen::onState);
    render();
}

void AddContractScreen::onState()
{
    const AddWorkerState &state = m_bloc.state();
    render();
    const int status = int(state.status);
    if (status == m_lastStatus)
        return;
    m_lastStatus = status;
    if (state.status == AddWorkerStatus::error)
        generateCustomFlushBar(this,
                               generateErrorMessage(QStringLiteral("Vertrags"), state.message, state.messageOverride),
                               QStringLiteral("Fehler"), true)
            ->show();
}

void AddContractScreen::render()
{
    m_themeRedraw->drawn();
    const AddWorkerState &state = m_bloc.state();
    m_overlay->setVisible(state.status == AddWorkerStatus::loading);
    if (m_overlay->isVisible())
        m_overlay->raise();
    QVBoxLayout *column = renewContent(m_list, m_content);
    column->setSpacing(12);
    QList<WorkContract> contracts = state.user ? state.user->workContracts : QList<WorkContract>();
    std::stable_sort(contracts.begin(), contracts.end(),
                     [](const WorkContract &a, const WorkContract &b) { return a.startDate > b.startDate; });
    const bool active =
        std::any_of(contracts.begin(), contracts.end(), [](const WorkContract &contract) { return !contract.endDate; });
    auto *add = new QToolButton();
    add->setObjectName(QStringLiteral("addContractButton"));
    add->setIcon(kitIcon(IconKind::add, Qt::white));
    add->setFixedHeight(40);
    add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    add->setEnabled(!active);
    add->setToolTip(active ? QStringLiteral("Es besteht bereits ein aktiver Vertrag")
                           : QStringLiteral("Vertrag hinzufügen"));
    add->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 8px; }")
                           .arg((active ? themeColors().disabled : themeColors().primary).name()));
    connect(add, &QToolButton::clicked, this, [this] { edit(std::nullopt); });
    column->addWidget(add);
    if (contracts.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Für diesen Mitarbeiter wurde noch kein Vertrag angelegt."));
        none->setObjectName(QStringLiteral("noContractsLabel"));
        none->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
        column->addWidget(none);
    }
    for (const WorkContract &contract : contracts) {
        const bool isActive = !contract.endDate;
        auto *card = new QToolButton();
        card->setObjectName(isActive ? QStringLiteral("activeContractCard") : QStringLiteral("contractCard"));
        card->setEnabled(true);
        card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        card->setStyleSheet(
            QStringLiteral("QToolButton { background: %1; border-radius: 12px; border: 1px solid %2; }")
                .arg((isActive ? themeColors().surface : themeColors().panel).name(), themeColors().outline.name()));
        auto *lines = new QVBoxLayout(card);
        lines->setContentsMargins(16, 12, 16, 12);
        auto *head = new QHBoxLayout();
        auto *period = new QLabel(germanDate(contract.startDate) + QStringLiteral(" - ") +
                                  (contract.endDate ? germanDate(*contract.endDate) : QStringLiteral("unbefristet")));
        period->setObjectName(QStringLiteral("periodLabel"));
        makeBold(period);
        head->addWidget(period);
        if (isActive) {
            auto *badge = new QLabel(QStringLiteral("Aktiv"));
            badge->setObjectName(QStringLiteral("activeBadge"));
            badge->setStyleSheet(
                QStringLiteral("QLabel { background: %1; color: %2; border-radius: 10px; padding: 1px 8px;"
                               " font-weight: bold; }")
                    .arg(themeColors().primary.name(), themeColors().onPrimary.name()));
            head->addWidget(badge);
            auto *pen = new QLabel();
            pen->setPixmap(kitPixmap(IconKind::edit, themeColors().primary, 16));
            head->addWidget(pen);
        }
        head->addStretch();
        lines->addLayout(head);
        lines->addWidget(addContractLine(QStringLiteral("Wochenstunden: ") + QString::number(contract.hoursPerWeek)));
        lines->addWidget(addContractLine(
            QStringLiteral("Stundenlohn: ") +
            QString::number(contract.paymentPerHour, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')) +
            QStringLiteral(" €")));
        lines->addWidget(
            addContractLine(QStringLiteral("Urlaubstage pro Jahr: ") + QString::number(contract.vacationDaysPerYear)));
        lines->addWidget(addContractLine(
            QStringLiteral("Max. Pause pro Tag: ") +
            (contract.maxPausePerDayMinutes ? QString::number(*contract.maxPausePerDayMinutes) + QStringLiteral(" Min.")
                                            : QStringLiteral("Shop-Einstellung"))));
        lines->addWidget(addContractLine(QStringLiteral("Überstunden erlaubt: ") +
                                         (contract.allowOvertime ? QStringLiteral("Ja") : QStringLiteral("Nein"))));
        if (contract.notes && !contract.notes->isEmpty()) {
            auto *notes = addContractLine(QStringLiteral("Notizen: ") + *contract.notes);
            notes->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
            lines->addWidget(notes);
        }
        card->setMinimumHeight(lines->sizeHint().height());
        if (isActive)
            connect(card, &QToolButton::clicked, this, [this, contract] { edit(contract); });
        column->addWidget(card);
    }
    column->addStretch();
    m_list->addWidget(m_content);
}

QCoro::Task<void> AddContractScreen::edit(std::optional<WorkContract> contract)
{
    const QString email = m_bloc.state().user ? m_bloc.state().user->email : QString();
    std::shared_ptr<DialogService> dialogs = m_services.dialogs;
    co_await showEditContractDialog(this, m_bloc, dialogs, email, std::move(contract));
}

} // namespace workers
