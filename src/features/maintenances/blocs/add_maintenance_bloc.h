#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>

#include "core/bloc/editor_bloc.h"
#include "features/maintenances/blocs/add_maintenance_events.h"
#include "features/maintenances/blocs/add_maintenance_state.h"

class CustomerRepository;
class DeviceRepository;
class JobRepository;
class MaintenanceRepository;
class PdfPrinter;

namespace maintenances {

// The maintenance editor's holder: loads a contract with its customer and device, keeps the last and
// next date and the cycle consistent while they are edited, saves, deletes, pages through the jobs
// done under the contract and sends the reminder by hand.
class AddMaintenanceBloc : public EditorBloc<AddMaintenanceState, Maintenance> {
    Q_OBJECT

public:
    using Reminder = std::function<QCoro::Task<void>(Maintenance, Customer, Shop)>;

    struct Repositories {
        std::shared_ptr<CustomerRepository> customers;
        std::shared_ptr<DeviceRepository> devices;
        std::shared_ptr<JobRepository> jobs;
        std::shared_ptr<MaintenanceRepository> maintenances;
    };

    AddMaintenanceBloc(std::optional<Maintenance> maintenance, std::optional<QString> maintenanceId,
                       Repositories repositories, std::function<QDateTime()> clock = {}, Reminder reminder = {},
                       QObject *parent = nullptr);

    const Repositories &repositories() const { return m_repositories; }

    // Draws a contract's label as a PDF (the contract as shown, with its current customer and device).
    using LabelDrawer = std::function<QByteArray(const Maintenance &)>;
    // What the label button uses; without both, the label ends in an error.
    void setLabelPrinting(LabelDrawer draw, std::shared_ptr<PdfPrinter> printer);

    void add(const LoadMaintenanceInfo &event);
    void add(const maintenance_editor::ChangeData &event);
    void add(const ToggleMaintenanceJobHistory &event);
    void add(const LoadMaintenanceJobHistory &event);
    void add(const SendMaintenanceEmail &event);
    void add(const GenerateMaintenanceLable &event);
    void add(const EditMaintenance &event);
    void add(const AddMaintenance &event);
    void add(const DeleteMaintenance &event);

    // The cycle between a last and a picked next maintenance: the calendar days between their dates,
    // whatever their clock times.
    static int cycleBetween(const QDateTime &last, const QDateTime &next);

Q_SIGNALS:
    // The backend confirmed the deletion; the page closes on it (a failure is an error state instead).
    void deleted();

private:
    QCoro::Task<void> onLoadInfo(LoadMaintenanceInfo event);
    QCoro::Task<void> onLoadHistory(int offset);
    QCoro::Task<Maintenance> fetchRecord() override;
    QCoro::Task<Maintenance> prepareRecord(Maintenance record, bool creating) override;
    AddMaintenanceState loadedState(const Maintenance &loaded) const override;
    AddMaintenanceState failedState(EditorStep step, const std::exception &error, const QString &logged) const override;
    void recordDeleted() override;
    QCoro::Task<void> onSendEmail(Shop shop);
    QCoro::Task<void> onLabel();
    Maintenance recordToSave(bool create) const;
    // A failed step whose message is `what` followed by the failure's text in brackets.
    void emitFailure(const QString &what, const QString &text);
    void onClose() override;

    Repositories m_repositories;
    std::function<QDateTime()> m_clock;
    Reminder m_reminder;
    LabelDrawer m_drawLabel;
    std::shared_ptr<PdfPrinter> m_printer;
};

} // namespace maintenances
