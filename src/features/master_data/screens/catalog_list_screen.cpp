#include "features/master_data/screens/catalog_list_screen.h"

#include <QPointer>

#include "core/bloc/bloc_base.h"

namespace master_data {

namespace {

DataTableOptions catalogTableOptions(DataTableOptions options)
{
    options.backButton = true;
    return options;
}

} // namespace

CatalogListScreen::CatalogListScreen(CatalogListAdapter adapter, DataTableOptions options, QWidget *parent)
    : RecordListFrame(*adapter.bloc, catalogTableOptions(std::move(options)), QString(), QString(), parent)
    , m_adapter(std::move(adapter))
{
    buildTable();
}

RecordListFrame::Outcome CatalogListScreen::outcome() const
{
    switch (m_adapter.status()) {
    case CatalogListStatus::error:
        return Outcome::failed;
    case CatalogListStatus::csvSuccess:
        return Outcome::csvWritten;
    default:
        return Outcome::none;
    }
}

std::optional<QString> CatalogListScreen::failureMessage() const
{
    return m_adapter.message();
}

ListPageState CatalogListScreen::listState() const
{
    return m_adapter.listState();
}

int CatalogListScreen::recordCount() const
{
    return m_adapter.recordCount();
}

QStringList CatalogListScreen::dataColumns() const
{
    return m_adapter.columns() << QString();
}

QList<TableCell> CatalogListScreen::cells(int record) const
{
    return m_adapter.cells(record) << editCell(
               record, {.objectName = QStringLiteral("editRecordButton"), .primaryColour = true, .size = 32});
}

int CatalogListScreen::columnWidth(int column) const
{
    const int columns = int(m_adapter.columns().size());
    if (column == columns)
        return 50;
    return m_adapter.columnWidth ? m_adapter.columnWidth(column) : 0;
}

void CatalogListScreen::changePage(int offset, const QString &query)
{
    m_adapter.changePage(offset, query);
}

void CatalogListScreen::queryData(const QString &text, bool)
{
    m_adapter.queryData(text);
}

void CatalogListScreen::addElement(std::optional<int> record)
{
    openEditor(record);
}

QCoro::Task<void> CatalogListScreen::openEditor(std::optional<int> record)
{
    QPointer<CatalogListScreen> self(this);
    co_await m_adapter.openEditor(this, record);
    if (self && !self->m_adapter.bloc->isClosed())
        self->m_adapter.reloadFirstPage();
}

void CatalogListScreen::csvExport()
{
    m_adapter.csvExport();
}

void CatalogListScreen::csvImport()
{
    m_adapter.csvImport(this);
}

} // namespace master_data
