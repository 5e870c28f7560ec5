#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "cash_register_repository/models/cash_register_client.h"
#include "core/bloc/empty_event.h"
#include "core/bloc/paged_list_bloc.h"

class CashRegisterRepository;

namespace cash_register_clients {

enum class CashRegisterClientStatus { loading, loaded, error };

// The page of the shop's tills.
struct CashRegisterClientState {
    CashRegisterClientStatus status = CashRegisterClientStatus::loading;
    std::optional<QList<CashRegisterClient>> data; // none while loading
    std::optional<qint64> totalDocumentCount = 0;
    int offset = 0;
    std::optional<QString> query;
    std::optional<QString> message;

    bool operator==(const CashRegisterClientState &) const = default;
};

struct LoadCashRegisterClient {
    std::optional<int> offset;
    std::optional<QString> query; // none: the last query
    bool operator==(const LoadCashRegisterClient &) const = default;
};
struct CashRegisterClientSubscribe : EmptyEvent<CashRegisterClientSubscribe> {};

// Lists the shop's tills page by page and reloads the shown page on every message of the till topic.
// Closing ends the topic subscription.
class CashRegisterClientBloc : public PagedListBloc<CashRegisterClientState> {
    Q_OBJECT

public:
    explicit CashRegisterClientBloc(std::shared_ptr<CashRegisterRepository> repository, QObject *parent = nullptr);
    ~CashRegisterClientBloc() override;

    std::shared_ptr<CashRegisterRepository> repository() const { return m_repository; }

    void add(const LoadCashRegisterClient &event);
    void add(const CashRegisterClientSubscribe &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onLoad(LoadCashRegisterClient event);

    std::shared_ptr<CashRegisterRepository> m_repository;
    QMetaObject::Connection m_listener;
};

} // namespace cash_register_clients
