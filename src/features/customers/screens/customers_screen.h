#pragma once

#include <QWidget>

#include "components/list_page.h"
#include "features/customers/screens/customer_services.h"

class ContainerIconButton;
class CustomDataTable;
class Customer;

namespace customers {

class CustomerBloc;

// The customers page: customers or suppliers, paged and searchable, with the business and supplier
// filters. E-mail and phone cells open a link on the narrow layout and copy the value otherwise.
class CustomersScreen : public QWidget, public ListPage {
    Q_OBJECT

public:
    CustomersScreen(CustomerBloc &bloc, CustomerServices services, QWidget *parent = nullptr);

    ListPageState listState() const override;
    int recordCount() const override;
    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    int columnWidth(int column) const override;
    int columnHidePriority(int column) const override;
    void changePage(int offset, const QString &query) override;
    void addElement(std::optional<int> record) override;
    bool hasQuery() const override { return true; }
    void queryData(const QString &text, bool reset) override;
    bool hasCsvExport() const override { return true; }
    void csvExport() override;
    bool hasCsvImport() const override { return true; }
    void csvImport() override;

    // "mailto:" or "tel:" with the value encoded as one path, so that nothing in it adds recipients or
    // parameters.
    static QUrl contactUrl(const QString &scheme, const QString &value);

private:
    void onState();
    void updateFilterButtons();
    void tapContact(const QString &scheme, const QString &value);
    QCoro::Task<void> openEditor(std::optional<Customer> customer);
    QCoro::Task<void> openJob(Customer customer);

    CustomerBloc &m_bloc;
    CustomerServices m_services;
    CustomDataTable *m_table = nullptr;
    ContainerIconButton *m_b2bFilter = nullptr;
    ContainerIconButton *m_supplierFilter = nullptr;
};

} // namespace customers
