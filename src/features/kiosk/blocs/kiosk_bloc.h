#pragma once

#include <exception>
#include <memory>
#include <optional>

#include "core/bloc/bloc_base.h"
#include "features/kiosk/blocs/kiosk_event.h"
#include "features/kiosk/blocs/kiosk_state.h"

class CustomerRepository;
class DeviceRepository;
class ErrorRepository;
class JobRepository;
class SignatureRepository;

namespace kiosk {

struct KioskRepositories {
    std::shared_ptr<CustomerRepository> customers;
    std::shared_ptr<DeviceRepository> devices;
    std::shared_ptr<ErrorRepository> errors;
    std::shared_ptr<JobRepository> jobs;
    // Stores the customer's signature with the job; none on the public kiosk, which has no session.
    std::shared_ptr<SignatureRepository> signatures;
};

// The self check-in kiosk: one form from device choice to the signed job, on a shop workstation
// (internal) or on the public link (external). The form's inputs live as long as the holder.
class KioskBloc : public Bloc<KioskState> {
    Q_OBJECT

public:
    KioskBloc(KioskRepositories repositories, bool external, int storeId, std::optional<QString> email = std::nullopt,
              std::optional<QString> code = std::nullopt, QObject *parent = nullptr);
    ~KioskBloc() override;

    KioskForm &form() const { return *state().form; }

    void add(const kiosk::Init &event);
    void add(const kiosk::ResetB2B &event);
    void add(const kiosk::MatchRegularCustomer &event);
    void add(const kiosk::MatchB2BCustomer &event);
    void add(const kiosk::LastStep &event);
    void add(const kiosk::NextStep &event);
    void add(const kiosk::JumpStep &event);
    void add(const kiosk::LoadGroups &event);
    void add(const kiosk::LoadDevices &event);
    void add(const kiosk::LoadErrors &event);
    void add(const kiosk::ChangeGroup &event);
    void add(const kiosk::ChangeManufacturer &event);
    void add(const kiosk::ChangeTag &event);
    void add(const kiosk::ChangeDevice &event);
    void add(const kiosk::SelectError &event);
    void add(const kiosk::EnteredCode &event);
    void add(const kiosk::CreateKioskJob &event);
    void add(const kiosk::ResetKiosk &event);
    void add(const kiosk::RetryKioskLoad &event);

private:
    void update(const KioskChanges &changes) { emitState(state().copyWith(changes)); }
    // A catalogue load that failed: logged after `logSentence`, the error step shows `shown` and offers
    // to retry `which`; `changes` go along.
    void failLoad(KioskFailedLoad which, const QString &logSentence, const QString &shown, const std::exception &error,
                  KioskChanges changes = {});
    QCoro::Task<void> onMatchB2BCustomer(kiosk::MatchB2BCustomer event);
    QCoro::Task<void> onLoadGroups();
    QCoro::Task<void> onLoadErrors();
    QCoro::Task<void> onChangeGroup(QString group);
    QCoro::Task<void> onMatchEnteredCustomer();
    QCoro::Task<void> onCreateKioskJob(kiosk::CreateKioskJob event);
    void sumReleaseAmount();

    KioskRepositories m_repositories;
};

} // namespace kiosk
