#include "features/maintenances/blocs/add_maintenance_bloc.h"

#include <stdexcept>

#include "core/bloc/paged_list.h"
#include "core/bloc/replace_if_given.h"
#include "core/bloc/state_with_status.h"
#include "core/utils/pdf_printer.h"
#include "customer_repository/customer_repository.h"
#include "device_repository/device_repository.h"
#include "features/maintenances/blocs/maintenance_reminder.h"
#include "job_repository/job_repository.h"
#include "maintenance_repository/maintenance_repository.h"

namespace maintenances {

AddMaintenanceState AddMaintenanceState::inital(const std::optional<Maintenance> &maintenance,
                                                const std::optional<QString> &id, const QDateTime &now)
{
    AddMaintenanceState state;
    state.maintenance = maintenance;
    state.maintenanceId = id;
    state.lastMaintenance = maintenance ? maintenance->lastMaintenance.toLocalTime() : now;
    // A year from now in calendar days, at the same clock time.
    state.nextMaintenance = maintenance ? maintenance->nextMaintenance().toLocalTime() : now.addDays(365);
    state.notifyCustomer = maintenance ? maintenance->automaticNotification : false;
    state.inputs.serialNumber->setText(maintenance ? maintenance->serialNumber : QString());
    state.inputs.cycle->setText(maintenance ? QString::number(maintenance->repeatTime) : QStringLiteral("365"));
    return state;
}

AddMaintenanceBloc::AddMaintenanceBloc(std::optional<Maintenance> maintenance, std::optional<QString> maintenanceId,
                                       Repositories repositories, std::function<QDateTime()> clock, Reminder reminder,
                                       QObject *parent)
    : EditorBloc(
          QStringLiteral("AddMaintenanceBloc"),
          AddMaintenanceState::inital(maintenance, maintenanceId, clock ? clock() : QDateTime::currentDateTime()),
          &AddMaintenanceState::maintenance,
          {.load = {.logSentence = QStringLiteral("Error loading maintenance info ")},
           .create = {.logSentence = QStringLiteral("Fehler beim Speichern der Wartung ")},
           .update = {.logSentence = QStringLiteral("Fehler beim Speichern der Wartung ")},
           .remove = {.logSentence = QStringLiteral("Fehler beim Löschen der Wartung ")},
           .missing = QStringLiteral("Es ist keine gespeicherte Wartung geladen")},
          {.create = callOf(repositories.maintenances, &MaintenanceRepository::createMaintenance),
           .update = callOf(repositories.maintenances, &MaintenanceRepository::updateMaintenance),
           .remove = callOf(repositories.maintenances, &MaintenanceRepository::deleteMaintenance)},
          parent)
    , m_repositories(std::move(repositories))
    , m_clock(std::move(clock))
    , m_reminder(reminder ? std::move(reminder) : Reminder(&sendMaintenanceReminder))
{
}

void AddMaintenanceBloc::onClose()
{
    // The inputs go with the holder; a screen still bound to them keeps its own copy of the text.
    const MaintenanceInputs &inputs = state().inputs;
    for (const auto &input : {inputs.customer, inputs.device, inputs.serialNumber, inputs.cycle})
        input->disconnect();
}

int AddMaintenanceBloc::cycleBetween(const QDateTime &last, const QDateTime &next)
{
    return int(last.toLocalTime().date().daysTo(next.toLocalTime().date()));
}

void AddMaintenanceBloc::add(const LoadMaintenanceInfo &event)
{
    run(onLoadInfo(event), QStringLiteral("LoadMaintenanceInfo"));
}

QCoro::Task<void> AddMaintenanceBloc::onLoadInfo(LoadMaintenanceInfo event)
{
    std::optional<Maintenance> maintenance = state().maintenance;
    if (!maintenance && state().maintenanceId) {
        maintenance = co_await loadRecord();
        if (!maintenance)
            co_return;
    } else {
        emitStatus(AddMaintenanceStatus::loading);
    }
    try {
        const MaintenanceInputs &inputs = state().inputs;
        if (!maintenance) {
            if (event.customer) {
                inputs.customer->setText(event.customer->toString());
                inputs.device->setText(event.device ? event.device->toString() : QString());
                inputs.serialNumber->setText(event.imei.value_or(QString()));
                AddMaintenanceState given = stateWithStatusAndOverride(state(), AddMaintenanceStatus::loaded);
                given.customer = event.customer;
                given.device = event.device;
                emitState(std::move(given));
            }
            emitState(stateWithStatusAndOverride(state(), AddMaintenanceStatus::loaded));
            co_return;
        }
        std::optional<Customer> customer;
        if (maintenance->customer && maintenance->customer->customerNumber)
            customer =
                co_await guard(m_repositories.customers->getCustomerByNumber(*maintenance->customer->customerNumber));
        std::optional<Device> device;
        if (maintenance->device && !maintenance->device->deviceId.isEmpty())
            device = co_await guard(m_repositories.devices->getDeviceById(maintenance->device->deviceId));
        inputs.customer->setText(customer ? customer->toString() : QString());
        inputs.device->setText(device ? device->toString() : QString());
        inputs.serialNumber->setText(maintenance->serialNumber);
        inputs.cycle->setText(QString::number(maintenance->repeatTime));
        AddMaintenanceState loaded = stateWithStatusAndOverride(state(), AddMaintenanceStatus::loaded);
        loaded.customer = std::move(customer);
        loaded.device = std::move(device);
        loaded.lastMaintenance = maintenance->lastMaintenance.toLocalTime();
        loaded.nextMaintenance = maintenance->nextMaintenance().toLocalTime();
        loaded.notifyCustomer = maintenance->automaticNotification;
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        fail(EditorStep::load, error);
    }
}

QCoro::Task<Maintenance> AddMaintenanceBloc::fetchRecord()
{
    return m_repositories.maintenances->getMaintenanceById(*state().maintenanceId);
}

AddMaintenanceState AddMaintenanceBloc::loadedState(const Maintenance &loaded) const
{
    // The contract alone: its customer and device are still to come.
    AddMaintenanceState found = stepState(AddMaintenanceStatus::loading);
    found.maintenance = loaded;
    return found;
}

AddMaintenanceState AddMaintenanceBloc::failedState(EditorStep step, const std::exception &error,
                                                    const QString &logged) const
{
    if (step == EditorStep::load)
        return failureState(QStringLiteral("Fehler beim Laden der Wartung ") + logged, true);
    return EditorBloc::failedState(step, error, logged);
}

void AddMaintenanceBloc::add(const maintenance_editor::ChangeData &event)
{
    std::optional<QDateTime> next = event.nextMaintenance;
    const MaintenanceInputs &inputs = state().inputs;
    if (event.lastMaintenance) {
        bool ok = false;
        const int cycle = inputs.cycle->text().trimmed().toInt(&ok);
        // Calendar days (DST-safe); an unreadable cycle puts the next date on the picked date.
        next = event.lastMaintenance->addDays(ok ? cycle : 0);
    }
    if (event.nextMaintenance)
        inputs.cycle->setText(QString::number(cycleBetween(state().lastMaintenance, *event.nextMaintenance)));
    if (event.cycle)
        next = state().lastMaintenance.addDays(*event.cycle);
    AddMaintenanceState changed = stateWithStatusAndOverride(state(), AddMaintenanceStatus::loaded);
    changed.customer = event.customer.applyTo(changed.customer);
    changed.device = event.device.applyTo(changed.device);
    replaceIfGiven(changed.lastMaintenance, event.lastMaintenance);
    replaceIfGiven(changed.nextMaintenance, next);
    replaceIfGiven(changed.notifyCustomer, event.notifyCustomer);
    emitState(std::move(changed));
}

void AddMaintenanceBloc::add(const ToggleMaintenanceJobHistory &)
{
    const bool show = !state().showHistory;
    AddMaintenanceState toggled = stateWithStatusAndOverride(state(), AddMaintenanceStatus::loaded);
    toggled.showHistory = show;
    emitState(std::move(toggled));
    if (show && !state().maintenanceJobHistory)
        add(LoadMaintenanceJobHistory{0});
}

void AddMaintenanceBloc::add(const LoadMaintenanceJobHistory &event)
{
    run(onLoadHistory(event.offset), QStringLiteral("LoadMaintenanceJobHistory"));
}

QCoro::Task<void> AddMaintenanceBloc::onLoadHistory(int requested)
{
    emitState(stateWithStatusAndOverride(state(), AddMaintenanceStatus::loading));
    try {
        if (!state().maintenance)
            throw std::runtime_error("Die Wartung ist noch nicht gespeichert");
        const int offset = clampListOffset(requested, state().documentCount);
        JobQueryOptions options;
        options.offset = offset;
        options.showArchived = std::nullopt;
        options.maintenanceId = state().maintenance->maintenanceId;
        const auto [count, jobs] = co_await guard(m_repositories.jobs->queryJobs(QString(), options));
        AddMaintenanceState loaded = stateWithStatusAndOverride(state(), AddMaintenanceStatus::loaded);
        loaded.documentCount = int(count);
        loaded.offset = offset;
        loaded.maintenanceJobHistory = jobs;
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden der Wartungshistorie "), error);
        emitFailure(QStringLiteral("Fehler beim Laden der Historie"), text);
    }
}

Maintenance AddMaintenanceBloc::recordToSave(bool create) const
{
    const AddMaintenanceState &current = state();
    if (!current.customer)
        throw std::runtime_error("Es muss ein Kunde ausgewählt werden");
    if (!current.device)
        throw std::runtime_error("Es muss ein Gerät ausgewählt werden");
    bool ok = false;
    const int cycle = current.inputs.cycle->text().trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error("Der Wartungszyklus ist keine ganze Zahl");
    // A cycle of zero or less days would make every day a due day (or one in the past).
    if (cycle < 1)
        throw std::runtime_error("Der Wartungszyklus muss mindestens 1 Tag betragen");
    Maintenance record;
    record.customer = current.customer;
    record.device = current.device;
    record.serialNumber = current.inputs.serialNumber->text();
    record.lastMaintenance = current.lastMaintenance;
    record.repeatTime = cycle;
    record.automaticNotification = current.notifyCustomer;
    if (create) {
        record.firstMaintenance = current.lastMaintenance;
    } else {
        if (!current.maintenance)
            throw std::runtime_error("Es ist keine gespeicherte Wartung geladen");
        record.firstMaintenance = current.maintenance->firstMaintenance;
        record.maintenanceId = current.maintenance->maintenanceId;
    }
    return record;
}

// The record is made from the form when the save starts (prepareRecord).
void AddMaintenanceBloc::add(const AddMaintenance &)
{
    save(Maintenance{}, true, QStringLiteral("AddMaintenance"));
}

void AddMaintenanceBloc::add(const EditMaintenance &)
{
    save(Maintenance{}, false, QStringLiteral("EditMaintenance"));
}

QCoro::Task<Maintenance> AddMaintenanceBloc::prepareRecord(Maintenance, bool creating)
{
    co_return recordToSave(creating);
}

void AddMaintenanceBloc::add(const DeleteMaintenance &)
{
    remove(state().maintenance.value_or(Maintenance{}), QStringLiteral("DeleteMaintenance"));
}

void AddMaintenanceBloc::recordDeleted()
{
    Q_EMIT deleted();
}

void AddMaintenanceBloc::add(const SendMaintenanceEmail &event)
{
    run(onSendEmail(event.shop), QStringLiteral("SendMaintenanceEmail"));
}

QCoro::Task<void> AddMaintenanceBloc::onSendEmail(Shop shop)
{
    emitState(stateWithStatusAndOverride(state(), AddMaintenanceStatus::loading));
    try {
        if (!state().maintenance || !state().customer)
            throw std::runtime_error("Wartung und Kunde müssen gespeichert sein");
        Maintenance maintenance = state().maintenance->copyWith(std::optional<std::optional<Device>>(state().device));
        co_await guard(m_reminder(std::move(maintenance), *state().customer, std::move(shop)));
        emitState(stateWithStatusAndOverride(state(), AddMaintenanceStatus::sendEmail));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Versenden der Wartungs E-Mail "), error);
        emitFailure(QStringLiteral("Fehler beim Versenden der E-Mail"), text);
    }
}

void AddMaintenanceBloc::emitFailure(const QString &what, const QString &text)
{
    emitState(stateWithStatusAndOverride(state(), AddMaintenanceStatus::error,
                                         what + QStringLiteral(" (") + text + u')', true));
}

void AddMaintenanceBloc::setLabelPrinting(LabelDrawer draw, std::shared_ptr<PdfPrinter> printer)
{
    m_drawLabel = std::move(draw);
    m_printer = std::move(printer);
}

void AddMaintenanceBloc::add(const GenerateMaintenanceLable &)
{
    run(onLabel(), QStringLiteral("GenerateMaintenanceLable"));
}

QCoro::Task<void> AddMaintenanceBloc::onLabel()
{
    emitState(stateWithStatusAndOverride(state(), AddMaintenanceStatus::loading));
    try {
        // The backend offers no label for contracts: the label is drawn here.
        const AddMaintenanceState &current = state();
        if (!current.maintenance)
            throw std::runtime_error("Die Wartung ist noch nicht gespeichert");
        if (!m_drawLabel || !m_printer)
            throw std::runtime_error("Es ist kein Drucker eingerichtet");
        Maintenance contract = *current.maintenance;
        contract.customer = current.customer;
        contract.device = current.device;
        contract.serialNumber = current.inputs.serialNumber->text();
        contract.lastMaintenance = current.lastMaintenance;
        contract.repeatTime = cycleBetween(current.lastMaintenance, current.nextMaintenance);
        const QByteArray label = m_drawLabel(contract);
        if (label.isEmpty())
            throw std::runtime_error("Das Etikett konnte nicht gezeichnet werden");
        emitState(stateWithStatusAndOverride(state(), AddMaintenanceStatus::loaded));
        // The print dialog is modal; the page must not sit under the busy overlay meanwhile.
        const std::shared_ptr<PdfPrinter> printer = m_printer;
        printer->printPdf(label, QStringLiteral("Wartung ") + contract.maintenanceId);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Erstellen eines Wartungsetikett "), error);
        emitFailure(QStringLiteral("Fehler beim Erstellen des Etiketts"), text);
    }
    co_return;
}

} // namespace maintenances
