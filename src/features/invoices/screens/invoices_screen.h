#pragma once

#include "components/record_list_screen.h"
#include "features/invoices/blocs/invoice_bloc.h"
#include "features/invoices/screens/invoice_services.h"

class StatisticsCard;

namespace invoices {

// The invoices page: all invoices, paged and searchable, with the shop's open figures, a range print
// and a dialog about a row's customer. Rows open the invoice editor.
class InvoicesScreen : public RecordListScreen<InvoiceBloc, LoadInvoice> {
    Q_OBJECT

public:
    InvoicesScreen(InvoiceBloc &bloc, InvoiceServices services, QWidget *parent = nullptr);

    using RecordListScreen::bloc;

    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    int columnWidth(int column) const override;
    int columnHidePriority(int column) const override;
    std::optional<QColor> rowColor(int record) const override;

    // The open amount a row shows (the shared rule of every screen).
    static double openAmountOf(const Invoice &invoice);
    // The turnover card's figure: the first entry of the current month, 0 without one.
    double turnoverThisMonth() const;

protected:
    void stateShown() override;

private:
    void addPrintButton();
    void addStatistics();
    void updateStatistics();
    QCoro::Task<void> openCustomerDialog(Customer customer);
    bool mobile() const;

    InvoiceServices m_services;
    StatisticsCard *m_openCountCard = nullptr;
    StatisticsCard *m_openSumCard = nullptr;
    StatisticsCard *m_turnoverCard = nullptr;
};

} // namespace invoices
