#include "features/customers/screens/customers_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/cell_link_button.h"
#include "components/container_icon_button.h"
#include "components/custom_data_table.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/page_stack.h"
#include "components/rounded_background.h"
#include "components/theme.h"
#include "core/logging/developer_log.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/csv_import/screens/csv_import_page.h"
#include "features/csv_import/screens/csv_import_screen.h"
#include "features/customers/blocs/customer_bloc.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_event.h"

using namespace csv_import;
using namespace home;

namespace customers {

namespace {

constexpr QSize customersIconSize(24, 24);

QWidget *customersIconCell(QWidget *parent, IconKind icon, const QString &toolTip)
{
    auto *label = new QLabel(parent);
    label->setPixmap(kitPixmap(icon, themeColors().onSurface, 22, parent->devicePixelRatioF()));
    label->setToolTip(toolTip);
    label->setFixedSize(customersIconSize);
    return label;
}

// The icon as the label above shows it: at its left edge, centred in height.
void paintCustomersIcon(QPainter *painter, const QRect &rect, IconKind icon)
{
    const QPixmap pixmap = kitPixmap(icon, themeColors().onSurface, 22, painter->device()->devicePixelRatioF());
    painter->drawPixmap(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, QSize(22, 22), rect),
                        pixmap);
}

// The parent badge as its label shows it under its style sheet: a filled circle with the count in
// small type.
void paintCustomersParentBadge(QPainter *painter, const QRect &rect, qsizetype parents)
{
    const ThemeColors &c = themeColors();
    paintRoundedBackground(*painter, rect, 11, c.primary);
    QFont font = painter->font();
    font.setPixelSize(11);
    painter->setFont(font);
    painter->setPen(c.onPrimary);
    painter->drawText(rect, Qt::AlignCenter, QString::number(parents));
}

} // namespace

CustomersScreen::CustomersScreen(CustomerBloc &bloc, CustomerServices services, QWidget *parent)
    : RecordListScreen(
          bloc,
          [services, &bloc](QWidget *from, std::optional<Customer> customer) -> QCoro::Task<void> {
              // Arguments are named values: GCC 12 destroys temporaries of an awaited call's arguments twice.
              CustomerRouteRequest request{.customerRepository = bloc.customerRepository(),
                                           .jobRepository = bloc.jobRepository(),
                                           .customer = std::move(customer)};
              co_await routeToCustomer(from, services, std::move(request));
          },
          {.noun = {.singular = QStringLiteral("Kunde"),
                    .plural = QStringLiteral("Kunden"),
                    .dativeSingular = QStringLiteral("Kunden")},
           .admin = services.myUser && services.myUser->state().user && services.myUser->state().user->admin,
           .narrowLayout = store::inMobileMode(services.store)},
          QStringLiteral("customersScreen"), QString(), parent)
    , m_services(std::move(services))
{
    buildTable();
    addFilters();
    connect(this, &RecordListFrame::settingsRequested, this, [this] {
        if (m_services.home)
            m_services.home->add(HomeChangeMenu{.status = HomeStatus::settings});
    });
    stateArrived();
}

void CustomersScreen::addFilters()
{
    // Pressing a filter reloads the list with its flag of the state flipped.
    const auto addFilter = [this](const QString &tooltip, IconKind icon, const QString &name, bool CustomerState::*flag,
                                  std::optional<bool> LoadCustomer::*load) {
        auto *button =
            new ContainerIconButton({.tooltip = tooltip, .icon = icon, .verticalPadding = 8, .horizontalPadding = 10});
        button->setObjectName(name);
        connect(button, &ContainerIconButton::clicked, this, [this, flag, load] {
            LoadCustomer reload;
            reload.*load = !(bloc().state().*flag);
            bloc().add(reload);
        });
        return button;
    };
    m_b2bFilter = addFilter(QStringLiteral("Nur B2B Kunden\nanzeigen"), IconKind::store,
                            QStringLiteral("onlyB2bFilterButton"), &CustomerState::onlyB2b, &LoadCustomer::onlyB2b);
    m_supplierFilter =
        addFilter(QStringLiteral("Lieferanten\nanzeigen"), IconKind::inventory, QStringLiteral("supplierFilterButton"),
                  &CustomerState::showSupplier, &LoadCustomer::showSupplier);
    table()->addFilterWidget(m_b2bFilter);
    table()->addFilterWidget(m_supplierFilter);
}

