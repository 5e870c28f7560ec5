#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "components/record_list_screen.h"
#include "features/master_data/blocs/catalog_list_bloc.h"

class BlocBase;

namespace master_data {

// What one master-data list page reads of its holder and does on the user's actions.
struct CatalogListAdapter {
    BlocBase *bloc = nullptr;
    std::function<ListPageState()> listState;
    std::function<int()> recordCount;
    std::function<CatalogListStatus()> status;
    std::function<std::optional<QString>()> message;
    // The headings without the trailing edit column, which the screen adds.
    std::function<QStringList()> columns;
    std::function<int(int column)> columnWidth; // 0: shares the rest
    std::function<QList<TableCell>(int record)> cells;
    std::function<void(int offset, const QString &query)> changePage;
    std::function<void(const QString &text)> queryData;
    // Opens the editor of a record (none: a new one) and completes when it was closed.
    std::function<QCoro::Task<void>(QWidget *from, std::optional<int> record)> openEditor;
    // Loads the first page again under the current search (after an editor closed).
    std::function<void()> reloadFirstPage;
    std::function<void()> csvExport;
    std::function<QCoro::Task<void>(QWidget *from)> csvImport;
};

// A master-data list page on the list-page frame, reloading its first page once an editor it opened
// was closed.
class CatalogListScreen : public RecordListFrame {
    Q_OBJECT

public:
    CatalogListScreen(CatalogListAdapter adapter, DataTableOptions options, QWidget *parent = nullptr);

    ListPageState listState() const override;
    int recordCount() const override;
    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    int columnWidth(int column) const override;
    void changePage(int offset, const QString &query) override;
    void addElement(std::optional<int> record) override;
    bool hasQuery() const override { return true; }
    void queryData(const QString &text, bool reset) override;
    bool hasCsvExport() const override { return true; }
    void csvExport() override;
    bool hasCsvImport() const override { return true; }
    void csvImport() override;

protected:
    Outcome outcome() const override;
    std::optional<QString> failureMessage() const override;

private:
    QCoro::Task<void> openEditor(std::optional<int> record);

    CatalogListAdapter m_adapter;
};

} // namespace master_data
