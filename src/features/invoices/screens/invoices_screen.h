#pragma once

#include <QWidget>

#include "components/list_page.h"
#include "features/invoices/screens/invoice_services.h"

class CustomDataTable;
class StatisticsCard;

namespace invoices {

class InvoiceBloc;

// The invoices page: all invoices, paged and searchable, with the shop's open figures, a range print
// and a dialog about a row's customer. Rows open the invoice editor.
class InvoicesScreen : public QWidget, public ListPage {
    Q_OBJECT

public:
    InvoicesScreen(InvoiceBloc &bloc, InvoiceServices services, QWidget *parent = nullptr);

    InvoiceBloc &bloc() const { return m_bloc; }

    ListPageState listState() const override;
    int recordCount() const override;
    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    int columnWidth(int column) const override;
    std::optional<QColor> rowColor(int record) const override;
    void changePage(int offset, const QString &query) override;
    void addElement(std::optional<int> record) override;
    bool hasQuery() const override { return true; }
    void queryData(const QString &text, bool reset) override;

    // The open amount a row shows (the shared rule of every screen).
    static double openAmountOf(const Invoice &invoice);
    // The turnover card's figure: the first entry of the current month, 0 without one.
    double turnoverThisMonth() const;

private:
    void onState();
    void updateStatistics();
    QCoro::Task<void> openEditor(std::optional<Invoice> invoice);
    QCoro::Task<void> openCustomerDialog(Customer customer);
    bool mobile() const;

    InvoiceBloc &m_bloc;
    InvoiceServices m_services;
    CustomDataTable *m_table = nullptr;
    StatisticsCard *m_openCountCard = nullptr;
    StatisticsCard *m_openSumCard = nullptr;
    StatisticsCard *m_turnoverCard = nullptr;
};

} // namespace invoices