void CustomersScreen::stateArrived()
{
    const ThemeColors &c = themeColors();
    m_b2bFilter->setBackground(bloc().state().onlyB2b ? c.primary : c.disabled);
    m_supplierFilter->setBackground(bloc().state().showSupplier ? c.primary : c.disabled);
}

QStringList CustomersScreen::dataColumns() const
{
    return {QStringLiteral("Nummer"),
            QString(),
            QString(),
            QStringLiteral("Vorname"),
            QStringLiteral("Nachname"),
            QStringLiteral("Firma"),
            QStringLiteral("Straße"),
            QStringLiteral("PLZ"),
            QStringLiteral("Stadt"),
            QStringLiteral("E-Mail"),
            QStringLiteral("Telefon"),
            QString(),
            QString()};
}

int CustomersScreen::columnWidth(int column) const
{
    static const QList<int> narrow{1, 2, 11, 12};
    return narrow.contains(column) ? 60 : 0;
}

int CustomersScreen::columnHidePriority(int column) const
{
    // Number and name stay; the address goes first, then the contact details and the firm.
    static const QList<int> ranks{0, 3, 2, 0, 0, 4, 8, 7, 6, 5, 1, 0, 0};
    return ranks.value(column);
}

QList<TableCell> CustomersScreen::cells(int record) const
{
    const Customer customer = records().at(record);
    const bool mobile = store::inMobileMode(m_services.store);
    const QString phone = !customer.mobile.isEmpty() ? customer.mobile : customer.telephone;
    const QString email = customer.email;

    QList<TableCell> row;
    row << TableCell{.text = customer.customerNumber.value_or(QString())};
    const bool b2b = customer.isB2b();
    // The table draws the icon (it is only looked at); the narrow layout's cards build it.
    row << TableCell{.toolTip = b2b ? QStringLiteral("B2B Kunde") : QStringLiteral("B2C Kunde"),
                     .widget =
                         [b2b](QWidget *parent) {
                             return customersIconCell(parent, b2b ? IconKind::store : IconKind::people,
                                                      b2b ? QStringLiteral("B2B Kunde") : QStringLiteral("B2C Kunde"));
                         },
                     .paint =
                         [b2b](QPainter *painter, const QRect &rect) {
                             paintCustomersIcon(painter, rect, b2b ? IconKind::store : IconKind::people);
                         },
                     .paintSize = customersIconSize};
    const qsizetype parents = customer.parentCustomers.size();
    TableCell badge;
    if (parents > 0) {
        badge.text = QString::number(parents);
        badge.toolTip = QString::number(parents) + QStringLiteral(" Übergeordnete\nKunden");
        badge.alignment = Qt::AlignCenter;
        badge.widget = [parents, tip = badge.toolTip](QWidget *parent) {
            auto *label = new QLabel(QString::number(parents), parent);
            label->setObjectName(QStringLiteral("parentBadge"));
            label->setAlignment(Qt::AlignCenter);
            label->setFixedSize(22, 22);
            label->setToolTip(tip);
            const ThemeColors &c = themeColors();
            label->setStyleSheet(QStringLiteral("border-radius: 11px; background: %1; color: %2; font-size: 11px;")
                                     .arg(c.primary.name(), c.onPrimary.name()));
            return label;
        };
        // Only looked at: the table draws it (the narrow layout's cards build it).
        badge.paint = [parents](QPainter *painter, const QRect &rect) {
            paintCustomersParentBadge(painter, rect, parents);
        };
        badge.paintSize = QSize(22, 22);
    }
    row << badge;
    row << TableCell{.text = customer.firstName} << TableCell{.text = customer.lastName}
        << TableCell{.text = customer.firm.value_or(QString())} << TableCell{.text = customer.street}
        << TableCell{.text = customer.plz} << TableCell{.text = customer.city};

    QPointer<const CustomersScreen> self(this);
    const auto contactCell = [&](const QString &value, const QString &scheme, const QString &name) {
        TableCell cell{.text = value};
        if (value.isEmpty())
            return cell;
        if (mobile)
            cell.foreground = QColor(Qt::blue);
        cell.alignment = Qt::AlignVCenter;
        const auto bind = [self, value, scheme](QWidget *widget) {
            auto *button = static_cast<CellLinkButton *>(widget);
            button->setLinkText(value);
            setClickAction(button, [self, scheme, value] {
                if (self)
                    const_cast<CustomersScreen *>(self.data())->tapContact(scheme, value);
            });
        };
        cell.widget = [name, mobile, bind](QWidget *parent) -> QWidget * {
            auto *button = new CellLinkButton(
                QString(), mobile ? CellLinkButton::Look::mobile : CellLinkButton::Look::plain, parent);
            button->setObjectName(name);
            bind(button);
            return button;
        };
        cell.reuseKey = name + (mobile ? QStringLiteral(" mobile") : QStringLiteral(" plain"));
        cell.rebind = bind;
        return cell;
    };
    row << contactCell(email, QStringLiteral("mailto"), QStringLiteral("emailCellButton"));
    row << contactCell(phone, QStringLiteral("tel"), QStringLiteral("phoneCellButton"));

    const auto bindCreateJob = [self, customer](QWidget *button) {
        setClickAction(static_cast<QToolButton *>(button), [self, customer] {
            if (self)
                const_cast<CustomersScreen *>(self.data())->openJob(customer);
        });
    };
    const QColor createJobColour = themeColors().primary;
    row << TableCell{.toolTip = QStringLiteral("Auftrag für\nKunde erstellen"),
                     .widget = [createJobColour, bindCreateJob](QWidget *parent) -> QWidget * {
                         auto *button = iconToolButton(kitIcon(IconKind::build, createJobColour),
                                                       QStringLiteral("createJobButton"),
                                                       QStringLiteral("Auftrag für\nKunde erstellen"), 20, parent);
                         button->setFixedSize(32, 32);
                         bindCreateJob(button);
                         return button;
                     },
                     .reuseKey = QStringLiteral("createJobButton ") + createJobColour.name(QColor::HexArgb),
                     .rebind = bindCreateJob};
    row << editCell(record, {.objectName = QStringLiteral("editCustomerButton"), .primaryColour = true, .size = 32});
    return row;
}

