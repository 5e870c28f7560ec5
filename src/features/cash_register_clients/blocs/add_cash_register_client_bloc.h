#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>

#include "cash_register_repository/models/cash_register_client.h"
#include "cash_register_repository/models/tss.h"
#include "core/bloc/editor_bloc.h"
#include "core/bloc/empty_event.h"

class CashRegisterRepository;

namespace cash_register_clients {

enum class AddCashRegisterClientStatus { initial, loading, saved, error };

struct AddCashRegisterClientState;

// Arguments of AddCashRegisterClientState::copyWith. The first group replaces a value only when one is
// given and cannot clear it. The second group is not given when empty, and clears its field when given
// as none; an empty terminal address counts as not given.
struct AddCashRegisterClientChanges {
    std::optional<CashRegisterClient> cashRegisterClient = std::nullopt;
    std::optional<QString> printerAddress = std::nullopt;
    std::optional<int> printerPort = std::nullopt;
    std::optional<AddCashRegisterClientStatus> status = std::nullopt;
    std::optional<QString> message = std::nullopt;

    std::optional<std::optional<Tss>> tss = std::nullopt;
    std::optional<std::optional<QString>> zvtAddress = std::nullopt;
    std::optional<std::optional<int>> zvtPort = std::nullopt;
};

// The till editor: the till (none while a new one is created), the chosen TSS, printer and terminal.
struct AddCashRegisterClientState {
    std::optional<CashRegisterClient> cashRegisterClient;
    std::optional<Tss> tss;
    std::optional<QString> printerAddress;
    std::optional<int> printerPort;
    std::optional<QString> zvtAddress;
    std::optional<int> zvtPort;
    AddCashRegisterClientStatus status = AddCashRegisterClientStatus::initial;
    std::optional<QString> message{};

    bool operator==(const AddCashRegisterClientState &) const = default;

    static AddCashRegisterClientState inital(const std::optional<CashRegisterClient> &till);
    AddCashRegisterClientState copyWith(const AddCashRegisterClientChanges &changes) const;
};

// The job and maintenance editors have events of the same name, and all of them live in one program:
// without a namespace of its own the linker would let one editor run another's code for this type.
namespace till_admin {

// The editor's choices; the not-given rules of AddCashRegisterClientChanges' second group apply to all
// but the printer, which is only ever set.
struct ChangeData {
    std::optional<std::optional<Tss>> tss;
    std::optional<QString> printerAddress;
    std::optional<int> printerPort;
    std::optional<std::optional<QString>> zvtAddress;
    std::optional<std::optional<int>> zvtPort;
    bool operator==(const ChangeData &) const = default;
};

} // namespace till_admin

struct AddCashRegisterClient {
    QString name;
    bool operator==(const AddCashRegisterClient &) const = default;
};
struct EditCashRegisterClient {
    CashRegisterClient cashRegisterClient;
    bool operator==(const EditCashRegisterClient &) const = default;
};
struct DeactivateCashRegisterClient : EmptyEvent<DeactivateCashRegisterClient> {};

// Creates a till on this workstation, stores its changes or deactivates it for good. A save, create or
// deactivation that arrives while another runs is ignored.
class AddCashRegisterClientBloc : public EditorBloc<AddCashRegisterClientState, CashRegisterClient> {
    Q_OBJECT

public:
    AddCashRegisterClientBloc(std::optional<CashRegisterClient> till,
                              std::shared_ptr<CashRegisterRepository> repository, std::function<QDateTime()> clock = {},
                              QObject *parent = nullptr);
    ~AddCashRegisterClientBloc() override;

    std::shared_ptr<CashRegisterRepository> repository() const { return m_repository; }

    void add(const till_admin::ChangeData &event);
    void add(const AddCashRegisterClient &event);
    void add(const EditCashRegisterClient &event);
    void add(const DeactivateCashRegisterClient &event);

private:
    // A till the editor holds and that was not deactivated.
    bool holdsActiveTill() const;
    QCoro::Task<CashRegisterClient> prepareRecord(CashRegisterClient till, bool creating) override;
    QCoro::Task<void> onDeactivate(SingleRun::Run running);

    std::shared_ptr<CashRegisterRepository> m_repository;
    std::function<QDateTime()> m_clock;
};

} // namespace cash_register_clients
