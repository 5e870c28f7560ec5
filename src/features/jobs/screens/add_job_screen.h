#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "components/editor_page.h"
#include "components/suggestion.h"
#include "features/jobs/blocs/add_job_form.h"
#include "features/jobs/blocs/add_job_state.h"
#include "features/jobs/screens/job_editor_context.h"
#include "navigation/session_holders.h"
#include "signature_repository/models/job_to_sign.h"

class ContainerIconButton;
class CustomTextField;
class JobHistoryEditor;
class QVariantAnimation;
class QCheckBox;
class QComboBox;
class QLabel;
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

// The page on which a repair job is taken in or edited, on the editor frame. It owns its state holder
// (closed with the page), renders every state into its inputs in place, so that focus and typing
// survive, and turns the form into a job only when saving.
class AddJobScreen : public EditorPage {
    Q_OBJECT

public:
    // The holder's: its own edits count as well as the user's typing.
    bool hasUnsavedChanges() const override;
    AddJobScreen(AddJobBloc *bloc, bool existingJob, AddJobScreenServices services, QWidget *parent = nullptr);
    ~AddJobScreen() override;

    AddJobBloc *bloc() const { return m_bloc; }
    const AddJobScreenServices &services() const { return m_context->services(); }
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

    // Validates the form and sends the job: `RequestSignature` for a new job, `EditJob` for a saved one.
    // False when the form is invalid (the inputs show why) or the holder has a save under way.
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
    void buildForm();
    void buildQuickCustomerSection(QVBoxLayout *layout, QWidget *form);
    void buildErrorSection(QVBoxLayout *layout, QWidget *form);
    QWidget *buildWaitingCards();

    void onStateChanged();
    // A new job's first input takes the focus once the job is prepared.
    void focusOnceReady(const AddJobState &state);
    void focusFirstInput();
    void applyState(const AddJobState &state);
    void fillDraft(const AddJobState &state);
    // The draft as the inputs hold it, changed by `change`, shown again.
    void changeDraft(const std::function<void(JobDraft &)> &change);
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

    Shop shop() const;
    double jobPrice(const AddJobState &state) const;
    double releaseLimit() const;
    void finishReleaseInput();
    void errorsFieldLeft(const std::optional<SuggestionResult> &result, int highlighted);
    bool validateShownInputs();

    AddJobBloc *m_bloc; // a child of the page
    bool m_existingJob;
    // Shared with the sections, which may outlive the page's members while the page is deleted.
    std::shared_ptr<JobEditorContext> m_context;
    // A save sent to the holder whose answer (any state but loading) has not come yet.
    bool m_scrollBlocked = false;
    bool m_askingReload = false;
    bool m_initialFocusPending = false;
    bool m_offeringExternalKva = false;
    QVariantAnimation *m_scrollAnimation = nullptr;
    QPointer<QWidget> m_scrollTarget;
    QMetaObject::Connection m_focusWatch;
    std::optional<AddJobState> m_lastReacted;

    ContainerIconButton *m_topSaveButton = nullptr;
    // The print actions, shown for a saved job (the frame's delete action shows with them).
    QList<QWidget *> m_jobActions;
    QWidget *m_waitingCards = nullptr;
    QWidget *m_returnCardCard = nullptr;
    QWidget *m_signatureCard = nullptr;
    QToolButton *m_returnCardClose = nullptr;
    ContainerIconButton *m_returnCardSave = nullptr;
    ContainerIconButton *m_signHereButton = nullptr;
    CustomTextField *m_returnCard = nullptr;

    QWidget *m_quickCustomer = nullptr;
    CustomTextField *m_firstName = nullptr;

    JobCustomerSection *m_customerSection = nullptr;
    JobDeviceSection *m_deviceSection = nullptr;
    JobHandlingSection *m_handlingSection = nullptr;
    CustomTextField *m_errors = nullptr;
    QToolButton *m_partsButton = nullptr;
    QLabel *m_priceCell = nullptr;
    CustomTextField *m_kvaFrom = nullptr;
    // The prices the error chips were built with.
    std::optional<QList<ErrorPrice>> m_chipPrices;
    bool m_chipsForB2b = false;
    // A save waits for a field whose choice is on its way; a second press meanwhile is the same save.
    bool m_saveAwaitsFields = false;
};

} // namespace jobs
