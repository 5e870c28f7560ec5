#pragma once

#include <optional>

#include <QWidget>

#include "components/editor_page.h"
#include "features/invoices/blocs/add_invoice_state.h"
#include "features/invoices/screens/invoice_services.h"

class ContainerIconButton;
class CustomAppBar;
class CustomTextField;
class QCheckBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace invoices {

class AddInvoiceBloc;
class CenterBadge;
class InvoicePaymentsView;
class InvoicePositionsView;

// The invoice editor page: a form for a new invoice, or a read-only view of a stored one with the
// operations it allows (print, mail again, pay at the till or by hand, cancel, open in Lexware
// Office). Redraws from its holder's state and never closes itself; the back arrow leaves it.
class AddInvoiceScreen : public EditorPage {
    Q_OBJECT

public:
    // A new invoice whose inputs or positions the user changed since it opened or was saved.
    bool hasUnsavedChanges() const override;
    // `opensStoredInvoice`: the page shows a stored invoice; while it is not loaded (or failed to load)
    // the page offers no form, so a failed load never turns into a new invoice that a save would create.
    AddInvoiceScreen(AddInvoiceBloc &bloc, InvoiceServices services, bool opensStoredInvoice = false,
                     QWidget *parent = nullptr);
    ~AddInvoiceScreen() override;

    AddInvoiceBloc &bloc() const { return m_bloc; }

    static QString titleFor(const AddInvoiceState &state, bool mobile);

    // The flows behind the buttons.
    QCoro::Task<void> save();
    QCoro::Task<void> payAtTill();
    void print(bool letterhead);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm(QVBoxLayout *layout);
    void buildCustomerField(QVBoxLayout *layout);
    void buildDateRows(QVBoxLayout *layout);
    void buildButtons(QVBoxLayout *layout);
    void onState();
    void render();
    void notify(const AddInvoiceState &state);
    void closePage();
    bool mobile() const;
    bool lexwareConnected() const;
    bool hasLetterhead() const;

    QCoro::Task<void> createCustomer();
    QCoro::Task<void> editCustomer();
    QCoro::Task<void> pickDate(bool delivery);
    QCoro::Task<void> editPosition(std::optional<int> index);
    QCoro::Task<void> addPayment();
    QCoro::Task<void> storno();

    AddInvoiceBloc &m_bloc;
    InvoiceServices m_services;
    AddInvoiceState m_shown;
    bool m_closed = false;
    bool m_positionsChanged = false;
    bool m_opensStoredInvoice = false;

    CustomAppBar *m_appBar = nullptr;
    QToolButton *m_mailButton = nullptr;
    QToolButton *m_printButton = nullptr;
    QToolButton *m_letterheadButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_form = nullptr;
    QLabel *m_jobsLabel = nullptr;
    CustomTextField *m_customer = nullptr;
    QLabel *m_noticeBadge = nullptr;
    QLabel *m_customerBadge = nullptr;
    ContainerIconButton *m_editCustomerButton = nullptr;
    QRadioButton *m_b2c = nullptr;
    QRadioButton *m_b2b = nullptr;
    CustomTextField *m_vatId = nullptr;
    QToolButton *m_dateButton = nullptr;
    QLabel *m_dateLabel = nullptr;
    QToolButton *m_deliveryButton = nullptr;
    QLabel *m_deliveryLabel = nullptr;
    QCheckBox *m_deliverySwitch = nullptr;
    CustomTextField *m_header = nullptr;
    CustomTextField *m_footer = nullptr;
    InvoicePositionsView *m_positions = nullptr;
    ContainerIconButton *m_saveButton = nullptr;
    QToolButton *m_lexofficeButton = nullptr;
    QWidget *m_actionRow = nullptr;
    ContainerIconButton *m_tillButton = nullptr;
    ContainerIconButton *m_paymentButton = nullptr;
    ContainerIconButton *m_stornoButton = nullptr;
    InvoicePaymentsView *m_payments = nullptr;
    CenterBadge *m_badge = nullptr;
};

} // namespace invoices
