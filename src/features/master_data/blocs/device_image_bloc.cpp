/*
 * Loads the manufacturers and lets their image addresses be edited through one text controller
 * each, then stores the addresses that changed. The state's manufacturer lists and its controllers
 * are matched by position, so they have to be replaced together. Loading reuses the controllers of
 * manufacturers already shown, which keeps typed text. Saving updates the manufacturers one after
 * another and finishes by starting a new load.
 */
#include "features/master_data/blocs/device_image_bloc.h"

#include <QHash>

#include "core/bloc/state_with_status.h"
#include "core/bloc/text_controller.h"
#include "device_repository/device_repository.h"

namespace master_data {

namespace {

// The prefix keeps a name from being mistaken for an id: an unsaved manufacturer named 42 gets
// "name:42", a stored one with id 42 gets "42".
QString deviceImageKey(const Manufacturer &manufacturer)
{
    // Not yet stored manufacturers have no id; their name tells them apart.
    return manufacturer.manufacturerId.isEmpty() ? QStringLiteral("name:") + manufacturer.name
                                                 : manufacturer.manufacturerId;
}

} // namespace

DeviceImageBloc::DeviceImageBloc(std::shared_ptr<DeviceRepository> repository, QObject *parent)
    : Bloc<DeviceImageState>(QStringLiteral("DeviceImageBloc"), DeviceImageState{}, parent)
    , m_repository(std::move(repository))
{
}

void DeviceImageBloc::add(const LoadManufacturers &)
{
    run(onLoad(), QStringLiteral("LoadManufacturers"));
}

void DeviceImageBloc::add(const EditManufacturers &)
{
    // The save sets the loading status as its first step, so a second click during a running save
    // or load is dropped, not queued.
    if (state().status != DeviceImageStatus::loading)
        run(onSave(), QStringLiteral("EditManufacturers"));
}

QCoro::Task<void> DeviceImageBloc::onLoad()
{
    emitState(stateWithStatus(state(), DeviceImageStatus::loading));
    try {
        const QString search;
        const auto [total, manufacturers] = co_await guard(m_repository->queryManufacturers(search, std::nullopt));
        Q_UNUSED(total);
        // Read after the wait, so the controllers matched are those on screen now and not those
        // from when the load began.
        const DeviceImageState current = state();
        QHash<QString, TextController *> held;
        // Stops at the shorter list, so a manufacturer without a controller cannot cause a read
        // past the end.
        for (qsizetype i = 0; i < current.changedManufactures.size() && i < current.controllers.size(); ++i)
            held.insert(deviceImageKey(current.changedManufactures[i]), current.controllers[i]);
        QList<TextController *> controllers;
        controllers.reserve(manufacturers.size());
        for (const Manufacturer &manufacturer : manufacturers) {
            // Taking the controller out of the hash leaves behind just those whose manufacturer is
            // gone. An unknown key yields null, and a new controller is made; a reused one keeps
            // its current text in place of the loaded address.
            TextController *controller = held.take(deviceImageKey(manufacturer));
            if (!controller)
                controller = new TextController(manufacturer.imageUrl.value_or(QString()), this);
            controllers << controller;
        }
        // Deletion is deferred to the event loop, so the new state below is out before the old
        // controllers disappear.
        for (TextController *gone : std::as_const(held))
            gone->deleteLater();
        DeviceImageState loaded = state();
        loaded.status = DeviceImageStatus::loaded;
        loaded.manufacturers = manufacturers;
        loaded.changedManufactures = manufacturers;
        loaded.controllers = controllers;
        emitState(loaded);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden von Herstellern "), error);
        emitState(stateWithStatus(state(), DeviceImageStatus::error,
                                  QStringLiteral("Fehler beim Laden der Hersteller ") + text));
    }
}

QCoro::Task<void> DeviceImageBloc::onSave()
{
    emitState(stateWithStatus(state(), DeviceImageStatus::loading));
    const DeviceImageState current = state();
    QList<Manufacturer> changed;
    for (qsizetype i = 0; i < current.changedManufactures.size(); ++i) {
        Manufacturer next = current.changedManufactures[i];
        const QString url = i < current.controllers.size() ? current.controllers[i]->text() : QString();
        // An emptied field is stored as no address, not as an empty one.
        next.imageUrl = url.isEmpty() ? std::nullopt : std::optional<QString>(url);
        changed << next;
    }
    int failures = 0;
    QList<Manufacturer> stored = current.manufacturers;
    for (qsizetype i = 0; i < changed.size(); ++i) {
        const std::optional<Manufacturer> before =
            i < current.manufacturers.size() ? std::optional<Manufacturer>(current.manufacturers[i]) : std::nullopt;
        const QString oldUrl = before ? before->imageUrl.value_or(QString()) : QString();
        // No address and an empty address count as equal, so a field left blank causes no request.
        // An entry without a counterpart in the loaded list is skipped.
        if (changed[i].imageUrl.value_or(QString()) == oldUrl || !before)
            continue;
        try {
            const Manufacturer loaded = *before;
            const Manufacturer edited = changed[i];
            co_await guard(m_repository->updateManufacturer(loaded, edited));
            // The index is valid because before is set only for positions inside the loaded list,
            // of which stored is a copy.
            stored[i] = edited;
        } catch (const std::exception &error) {
            logError(QStringLiteral("Fehler beim Bearbeiten eines Herstellers "), error);
            // One failure does not stop the loop: if the second of three changed addresses fails,
            // the first and third are still stored and the final status is error.
            ++failures;
        }
    }
    DeviceImageState done = state();
    if (failures > 0) {
        done.status = DeviceImageStatus::error;
        done.message = QStringLiteral("Mindestens ein Bild konnte nicht gespeichert werden");
    } else {
        done.status = DeviceImageStatus::saved;
        done.manufacturers = stored;
    }
    emitState(done);
    // Runs after the result was emitted, so listeners see saved or error first and loading right
    // after it.
    add(LoadManufacturers{});
}

} // namespace master_data
