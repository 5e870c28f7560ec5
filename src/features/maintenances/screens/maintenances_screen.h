#pragma once

#include <functional>
#include <optional>

#include <QDateTime>

#include "components/record_list_screen.h"
#include "features/maintenances/blocs/maintenance_bloc.h"

namespace maintenances {

// The maintenance list: one page of 25 contracts, coloured by how soon each is due, with search,
// paging, live reload, the CSV export and the editor for a new or a chosen contract.
class MaintenancesScreen : public RecordListScreen<MaintenanceBloc, LoadMaintenance, ExportCsvMaintenance> {
    Q_OBJECT

public:
    MaintenancesScreen(MaintenanceBloc &bloc, OpenEditor openEditor, bool admin, bool narrow,
                       std::function<QDateTime()> clock = {}, QWidget *parent = nullptr);

    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    std::optional<QColor> rowColor(int record) const override;

    // The row colour of a contract due in `days` whole days: red below 7, amber below 14, else none.
    static std::optional<QColor> dueColor(qint64 days);

private:
    std::function<QDateTime()> m_clock;
};

} // namespace maintenances
