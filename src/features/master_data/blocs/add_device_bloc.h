#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/bloc/empty_event.h"
#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "error_repository/models/error_price.h"
#include "features/master_data/blocs/master_data_editor_bloc.h"

class DeviceRepository;
class ErrorRepository;

namespace master_data {

enum class AddDeviceStatus { initial, loading, loaded, saved, deleted, error };

struct AddDeviceState {
    AddDeviceStatus status = AddDeviceStatus::initial;
    std::optional<Device> device{};       // none while a new device is being created
    std::optional<QList<Error>> errors{}; // the whole catalogue; none until it loaded
    bool editing = false;                 // the price cards show inputs instead of price boxes
    // One entry per catalogue error, in the catalogue's order; an entry's own error is its key.
    QList<ErrorPrice> errorPrices{};
    std::optional<QString> message{};

    bool operator==(const AddDeviceState &) const = default;
};

struct LoadDevice : EmptyEvent<LoadDevice> {};
struct LoadErrors : EmptyEvent<LoadErrors> {};
struct EditMode : EmptyEvent<EditMode> {};
struct DeactivateAllOptions : EmptyEvent<DeactivateAllOptions> {};
struct SyncPrices : EmptyEvent<SyncPrices> {};
struct ChangeErrorPrice {
    Error error;
    ErrorPrice errorPrice;
    bool operator==(const ChangeErrorPrice &) const = default;
};
struct UpdateErrorPrice {
    ErrorPrice errorPrice;
    bool operator==(const UpdateErrorPrice &) const = default;
};
using AddDevice = AddRecord<Device>;
using EditDevice = EditRecord<Device>;
using DeleteDevice = DeleteRecord<Device>;

// The device editor's holder: the device, the whole error catalogue and one price entry per catalogue
// error. Entries are matched to errors by the error's index, so renaming an error keeps its prices.
class AddDeviceBloc : public MasterDataEditorBloc<AddDeviceState, Device> {
    Q_OBJECT

public:
    AddDeviceBloc(std::optional<Device> device, std::shared_ptr<DeviceRepository> devices,
                  std::shared_ptr<ErrorRepository> errors, QObject *parent = nullptr);

    const std::shared_ptr<DeviceRepository> &deviceRepository() const { return m_devices; }

    using MasterDataEditorBloc::add;
    void add(const LoadDevice &event);
    void add(const LoadErrors &event);
    void add(const EditMode &event);
    void add(const DeactivateAllOptions &event);
    void add(const SyncPrices &event);
    void add(const ChangeErrorPrice &event);
    void add(const UpdateErrorPrice &event);

    // The text shown when a save is refused because the error catalogue is missing.
    static QString catalogueMissingText();

private:
    QCoro::Task<void> onLoadDevice();
    QCoro::Task<void> onLoadErrors();
    QCoro::Task<Device> fetchRecord() override;
    std::optional<AddDeviceState> refusedSave() const override;
    QCoro::Task<Device> updateRecord(Device loaded, Device edited) override;
    void recordCreated(const Device &device) override;
    void emitPrices(QList<ErrorPrice> prices);

    std::optional<Device> m_handedIn;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<ErrorRepository> m_errors;
};

} // namespace master_data
