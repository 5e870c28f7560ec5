#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "components/list_page.h"
#include "features/cash_register_clients/screens/till_screen_services.h"

class CashRegisterClient;
class CustomDataTable;
class ExpressApiRepository;

namespace cash_register_clients {

class CashRegisterClientBloc;

// The settings page of the shop's tills: paged and searchable, an edit button per till, and the
// create button that registers this workstation as a new till.
class CashRegisterClientsScreen : public QWidget, public ListPage {
    Q_OBJECT

public:
    CashRegisterClientsScreen(CashRegisterClientBloc &bloc, TillScreenServices services, QWidget *parent = nullptr);

    ListPageState listState() const override;
    int recordCount() const override;
    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    int columnWidth(int column) const override;
    void changePage(int offset, const QString &query) override;
    void addElement(std::optional<int> record) override;
    bool hasQuery() const override { return true; }
    void queryData(const QString &text, bool reset) override;

    // The moment as the record holds it: "2025-03-05 09:30:00.000", with "Z" for an instant in UTC.
    static QString revokedText(const QDateTime &revokedAt);

private:
    void onState();
    QCoro::Task<void> openEditor(std::optional<CashRegisterClient> till);

    CashRegisterClientBloc &m_bloc;
    TillScreenServices m_services;
    CustomDataTable *m_table = nullptr;
};

// The home page of the tills: a fresh list holder on `api`, loaded and following the till topic, closed
// with the page.
QWidget *buildCashRegisterClientsPage(std::shared_ptr<ExpressApiRepository> api, TillScreenServices services);

} // namespace cash_register_clients
