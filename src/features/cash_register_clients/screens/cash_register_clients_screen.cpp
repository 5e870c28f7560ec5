#include "features/cash_register_clients/screens/cash_register_clients_screen.h"

#include <QLabel>

#include "api_repository/express_api_repository.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "components/icons.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "features/cash_register_clients/blocs/add_cash_register_client_bloc.h"
#include "features/cash_register_clients/screens/add_cash_register_client_screen.h"

namespace cash_register_clients {

namespace {

QWidget *tillListStatusIcon(QWidget *parent, bool active)
{
    auto *label = new QLabel(parent);
    label->setObjectName(active ? QStringLiteral("activeTillIconLabel") : QStringLiteral("revokedTillIconLabel"));
    const QColor colour = active ? QColor(0xFF4CAF50) : themeColors().error;
    label->setPixmap(kitPixmap(active ? IconKind::check : IconKind::close, colour, 22, parent->devicePixelRatioF()));
    label->setFixedSize(24, 24);
    return label;
}

// The till editor on the page stack; the list reloads once it was left.
QCoro::Task<void> openTillEditor(QWidget *from, TillScreenServices services,
                                 std::shared_ptr<CashRegisterRepository> repository,
                                 std::optional<CashRegisterClient> till)
{
    PageStack *stack = PageStack::of(from);
    if (!stack)
        co_return;
    auto *bloc = new AddCashRegisterClientBloc(std::move(till), std::move(repository));
    auto *page = new AddCashRegisterClientScreen(*bloc, std::move(services));
    bloc->setParent(page);
    co_await stack->pushAndWait(page);
}

} // namespace

CashRegisterClientsScreen::CashRegisterClientsScreen(CashRegisterClientBloc &bloc, TillScreenServices services,
                                                     QWidget *parent)
    : RecordListScreen(
          bloc,
          [services, repository = bloc.repository()](QWidget *from, std::optional<CashRegisterClient> till) {
              return openTillEditor(from, services, repository, std::move(till));
          },
          {.noun = {.gender = GermanNoun::Gender::feminine,
                    .singular = QStringLiteral("Kasse"),
                    .plural = QStringLiteral("Kassen")},
           .backButton = true,
           .hideCsvActions = true},
          QStringLiteral("cashRegisterClientsScreen"), QStringLiteral("cashRegisterClientsTable"), parent)
{
    connect(this, &RecordListFrame::settingsRequested, this, [backToSettings = services.backToSettings] {
        if (backToSettings)
            backToSettings();
    });
    buildTable();
}

QStringList CashRegisterClientsScreen::dataColumns() const
{
    return {QStringLiteral("Seriennummer"), QStringLiteral("Name"), QStringLiteral("Aktiv"),
            QStringLiteral("Deaktiviert am"), QString()};
}

int CashRegisterClientsScreen::columnWidth(int column) const
{
    static const QList<int> widths{0, 0, 80, 220, 50};
    return widths.value(column);
}

QString CashRegisterClientsScreen::revokedText(const QDateTime &revokedAt)
{
    QString text = revokedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (revokedAt.timeSpec() == Qt::UTC)
        text += u'Z';
    return text;
}

QList<TableCell> CashRegisterClientsScreen::cells(int record) const
{
    const CashRegisterClient &till = records().at(record);
    const bool active = !till.revokedAt.has_value();
    QList<TableCell> row;
    row << TableCell{.text = till.serialNumber, .toolTip = till.serialNumber};
    row << TableCell{.text = till.name, .toolTip = till.name};
    row << TableCell{.text = active ? QStringLiteral("✓") : QStringLiteral("✗"),
                     .alignment = Qt::AlignCenter,
                     .widget = [active](QWidget *parent) {
                         return tillListStatusIcon(parent, active);
                     }};
    row << TableCell{.text = till.revokedAt ? revokedText(*till.revokedAt) : QString()};
    row << editCell(record, {.objectName = QStringLiteral("editTillButton"), .primaryColour = true, .size = 32});
    return row;
}

QWidget *buildCashRegisterClientsPage(std::shared_ptr<ExpressApiRepository> api, TillScreenServices services)
{
    auto *bloc = new CashRegisterClientBloc(std::make_shared<ApiCashRegisterRepository>(std::move(api)));
    auto *page = new CashRegisterClientsScreen(*bloc, std::move(services));
    bloc->setParent(page);
    bloc->add(LoadCashRegisterClient{});
    bloc->add(CashRegisterClientSubscribe{});
    return page;
}

} // namespace cash_register_clients
