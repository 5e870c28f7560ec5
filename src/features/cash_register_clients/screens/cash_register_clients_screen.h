#pragma once

#include <memory>

#include "components/record_list_screen.h"
#include "features/cash_register_clients/blocs/cash_register_client_bloc.h"
#include "features/cash_register_clients/screens/till_screen_services.h"

class ExpressApiRepository;

namespace cash_register_clients {

// The settings page of the shop's tills: paged and searchable, an edit button per till, and the
// create button that registers this workstation as a new till.
class CashRegisterClientsScreen : public RecordListScreen<CashRegisterClientBloc, LoadCashRegisterClient> {
    Q_OBJECT

public:
    CashRegisterClientsScreen(CashRegisterClientBloc &bloc, TillScreenServices services, QWidget *parent = nullptr);

    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    int columnWidth(int column) const override;

    // The moment as the record holds it: "2025-03-05 09:30:00.000", with "Z" for an instant in UTC.
    static QString revokedText(const QDateTime &revokedAt);
};

// The home page of the tills: a fresh list holder on `api`, loaded and following the till topic, closed
// with the page.
QWidget *buildCashRegisterClientsPage(std::shared_ptr<ExpressApiRepository> api, TillScreenServices services);

} // namespace cash_register_clients
