#include "features/maintenances/screens/maintenances_screen.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_data_table.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/theme.h"
#include "features/maintenances/blocs/maintenance_bloc.h"

namespace maintenances {

MaintenancesScreen::MaintenancesScreen(MaintenanceBloc &bloc, OpenEditor openEditor, bool admin, bool narrow,
                                       std::function<QDateTime()> clock, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_openEditor(std::move(openEditor))
    , m_clock(std::move(clock))
{
    setObjectName(QStringLiteral("maintenancesScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    DataTableOptions options;
    options.singular = QStringLiteral("Wartung");
    options.plural = QStringLiteral("Wartungen");
    options.article = QStringLiteral("einer");
    options.admin = admin;
    options.narrowLayout = narrow;
    m_table = new CustomDataTable(*this, options);
    m_table->setObjectName(QStringLiteral("maintenancesTable"));
    connect(m_table, &CustomDataTable::settingsRequested, this, &MaintenancesScreen::settingsRequested);
    layout->addWidget(m_table);
    connect(&m_bloc, &BlocBase::stateChanged, this, &MaintenancesScreen::onState);
    m_table->refresh();
}

void MaintenancesScreen::onState()
{
    m_table->refresh();
    const MaintenanceState &state = m_bloc.state();
    if (state.status == MaintenanceStatus::error) {
        generateCustomFlushBar(this,
                               state.message.value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    } else if (state.status == MaintenanceStatus::csvSuccess) {
        generateCustomFlushBar(this, QStringLiteral("Die CSV Datei wurde im Downloads Ordner gespeichert"),
                               QStringLiteral("Exportiert"))
            ->show();
    }
}

ListPageState MaintenancesScreen::listState() const
{
    const MaintenanceState &state = m_bloc.state();
    return {state.offset.value_or(0), int(state.totalDocumentCount.value_or(0)), state.query.value_or(QString()),
            state.status == MaintenanceStatus::loading};
}

int MaintenancesScreen::recordCount() const
{
    return m_bloc.state().data ? int(m_bloc.state().data->size()) : 0;
}

QStringList MaintenancesScreen::dataColumns() const
{
    return {QStringLiteral("Name"), QStringLiteral("Gerät"), QStringLiteral("Nächste Wartung"),
            QStringLiteral("Zyklus"), QString()};
}

QList<TableCell> MaintenancesScreen::cells(int record) const
{
    const Maintenance &maintenance = m_bloc.state().data->at(record);
    TableCell edit;
    QPointer<MaintenancesScreen> self(const_cast<MaintenancesScreen *>(this));
    edit.widget = [self, record](QWidget *parent) {
        auto *button = new QToolButton(parent);
        button->setObjectName(QStringLiteral("editButton"));
        button->setIcon(kitIcon(IconKind::edit, themeColors().onSurface));
        button->setAutoRaise(true);
        QObject::connect(button, &QToolButton::clicked, button, [self, record] {
            if (self)
                self->addElement(record);
        });
        return button;
    };
    return {{.text = maintenance.customer ? maintenance.customer->toString() : QString()},
            {.text = maintenance.device ? maintenance.device->toString() : QString()},
            {.text = maintenance.nextMaintenance().toLocalTime().toString(QStringLiteral("dd.MM.yyyy"))},
            {.text = QString::number(maintenance.repeatTime)},
            edit};
}

std::optional<QColor> MaintenancesScreen::dueColor(qint64 days)
{
    if (days < 7)
        return QColor::fromRgba(0xFFF44336);
    if (days < 14)
        return QColor::fromRgba(0xFFFFC107);
    return std::nullopt;
}

std::optional<QColor> MaintenancesScreen::rowColor(int record) const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    return dueColor(MaintenanceBloc::daysUntilDue(m_bloc.state().data->at(record), now));
}

void MaintenancesScreen::changePage(int offset, const QString &query)
{
    m_bloc.add(LoadMaintenance{offset, query});
}

void MaintenancesScreen::queryData(const QString &text, bool)
{
    m_bloc.add(LoadMaintenance{std::nullopt, text});
}

void MaintenancesScreen::csvExport()
{
    m_bloc.add(ExportCsvMaintenance{});
}

void MaintenancesScreen::addElement(std::optional<int> record)
{
    std::optional<Maintenance> maintenance;
    if (record && m_bloc.state().data && *record < m_bloc.state().data->size())
        maintenance = m_bloc.state().data->at(*record);
    openEditor(maintenance);
}

QCoro::Task<void> MaintenancesScreen::openEditor(std::optional<Maintenance> maintenance)
{
    QPointer<MaintenancesScreen> self(this);
    co_await m_openEditor(this, std::move(maintenance));
    if (self)
        self->m_bloc.add(LoadMaintenance{});
}

} // namespace maintenances
