#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/empty_event.h"
#include "device_repository/models/manufacturer.h"

class DeviceRepository;
class TextController;

namespace master_data {

enum class DeviceImageStatus { loading, loaded, saved, error };

// The brand logo editor. `controllers` holds one logo address input per entry of
// `changedManufactures`, at the same position; the holder owns them (as its children).
struct DeviceImageState {
    QList<Manufacturer> manufacturers{};
    QList<Manufacturer> changedManufactures{};
    QList<TextController *> controllers{};
    DeviceImageStatus status = DeviceImageStatus::loaded;
    std::optional<QString> message{};

    bool operator==(const DeviceImageState &) const = default;
};

struct LoadManufacturers : EmptyEvent<LoadManufacturers> {};
struct EditManufacturers : EmptyEvent<EditManufacturers> {};

// Loads every manufacturer and saves the logo addresses that changed. The inputs are matched to the
// manufacturers by id on every load, so a reload in another order never moves a typed address to
// another brand; an input keeps what was typed into it while its manufacturer stays.
class DeviceImageBloc : public Bloc<DeviceImageState> {
    Q_OBJECT

public:
    explicit DeviceImageBloc(std::shared_ptr<DeviceRepository> repository, QObject *parent = nullptr);

    void add(const LoadManufacturers &event);
    void add(const EditManufacturers &event);

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onSave();

    std::shared_ptr<DeviceRepository> m_repository;
};

} // namespace master_data
