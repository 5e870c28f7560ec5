#pragma once

#include "components/record_list_screen.h"
#include "features/customers/blocs/customer_bloc.h"
#include "features/customers/screens/customer_services.h"

class ContainerIconButton;

namespace customers {

// The customers page: customers or suppliers, paged and searchable, with the business and supplier
// filters. E-mail and phone cells open a link on the narrow layout and copy the value otherwise.
class CustomersScreen : public RecordListScreen<CustomerBloc, LoadCustomer, ExportCsvCustomer> {
    Q_OBJECT

public:
    CustomersScreen(CustomerBloc &bloc, CustomerServices services, QWidget *parent = nullptr);

    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    int columnWidth(int column) const override;
    int columnHidePriority(int column) const override;
    void queryData(const QString &text, bool reset) override;
    bool hasCsvImport() const override { return true; }
    void csvImport() override;

    // "mailto:" or "tel:" with the value encoded as one path, so that nothing in it adds recipients or
    // parameters.
    static QUrl contactUrl(const QString &scheme, const QString &value);

protected:
    void stateArrived() override;

private:
    void addFilters();
    void tapContact(const QString &scheme, const QString &value);
    QCoro::Task<void> openJob(Customer customer);

    CustomerServices m_services;
    ContainerIconButton *m_b2bFilter = nullptr;
    ContainerIconButton *m_supplierFilter = nullptr;
};

} // namespace customers
