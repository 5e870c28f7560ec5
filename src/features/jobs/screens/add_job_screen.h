#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "components/suggestion.h"
#include "components/unsaved_changes.h"
#include "features/jobs/blocs/add_job_form.h"
#include "features/jobs/blocs/add_job_state.h"
#include "navigation/session_holders.h"
#include "signature_repository/models/job_to_sign.h"

class ContainerIconButton;
class CustomAppBar;
class CustomTextField;
class JobHistoryEditor;
class LoadingOverlay;
class QVariantAnimation;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
struct Shop;
struct User;

namespace jobs {

class AddJobBloc;
class JobCustomerSection;
class JobDeviceSection;
class JobHandlingSection;
struct KvaDialogContext;
struct AddJobState;

// What the job editor page reads around itself: the shop and the signed-in worker (read at the moment
// of use), the dialogs, and the signature on this workstation (a test passes a scripted one).
struct AddJobScreenServices {
    store::StoreBloc *store = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
    home::HomeBloc *home = nullptr; // an appointment card switches the home page to the calendar
    std::shared_ptr<DialogService> dialogs{};
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget *context, JobToSign request)> signatureDialog{};
};

// The page on which a repair job is taken in or edited. It owns its state holder (closed with the
// page), renders every state into its inputs in place, so that focus and typing survive, and turns
// the form into a job only when saving.
class AddJobScreen : public QWidget, public UnsavedChangesSource {
    Q_OBJECT

public:
    bool hasUnsavedChanges() const override;
    AddJobScreen(AddJobBloc *bloc, bool existingJob, AddJobScreenServices services, QWidget *parent = nullptr);
    ~AddJobScreen() override;

    AddJobBloc *bloc() const { return m_bloc; }
    const AddJobScreenServices &services() const { return m_services; }
    // The shop the editor works for (the store's, else the holder's).
    Shop currentShop() const { return shop(); }
    // The text now in the serial/IMEI input.
    QString serialText() const;
    // Pushes the checklist page; leaving it hands the items to the holder and saves a saved job.
    void openChecklist();

    // The signed-in worker's last name (the store's, else the holder's).
    QString userLastName() const;
    // Whether the program runs in its reduced mobile layout.
    bool mobileMode() const;

    // The texts of the inputs as they stand.
    AddJobFormSnapshot formSnapshot() const;

    // Validates the form and sends the job: `RequestSignature` for a new job, `EditJob` for a saved one.
    // False when the form is invalid (the inputs show why) or a save is already waiting for the holder.
    bool saveJob(bool overrideLoaner = false);
    // Gives up waiting for the customer's signature and saves without it.
    void skipSignatureRequest();

    // While the pointer is over a suggestion list the wheel scrolls the list, not the form.
    void blockScroll(bool blocked);
    bool isScrollBlocked() const { return m_scrollBlocked; }

Q_SIGNALS:
    // The page wants to be closed (a deleted job, a job handed to the till).
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildAppBar();
    QWidget *buildForm();
    void buildQuickCustomerSection(QVBoxLayout *layout, QWidget *form);
    void buildErrorSection(QVBoxLayout *layout, QWidget *form);
    QWidget *buildWaitingCards();

    void onStateChanged();
    void applyState(const AddJobState &state);
    void fillTexts(const AddJobState &state);
    void updateErrors(const AddJobState &state);
    void updateAppBar(const AddJobState &state);
    void updatePrice(const AddJobState &state);
    void updateOverlays(const AddJobState &state);
    void react(const AddJobState &state);
    // The notice of a finished action; false for a state that brings none.
    bool noticeResult(const AddJobState &state);
    void openInvoice(const AddJobState &state);
    void reactToQuietState(const AddJobState &state);

    QCoro::Task<void> signHere();
    QCoro::Task<void> deleteJob();
    QCoro::Task<void> createError();
    QCoro::Task<void> showHelpDialog();
    KvaDialogContext kvaContext() const;
    QCoro::Task<void> openEstimates(AddJobState state);
    QCoro::Task<void> chooseEstimateOptions(AddJobState state);
    QCoro::Task<void> offerExternalKva();
    QCoro::Task<void> askBeforeReload();
    QCoro::Task<void> askLoanerReturned(AddJobState state);
    QCoro::Task<void> editJobSum();
    QCoro::Task<void> editUsedParts();
    void scrollFocusedIntoView(QWidget *focused);
    int centredScrollValue(QWidget *target) const;

    void notice(const QString &message, const QString &title, bool error = false);
    Shop shop() const;
    double jobPrice(const AddJobState &state) const;
    double releaseLimit() const;
    void finishReleaseInput();
    void errorsFieldLeft(const std::optional<SuggestionResult> &result, int highlighted);
    bool validateShownInputs();

    AddJobBloc *m_bloc; // a child of the page
    bool m_existingJob;
    AddJobScreenServices m_services;
    // A save sent to the holder whose answer (any state but loading) has not come yet.
    bool m_saveSent = false;
    bool m_scrollBlocked = false;
    bool m_askingReload = false;
    bool m_offeringExternalKva = false;
    QVariantAnimation *m_scrollAnimation = nullptr;
    QPointer<QWidget> m_scrollTarget;
    QMetaObject::Connection m_focusWatch;
    std::optional<AddJobState> m_lastReacted;

    CustomAppBar *m_appBar = nullptr;
    ContainerIconButton *m_topSaveButton = nullptr;
    QList<QWidget *> m_jobActions;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_form = nullptr;
    LoadingOverlay *m_busy = nullptr;    // only while loading
    LoadingOverlay *m_waiting = nullptr; // only while waiting for a signature or a card
    QWidget *m_waitingCards = nullptr;
    QWidget *m_returnCardCard = nullptr;
    QWidget *m_signatureCard = nullptr;
    QToolButton *m_returnCardClose = nullptr;
    ContainerIconButton *m_returnCardSave = nullptr;
    ContainerIconButton *m_signHereButton = nullptr;
    CustomTextField *m_returnCard = nullptr;

    QWidget *m_quickCustomer = nullptr;
    CustomTextField *m_firstName = nullptr;
    CustomTextField *m_lastName = nullptr;
    CustomTextField *m_street = nullptr;
    CustomTextField *m_plz = nullptr;
    CustomTextField *m_city = nullptr;
    CustomTextField *m_telephone = nullptr;
    CustomTextField *m_email = nullptr;

    JobCustomerSection *m_customerSection = nullptr;
    JobDeviceSection *m_deviceSection = nullptr;
    JobHandlingSection *m_handlingSection = nullptr;
    CustomTextField *m_errors = nullptr;
    QToolButton *m_partsButton = nullptr;
    QLabel *m_priceCell = nullptr;
    CustomTextField *m_errorNotes = nullptr;
    CustomTextField *m_kvaFrom = nullptr;
};

} // namespace jobs
