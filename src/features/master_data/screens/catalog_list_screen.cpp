#include "features/master_data/screens/catalog_list_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "components/flush_bar.h"
#include "core/bloc/bloc_base.h"

CatalogListScreen::CatalogListScreen(CatalogListAdapter adapter, DataTableOptions options, QWidget *parent)
    : QWidget(parent)
    , m_adapter(std::move(adapter))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    options.backButton = true;
    m_table = new CustomDataTable(*this, std::move(options), this);
    layout->addWidget(m_table);
    connect(m_table, &CustomDataTable::settingsRequested, this, &CatalogListScreen::settingsRequested);
    connect(m_adapter.bloc, &BlocBase::stateChanged, this, &CatalogListScreen::onState);
}

void CatalogListScreen::onState()
{
    m_table->refresh();
    switch (m_adapter.status()) {
    case CatalogListStatus::error:
        generateCustomFlushBar(this, m_adapter.message().value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
        break;
    case CatalogListStatus::csvSuccess:
        generateCustomFlushBar(this, QStringLiteral("Die CSV Datei wurde im Downloads Ordner gespeichert"),
                               QStringLiteral("Exportiert"))
            ->show();
        break;
    default:
        break;
    }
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
    return m_adapter.columns;
}

QList<TableCell> CatalogListScreen::cells(int record) const
{
    return m_adapter.cells(record);
}

int CatalogListScreen::columnWidth(int column) const
{
    return column < m_adapter.columnWidths.size() ? m_adapter.columnWidths[column] : 0;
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
