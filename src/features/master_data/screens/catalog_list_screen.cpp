#include "features/master_data/screens/catalog_list_screen.h"

#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/bloc/bloc_base.h"

namespace master_data {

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
        generateCustomFlushBar(
            this, m_adapter.message().value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")),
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
    return m_adapter.columns() << QString();
}

QList<TableCell> CatalogListScreen::cells(int record) const
{
    QList<TableCell> row = m_adapter.cells(record);
    QPointer<const CatalogListScreen> self(this);
    row << TableCell{.widget = [self, record](QWidget *parent) -> QWidget * {
        auto *button = new QToolButton(parent);
        button->setObjectName(QStringLiteral("editRecordButton"));
        button->setAutoRaise(true);
        button->setIcon(kitIcon(IconKind::edit, themeColors().primary));
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(20, 20));
        QObject::connect(button, &QToolButton::clicked, button, [self, record] {
            if (self)
                const_cast<CatalogListScreen *>(self.data())->addElement(record);
        });
        return button;
    }};
    return row;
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