QUrl CustomersScreen::contactUrl(const QString &scheme, const QString &value)
{
    QUrl url;
    url.setScheme(scheme);
    // Decoded mode: "?", "#" and "&" in the value are encoded, never read as parameters.
    url.setPath(value, QUrl::DecodedMode);
    return url;
}

void CustomersScreen::tapContact(const QString &scheme, const QString &value)
{
    if (value.isEmpty())
        return;
    if (store::inMobileMode(m_services.store) && m_services.dialogs &&
        m_services.dialogs->openUrl(contactUrl(scheme, value)))
        return;
    QGuiApplication::clipboard()->setText(value);
    const QString message = scheme == u"mailto"
                                ? QStringLiteral("Die E-Mail-Adresse wurde in die Zwischenablage kopiert")
                                : QStringLiteral("Die Telefonnummer wurde in die Zwischenablage kopiert");
    generateCustomFlushBar(this, message, QStringLiteral("Kopiert"))->show();
}

void CustomersScreen::queryData(const QString &text, bool reset)
{
    qCDebug(developerLog) << (reset ? "true" : "false");
    LoadCustomer event{.query = text};
    if (reset)
        event.showSupplier = false;
    bloc().add(event);
}

QCoro::Task<void> CustomersScreen::openJob(Customer customer)
{
    JobRouteRequest request;
    request.customer = std::move(customer);
    co_await entryPoints().routeToJob(this, std::move(request));
}

void CustomersScreen::csvImport()
{
    routeToCsvImport(this, m_services.api, m_services.dialogs,
                     {.category = CsvImportCategory::customer,
                      .singularLabel = QStringLiteral("Kunde"),
                      .pluralLabel = QStringLiteral("Kunden"),
                      .templateFileId = QStringLiteral("649f2dd4ea660dd93e09"),
                      .attributes = Customer::csvFields()});
}

} // namespace customers
