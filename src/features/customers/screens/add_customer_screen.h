#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "components/editor_page.h"
#include "components/field_table.h"
#include "customer_repository/models/customer.h"
#include "features/customers/blocs/add_customer_state.h"
#include "features/customers/screens/customer_services.h"

class ContainerIconButton;
class CustomTextField;
class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace customers {

class AddCustomerBloc;

struct AddCustomerScreenOptions {
    bool closeOnSave = false;
    std::optional<Customer> prefillCustomer{};
};

// The page on which a customer or supplier is created or edited; in its kiosk form (the holder's
// `kiosk`) only the contact fields and "Kunde speichern" show, labelled in the holder's language.
class AddCustomerScreen : public EditorPage {
    Q_OBJECT

public:
    AddCustomerScreen(AddCustomerBloc &bloc, CustomerServices services, AddCustomerScreenOptions options,
                      QWidget *parent = nullptr);
    ~AddCustomerScreen() override;

    AddCustomerBloc &bloc() { return m_bloc; }

    // The customer a save sends, built from the form and the holder's state.
    Customer customerFromForm() const;
    // Whether the form differs from the customer the holder holds (a new one: any field filled).
    bool hasUnsavedChanges() const override;

    static QString titleFor(const AddCustomerState &state);

Q_SIGNALS:
    // The page is about to close with this result (true after a save that closes it).
    void closing(int result);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm(QVBoxLayout *layout);
    void buildButtons(QVBoxLayout *layout);
    void buildHistory(QVBoxLayout *layout);
    // A plain text row named `name`, its label translated into the customer's language when `translated`.
    FieldRow textRow(const QString &name, const QString &label, bool translated, FieldBinding bind,
                     CustomKeyboardType keyboard = CustomKeyboardType::text);
    QString term(const QString &german) const;
    void onState();
    void updateVisibility();
    void rebuildHistory();
    void saveCustomer(bool withJob);
    void closePage(int result);
    void showError(const QString &message);
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> openB2bDialog();
    QCoro::Task<void> openParentsDialog();
    QCoro::Task<void> openSyncDialog();
    QCoro::Task<void> openCalendar();
    QCoro::Task<void> openJobThenClose();

    AddCustomerBloc &m_bloc;
    CustomerServices m_services;
    AddCustomerScreenOptions m_options;
    AddCustomerState m_shown;
    bool m_b2bPending = false;
    // The form as it was when the business registration was sent: a closing save must not lose edits.
    bool m_unsavedAtB2b = false;
    bool m_closed = false;

    QToolButton *m_deleteButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_form = nullptr;
    QMetaObject::Connection m_focusWatch;
    RecordDraft<Customer> m_draft{fieldTable()};
    CustomTextField *m_customerNumber = nullptr;
    CustomTextField *m_salutation = nullptr;
    CustomTextField *m_firstName = nullptr;
    CustomTextField *m_email = nullptr;
    CustomTextField *m_taxNumber = nullptr;
    CustomTextField *m_idType = nullptr;
    CustomTextField *m_idNumber = nullptr;
    CustomTextField *m_notes = nullptr;
    QWidget *m_categoryBox = nullptr;
    QComboBox *m_category = nullptr;
    ContainerIconButton *m_saveButton = nullptr;
    ContainerIconButton *m_saveWithJobButton = nullptr;
    QToolButton *m_syncButton = nullptr;
    QWidget *m_secondRow = nullptr;
    ContainerIconButton *m_b2bButton = nullptr;
    ContainerIconButton *m_parentsButton = nullptr;
    ContainerIconButton *m_appointmentButton = nullptr;
    QToolButton *m_openInLexwareButton = nullptr;
    QWidget *m_historySection = nullptr;
    QToolButton *m_historyHeader = nullptr;
    QWidget *m_historyPager = nullptr;
    QToolButton *m_historyPageButton = nullptr;
    QVBoxLayout *m_historyRows = nullptr;
};

} // namespace customers
