#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "components/list_page.h"
#include "maintenance_repository/models/maintenance.h"

class CustomDataTable;

namespace maintenances {

class MaintenanceBloc;

// The maintenance list: one page of 25 contracts, coloured by how soon each is due, with search,
// paging, live reload, the CSV export and the editor for a new or a chosen contract.
class MaintenancesScreen : public QWidget, public ListPage {
    Q_OBJECT

public:
    // Opens the editor (none: a new contract) and completes when it was left.
    using OpenEditor = std::function<QCoro::Task<void>(QWidget *from, std::optional<Maintenance>)>;

    MaintenancesScreen(MaintenanceBloc &bloc, OpenEditor openEditor, bool admin, bool narrow,
                       std::function<QDateTime()> clock = {}, QWidget *parent = nullptr);

    CustomDataTable *table() const { return m_table; }

    ListPageState listState() const override;
    int recordCount() const override;
    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    std::optional<QColor> rowColor(int record) const override;
    void changePage(int offset, const QString &query) override;
    void addElement(std::optional<int> record) override;
    bool hasQuery() const override { return true; }
    void queryData(const QString &text, bool reset) override;
    bool hasCsvExport() const override { return true; }
    void csvExport() override;

    // The row colour of a contract due in `days` whole days: red below 7, amber below 14, else none.
    static std::optional<QColor> dueColor(qint64 days);

Q_SIGNALS:
    void settingsRequested();

private:
    QCoro::Task<void> openEditor(std::optional<Maintenance> maintenance);
    void onState();

    MaintenanceBloc &m_bloc;
    OpenEditor m_openEditor;
    std::function<QDateTime()> m_clock;
    CustomDataTable *m_table = nullptr;
};

} // namespace maintenances
