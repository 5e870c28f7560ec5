#include "features/bought_devices/screens/sell_bought_device_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/editor_page.h"
#include "components/field_table.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "core/utils/german_number.h"
#include "core/utils/shown_error.h"
#include "customer_repository/customer_repository.h"
#include "features/bought_devices/blocs/bought_device_invoice.h"
#include "features/bought_devices/blocs/sell_bought_device_bloc.h"
#include "features/bought_devices/screens/purchase_page_parts.h"
#include "navigation/entry_points.h"

namespace bought_devices {

namespace {

QWidget *sellInfoTile(IconKind icon, const QString &title, const QString &value, const QString &name)
{
    const PurchaseTile made = purchaseTile(icon, title, name);
    made.tile->setMinimumWidth(220);
    made.layout->setContentsMargins(16, 12, 16, 12);
    auto *text = new QLabel(value);
    text->setObjectName(name + QStringLiteral("Value"));
    text->setWordWrap(true);
    made.layout->addWidget(text);
    return made.tile;
}

} // namespace

SellBoughtDeviceScreen::SellBoughtDeviceScreen(SellBoughtDeviceBloc &bloc, TaxRates taxRates, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_taxRates(std::move(taxRates))
{
    setObjectName(QStringLiteral("sellBoughtDeviceScreen"));
    m_table = new FieldTable(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_appBar = new CustomAppBar(QStringLiteral("Gerät verkaufen"));
    connect(m_appBar, &CustomAppBar::backRequested, this, [this] { Q_EMIT leaveRequested(false); });
    outer->addWidget(m_appBar);
    auto *scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *form = new QWidget();
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(30, 10, 30, 30);
    scroll->setWidget(form);
    outer->addWidget(scroll, 1);
    m_scroll = scroll;

    const BoughtDevice &device = m_bloc.state().boughtDevice;
    auto *title = formHeading(device.device.toString(), 1.4);
    title->setObjectName(QStringLiteral("deviceHeading"));
    layout->addWidget(title);
    auto *tiles = new QWidget();
    auto *flow = new FlowLayout(tiles, 16, 16);
    flow->addWidget(sellInfoTile(IconKind::inventory, QStringLiteral("Gerät"),
                                 device.device.toString() + QStringLiteral("  ") + device.imei,
                                 QStringLiteral("deviceTile")));
    flow->addWidget(sellInfoTile(device.isB2b ? IconKind::store : IconKind::people, QStringLiteral("Verkaufstyp"),
                                 device.isB2b ? QStringLiteral("B2B") : QStringLiteral("B2C"),
                                 QStringLiteral("saleTypeTile")));
    layout->addWidget(tiles);
    layout->addSpacing(20);

    layout->addWidget(formHeading(QStringLiteral("Kundendaten"), 1.4));
    buildCustomerField(layout);
    layout->addSpacing(20);

    layout->addWidget(formHeading(QStringLiteral("Verkaufsdaten"), 1.4));
    // The holder keeps the typed price.
    m_table->add(layout, {{.label = QStringLiteral("Verkaufspreis"),
                           .objectName = QStringLiteral("priceField"),
                           .keep = &m_price,
                           .keyboardType = CustomKeyboardType::decimal,
                           .amount = true,
                           .required = true,
                           .controller = m_bloc.state().inputs.price.get()}});
    layout->addSpacing(20);

    m_sellButton = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Verkauf"), .icon = IconKind::euro});
    m_sellButton->setObjectName(QStringLiteral("sellButton"));
    connect(m_sellButton, &QAbstractButton::clicked, this, &SellBoughtDeviceScreen::sell);
    layout->addWidget(m_sellButton, 0, Qt::AlignLeft);
    layout->addStretch();

    connect(&m_bloc, &BlocBase::stateChanged, this, &SellBoughtDeviceScreen::onState);
    render();
    QTimer::singleShot(0, this, [this] { m_customer->focusInput(); });
}

void SellBoughtDeviceScreen::buildCustomerField(QVBoxLayout *layout)
{
    FieldRow customer = purchaseCustomerOptions(
        m_bloc.customerRepository(), [this] { createCustomer(); },
        [this](std::optional<Customer> customer) {
            m_bloc.changeCustomer(customer);
            showPurchaseCustomer(m_customer, customer);
        });
    customer.objectName = QStringLiteral("customerField");
    customer.keep = &m_customer;
    m_table->add(layout, {customer});
    connect(m_customer, &CustomTextField::changed, this, [this] {
        m_bloc.state().inputs.customer->setText(m_customer->text());
        m_customer->setSelectedValue(std::nullopt);
        m_bloc.changeCustomer(std::nullopt);
    });
    connect(m_customer, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (item && item->value.canConvert<Customer>()) {
            m_bloc.changeCustomer(item->value.value<Customer>());
            m_customer->setSelectedValue(item);
        } else {
            m_bloc.changeCustomer(std::nullopt);
        }
        m_price->focusInput();
    });
}

void SellBoughtDeviceScreen::render()
{
    const SellBoughtDeviceState &state = m_bloc.state();
    if (state.customer) {
        const QString text = state.customer->toString();
        if (m_customer->text() != text)
            m_customer->setText(text);
        m_customer->setSelectedValue(recordItem(*state.customer));
    }
    const bool busy = state.status == SellBoughtDeviceStatus::loading;
    m_sellButton->setEnabled(!busy);
    if (busy && !m_overlay && m_scroll->isVisible()) {
        m_overlay = new LoadingOverlay(m_scroll);
        m_overlay->show();
    } else if (!busy && m_overlay) {
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
}

void SellBoughtDeviceScreen::onState()
{
    render();
    const SellBoughtDeviceState &state = m_bloc.state();
    if (state.status == SellBoughtDeviceStatus::error && state.message) {
        generateCustomFlushBar(this, *state.message, QStringLiteral("Fehler"), true)->show();
    } else if (state.status == SellBoughtDeviceStatus::success) {
        generateCustomFlushBar(this, QStringLiteral("Das Gerät wurde erfolgreich verkauft."),
                               QStringLiteral("Gerät verkauft"))
            ->show();
        handOver();
    }
}

void SellBoughtDeviceScreen::sell()
{
    if (!m_table->validate())
        return;
    const std::optional<double> price = parseGermanNumber(m_price->text());
    if (!price)
        return;
    m_bloc.sellDevice(*price);
}

QCoro::Task<void> SellBoughtDeviceScreen::handOver()
{
    QPointer<SellBoughtDeviceScreen> self(this);
    const SellBoughtDeviceState state = m_bloc.state();
    const QList<Tax> rates = m_taxRates ? m_taxRates() : QList<Tax>();
    BoughtDeviceInvoice invoice;
    try {
        invoice = boughtDeviceInvoice(state.boughtDevice, m_bloc.soldPrice(), rates);
    } catch (const std::exception &error) {
        // The sale is saved; only the invoice cannot be drawn up.
        generateCustomFlushBar(window(), shownErrorText(error), QStringLiteral("Fehler"), true)->show();
        Q_EMIT leaveRequested(true);
        co_return;
    }
    if (invoice.warning)
        generateCustomFlushBar(window(), *invoice.warning, QStringLiteral("Hinweis"))->show();
    InvoiceRouteRequest request;
    request.customer = state.customer;
    request.positions = {invoice.position};
    request.invoiceText = invoice.invoiceText;
    co_await entryPoints().routeToInvoice(this, std::move(request));
    if (self)
        Q_EMIT self->leaveRequested(true);
}

QCoro::Task<void> SellBoughtDeviceScreen::createCustomer()
{
    return createPurchaseCustomer(this, m_customer, m_bloc.customerRepository(), [this](const Customer &created) {
        m_bloc.changeCustomer(created);
        showPurchaseCustomer(m_customer, created);
    });
}

} // namespace bought_devices
