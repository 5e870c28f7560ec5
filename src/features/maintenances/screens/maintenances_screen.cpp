#include "features/maintenances/screens/maintenances_screen.h"

#include "core/utils/german_date.h"

namespace maintenances {

MaintenancesScreen::MaintenancesScreen(MaintenanceBloc &bloc, OpenEditor openEditor, bool admin, bool narrow,
                                       std::function<QDateTime()> clock, QWidget *parent)
    : RecordListScreen(bloc, std::move(openEditor),
                       {.noun = {.gender = GermanNoun::Gender::feminine,
                                 .singular = QStringLiteral("Wartung"),
                                 .plural = QStringLiteral("Wartungen")},
                        .admin = admin,
                        .narrowLayout = narrow},
                       QStringLiteral("maintenancesScreen"), QStringLiteral("maintenancesTable"), parent)
    , m_clock(std::move(clock))
{
    buildTable();
}

QStringList MaintenancesScreen::dataColumns() const
{
    return {QStringLiteral("Name"), QStringLiteral("Gerät"), QStringLiteral("Nächste Wartung"),
            QStringLiteral("Zyklus"), QString()};
}

QList<TableCell> MaintenancesScreen::cells(int record) const
{
    const Maintenance &maintenance = records().at(record);
    return {{.text = maintenance.customer ? maintenance.customer->toString() : QString()},
            {.text = maintenance.device ? maintenance.device->toString() : QString()},
            {.text = germanLocalDate(maintenance.nextMaintenance())},
            {.text = QString::number(maintenance.repeatTime)},
            editCell(record)};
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
    return dueColor(MaintenanceBloc::daysUntilDue(records().at(record), now));
}

} // namespace maintenances
