#include "features/cash_register_clients/screens/cash_register_clients_screen.h"

#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "api_repository/express_api_repository.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "components/custom_data_table.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "features/cash_register_clients/blocs/add_cash_register_client_bloc.h"
#include "features/cash_register_clients/blocs/cash_register_client_bloc.h"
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

} // namespace

CashRegisterClientsScreen::CashRegisterClientsScreen(CashRegisterClientBloc &bloc, TillScreenServices services,
                                                     QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("cashRegisterClientsScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new CustomDataTable(*this,
                                  {.singular = QStringLiteral("Kasse"),
                                   .plural = QStringLiteral("Kassen"),
                                   .article = QStringLiteral("einer"),
                                   .backButton = true,
                                   .hideCsvActions = true},
                                  this);
    m_table->setObjectName(QStringLiteral("cashRegisterClientsTable"));
    layout->addWidget(m_table);
    connect(m_table, &CustomDataTable::settingsRequested, this, [this] {
        if (m_services.backToSettings)
            m_services.backToSettings();
    });
    connect(&m_bloc, &BlocBase::stateChanged, this, &CashRegisterClientsScreen::onState);
    m_table->refresh();
}

void CashRegisterClientsScreen::onState()
{
    m_table->refresh();
    const CashRegisterClientState &state = m_bloc.state();
    if (state.status == CashRegisterClientStatus::error)
        generateCustomFlushBar(this,
                               state.message.value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
}

ListPageState CashRegisterClientsScreen::listState() const
{
    const CashRegisterClientState &state = m_bloc.state();
    return {state.offset, static_cast<int>(state.totalDocumentCount), state.query.value_or(QString()),
            state.status == CashRegisterClientStatus::loading};
}

int CashRegisterClientsScreen::recordCount() const
{
    return m_bloc.state().data ? static_cast<int>(m_bloc.state().data->size()) : 0;
}

QStringList CashRegisterClientsScreen::dataColumns() const
{
    return {QStringLiteral("Seriennummer"), QStringLiteral("Name"), QStringLiteral("Aktiv"),
            QStringLiteral("Deaktiviert am"), QString()};
}

int CashRegisterClientsScreen::columnWidth(int column) const
{
    switch (column) {
    case 2:
        return 80;
    case 3:
        return 220;
    case 4:
        return 50;
    default:
        return 0;
    }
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
    const CashRegisterClient till = m_bloc.state().data->at(record);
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
    QPointer<const CashRegisterClientsScreen> self(this);
    row << TableCell{.widget = [self, record](QWidget *parent) -> QWidget * {
        auto *button = new QToolButton(parent);
        button->setObjectName(QStringLiteral("editTillButton"));
        button->setAutoRaise(true);
        button->setIcon(kitIcon(IconKind::edit, themeColors().primary));
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(20, 20));
        QObject::connect(button, &QToolButton::clicked, button, [self, record] {
            if (self)
                const_cast<CashRegisterClientsScreen *>(self.data())->addElement(record);
        });
        return button;
    }};
    return row;
}

void CashRegisterClientsScreen::changePage(int offset, const QString &query)
{
    m_bloc.add(LoadCashRegisterClient{.offset = offset, .query = query});
}

void CashRegisterClientsScreen::queryData(const QString &text, bool)
{
    m_bloc.add(LoadCashRegisterClient{.offset = std::nullopt, .query = text});
}

void CashRegisterClientsScreen::addElement(std::optional<int> record)
{
    std::optional<CashRegisterClient> till;
    if (record && m_bloc.state().data && *record >= 0 && *record < m_bloc.state().data->size())
        till = m_bloc.state().data->at(*record);
    openEditor(std::move(till));
}

QCoro::Task<void> CashRegisterClientsScreen::openEditor(std::optional<CashRegisterClient> till)
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        co_return;
    QPointer<CashRegisterClientsScreen> self(this);
    auto *bloc = new AddCashRegisterClientBloc(std::move(till), m_bloc.repository());
    auto *page = new AddCashRegisterClientScreen(*bloc, m_services);
    bloc->setParent(page);
    co_await stack->pushAndWait(page);
    // Back on the first page with the last search: the editor may have added or deactivated a till.
    if (self && !m_bloc.isClosed())
        m_bloc.add(LoadCashRegisterClient{});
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
