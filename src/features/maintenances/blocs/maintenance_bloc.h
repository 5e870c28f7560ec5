#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariantList>

#include "core/bloc/paged_list_bloc.h"
#include "maintenance_repository/models/maintenance.h"

class MaintenanceRepository;

namespace maintenances {

enum class MaintenanceStatus { loading, loaded, csvSuccess, error };

using MaintenanceState = SearchedListState<Maintenance, MaintenanceStatus>;

struct LoadMaintenance {
    std::optional<int> offset;
    std::optional<QString> query;
};
struct MaintenanceSubscribe {};
struct ExportCsvMaintenance {};

// The maintenance list's holder: one page of 25 contracts with search, live reload and the CSV of all
// contracts.
class MaintenanceBloc : public PagedListBloc<MaintenanceState> {
    Q_OBJECT

public:
    // Writes the rows of the export and returns the file's path (the program: Downloads).
    using CsvWriter = std::function<QCoro::Task<QString>(QList<QVariantList>)>;

    explicit MaintenanceBloc(std::shared_ptr<MaintenanceRepository> repository, CsvWriter writer = {},
                             QObject *parent = nullptr);

    void add(const MaintenanceSubscribe &event);
    void add(const LoadMaintenance &event);
    void add(const ExportCsvMaintenance &event);

    // The export's rows: the list's columns in order, then the contract's other plain fields.
    static QList<QVariantList> csvRows(const QList<Maintenance> &maintenances);
    // Whole days from `now` until the next maintenance, truncated toward zero (overdue: 0 or less).
    static qint64 daysUntilDue(const Maintenance &maintenance, const QDateTime &now);

private:
    QCoro::Task<void> onLoad(LoadMaintenance event);
    QCoro::Task<void> onExport();
    void onClose() override;

    std::shared_ptr<MaintenanceRepository> m_repository;
    CsvWriter m_writer;
};

} // namespace maintenances
