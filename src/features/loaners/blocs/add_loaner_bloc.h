#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/bloc/editor_bloc.h"
#include "device_repository/models/device.h"
#include "loaner_repository/models/loaner.h"

class DeviceRepository;
class LoanerRepository;

namespace loaners {

enum class AddLoanerStatus { initial, loading, loaded, saved, error };

struct AddLoanerState {
    AddLoanerStatus status = AddLoanerStatus::initial;
    std::optional<Loaner> loaner;
    std::optional<Device> device;
    QList<LoanerHistory> loanerHistory;
    bool messageOverride = false;
    std::optional<QString> message;

    bool operator==(const AddLoanerState &) const = default;
};

struct AddHistoryLoaner {
    LoanerHistory entry;
};
struct EditHistoryLoaner {
    LoanerHistory entry;
    int index = 0;
};
struct RemoveHistoryLoaner {
    int index = 0;
};
// Other editors have device events of their own names; the namespace keeps these apart.
namespace loaner_editor {
struct LoadDevices {};
struct ChangeDevice {
    std::optional<Device> device;
};
} // namespace loaner_editor
struct EditLoaner {
    Loaner loaner;
};
struct AddLoaner {
    Loaner loaner;
};
struct DeleteLoaner {
    Loaner loaner;
};

// The loaner editor's holder: the loaner's device and its history as edited on the page, saving and
// deleting.
class AddLoanerBloc : public EditorBloc<AddLoanerState, Loaner> {
    Q_OBJECT

public:
    AddLoanerBloc(std::optional<Loaner> loaner, std::shared_ptr<DeviceRepository> devices,
                  std::shared_ptr<LoanerRepository> loaners, QObject *parent = nullptr);

    std::shared_ptr<DeviceRepository> deviceRepository() const { return m_devices; }

    void add(const AddHistoryLoaner &event);
    void add(const EditHistoryLoaner &event);
    void add(const RemoveHistoryLoaner &event);
    void add(const loaner_editor::LoadDevices &event);
    void add(const loaner_editor::ChangeDevice &event);
    void add(const EditLoaner &event);
    void add(const AddLoaner &event);
    void add(const DeleteLoaner &event);

Q_SIGNALS:
    // The backend confirmed the deletion; the page closes on it (a failure is an error state instead).
    void deleted();

private:
    QCoro::Task<void> onLoadDevices();
    AddLoanerState savedState(const Loaner &sent, const Loaner &stored, bool created) const override;
    void recordDeleted() override;
    void emitHistory(QList<LoanerHistory> history);

    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<LoanerRepository> m_loaners;
};

} // namespace loaners
