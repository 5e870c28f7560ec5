#include "features/settings/general_settings/screens/general_settings_order_list_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "features/settings/general_settings/blocs/order_list_settings_bloc.h"
#include "features/settings/general_settings/screens/order_list_time_dialog.h"

namespace settings {

GeneralSettingsOrderListScreen::GeneralSettingsOrderListScreen(OrderListSettingsBloc &bloc,
                                                               std::shared_ptr<DialogService> dialogs, QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Bestelllisten-Einstellungen"), parent)
    , m_bloc(bloc)
    , m_draft(fieldTable(), bloc.state().shop.shopDetails)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("generalSettingsOrderListScreen"));
    form()->addWidget(formHeading(QStringLiteral("Bestellzeitpunkt:"), 1.1));
    form()->addWidget(formExplanation(QStringLiteral(
        "Wählen Sie den Zeitpunkt, zu dem Sie über ausstehende Bestellungen informiert werden wollen.")));
    auto *row = new QHBoxLayout();
    m_clock = new QToolButton();
    m_clock->setObjectName(QStringLiteral("orderListTimeButton"));
    m_clock->setIcon(kitIcon(IconKind::update, palette().color(QPalette::Text)));
    m_clock->setIconSize(QSize(28, 28));
    m_clock->setToolTip(QStringLiteral("Benachrichtigungs-Zeitpunkt\nfestlegen"));
    connect(m_clock, &QToolButton::clicked, this, [this] { chooseTime(); });
    m_time = new QLabel();
    m_time->setObjectName(QStringLiteral("orderListTimeLabel"));
    row->addWidget(m_clock);
    row->addWidget(m_time, 1);
    form()->addLayout(row);

    addFields({{.label = QStringLiteral("E-Mail-Adresse"),
                .objectName = QStringLiteral("orderListEmailField"),
                .keep = &m_email,
                .description = QStringLiteral(
                    "Geben Sie optional eine E-Mail-Adresse an, an die die Benachrichtigung verschickt werden "
                    "soll. Ist keine E-Mail angegeben, wird die Benachrichtigung an die in den Shop-Daten "
                    "hinterlegte E-Mail versendet."),
                .bind = m_draft.bindAlways(&ShopDetails::orderListEmail)}});
    const Shop &shop = m_bloc.state().shop;
    if (!shop.shopDetails) {
        m_clock->setEnabled(false);
        m_email->setFieldEnabled(false);
        form()->addWidget(formExplanation(shopWithoutDetailsText));
    }
    finishForm();

    followHolder(this, m_bloc, &GeneralSettingsOrderListScreen::onState, &GeneralSettingsOrderListScreen::save);
    render();
}

void GeneralSettingsOrderListScreen::render()
{
    const OrderListSettingsState &state = m_bloc.state();
    m_time->setText(state.orderListTime ? orderListTimeText(*state.orderListTime)
                                        : QStringLiteral("Keine Benachrichtigung"));
    setBusy(state.status == OrderListSettingsStatus::loading);
}

void GeneralSettingsOrderListScreen::onState()
{
    render();
    const OrderListSettingsState &state = m_bloc.state();
    showSaveOutcome(state, QStringLiteral("Bestellliste-Einstellungen"), QStringLiteral("der"),
                    QStringLiteral("die Bestellliste-Einstellungen wurden erfolgreich gespeichert"));
}

QCoro::Task<void> GeneralSettingsOrderListScreen::chooseTime()
{
    QPointer<GeneralSettingsOrderListScreen> self(this);
    const std::optional<int> current = m_bloc.state().orderListTime;
    std::shared_ptr<DialogService> dialogs = m_dialogs;
    const std::optional<int> chosen = co_await showOrderListTimeDialog(this, dialogs, current);
    if (!self || !chosen)
        co_return;
    if (*chosen == -1)
        self->m_bloc.add(OrderListSettingsEvent::ChangeOrderListTime{std::nullopt});
    else
        self->m_bloc.add(OrderListSettingsEvent::ChangeOrderListTime{*chosen});
}

void GeneralSettingsOrderListScreen::save()
{
    if (const std::optional<ShopDetails> typed = m_draft.read())
        m_bloc.add(OrderListSettingsEvent::EditOrderListSettings{
            buildOrderListShop(m_bloc.state(), m_bloc.newestShop(), *typed->orderListEmail)});
}

} // namespace settings
