#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "device_repository/models/device.h"
#include "error_repository/models/error.h"

class DeviceRepository;
class ErrorRepository;

namespace jobs {

enum class FindPriceStatus { selectingDevice, gotPrice, error };

struct FindPriceState {
    FindPriceStatus status = FindPriceStatus::selectingDevice;
    std::optional<Device> device; // loaded by its id, with its error prices
    std::optional<Error> error;
    std::optional<double> price; // euros
    std::optional<QString> message;

    bool operator==(const FindPriceState &) const = default;
};

struct SelectDevice {
    std::optional<Device> device{};
};
struct SelectError {
    std::optional<Error> error{};
};
struct SetPrice {};

// The price finder: a device, one of its repair errors, and the B2C price the catalogue holds for it.
class FindPriceBloc : public Bloc<FindPriceState> {
    Q_OBJECT

public:
    FindPriceBloc(std::shared_ptr<DeviceRepository> devices, std::shared_ptr<ErrorRepository> errors,
                  QObject *parent = nullptr);

    const std::shared_ptr<DeviceRepository> &devices() const { return m_devices; }
    const std::shared_ptr<ErrorRepository> &errors() const { return m_errors; }

    void add(const SelectDevice &event);
    void add(const SelectError &event);
    void add(const SetPrice &event);

    // The catalogue's B2C price of `error` on `device`: the first entry of that error, when enabled;
    // 0 for a disabled or missing entry and for an entry without a B2C price.
    static double priceOf(const Device &device, const Error &error);

private:
    QCoro::Task<void> onSelectDevice(Device device);

    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<ErrorRepository> m_errors;
    quint64 m_deviceRequest = 0;
};

} // namespace jobs
