#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

#include "bought_device_repository/models/bought_device.h"
#include "cash_register_repository/models/receipt_position.h"
#include "components/custom_text_field.h"
#include "components/editor_page.h"
#include "components/field_table.h"
#include "shop_repository/models/shop.h"
#include "signature_repository/models/job_to_sign.h"

class ContainerIconButton;
class CustomAppBar;
class CustomTextField;
class DialogService;
class ExtraFieldInput;
class LoadingOverlay;
class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace bought_devices {

class AddBoughtDeviceBloc;

// What the purchase page needs from outside: the till check, the pad on this workstation, pictures,
// the sale page and the shop as it is now.
struct PurchasePageServices {
    std::shared_ptr<DialogService> dialogs{};
    // True when this workstation is a till (both till keys stored).
    std::function<QCoro::Task<bool>()> tillAvailable{};
    // The seller signs on this workstation; the drawn signature, none when cancelled.
    std::function<QCoro::Task<std::optional<QByteArray>>(QWidget *, JobToSign)> signHere{};
    // Collects pictures; empty when nothing was collected.
    std::function<QCoro::Task<QList<QByteArray>>(QWidget *)> collectPictures{};
    // Opens the sale; true when the device was sold.
    std::function<QCoro::Task<bool>(QWidget *, BoughtDevice)> sell{};
    std::function<std::optional<Shop>()> shop{};
    bool mobileMode = false;
};

// The till line that pays a seller in cash: one piece at the negated purchase price, tax-free.
ReceiptPosition purchaseTillLine(const BoughtDevice &device);

// The purchase page: a new purchase with the seller's signature and the cash payout at the till, or a
// stored purchase with its documents, its sale, reactivation and deletion.
class AddBoughtDeviceScreen : public EditorPage {
    Q_OBJECT

public:
    AddBoughtDeviceScreen(AddBoughtDeviceBloc &bloc, PurchasePageServices services, QWidget *parent = nullptr);
    // Closes the holder, which withdraws a pad request still open.
    ~AddBoughtDeviceScreen() override;

    // Validates, pays a new cash purchase out at the till, and sends the save.
    QCoro::Task<void> submitBoughtDevice(bool startNext);
    // Opens the full-screen viewer on every picture, at `position`.
    void openViewer(int position);
    // "Keine Unterschrift" and Escape on the signature panel.
    void skipSignatureRequest();

Q_SIGNALS:
    // The purchase was saved with "Speichern & weiteres Gerät ankaufen": a new page for the same seller.
    void nextPurchaseRequested(std::optional<Customer> customer, QString idType, QString idNumber);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildSoldPart();
    void buildCustomerSection();
    void buildDeviceSection();
    void buildExtraFields();
    void buildPaymentSection();
    void buildResaleSection();
    QWidget *buildSignaturePanel();
    void updateOverlay();
    void render();
    void onState();
    void fillOnce();
    void rebuildImages();
    void rebuildSummary();
    void rebuildActions();
    // The form's purchase, or none when a field is invalid (which then shows why) or no seller or
    // device is chosen.
    std::optional<BoughtDevice> purchaseFromForm();
    QCoro::Task<void> createCustomer();
    QCoro::Task<void> editCustomer();
    QCoro::Task<void> createDevice();
    QCoro::Task<void> pickPictures();
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> confirmReactivate();
    QCoro::Task<void> sell();
    QCoro::Task<void> invoice();
    QCoro::Task<void> signHere();

    AddBoughtDeviceBloc &m_bloc;
    PurchasePageServices m_services;
    // Bound to the form's rows; holds the stored purchase once it is filled in.
    RecordDraft<BoughtDevice> m_draft{fieldTable()};
    bool m_filled = false;
    bool m_nextPurchasePending = false;
    // A payout finished at the till for this page: a second save never pays out again.
    bool m_paidOut = false;
    bool m_submitting = false;
    QWidget *m_actions = nullptr;
    QWidget *m_soldPart = nullptr;
    QWidget *m_summary = nullptr;
    QLabel *m_customerHeading = nullptr;
    CustomTextField *m_customer = nullptr;
    QToolButton *m_editCustomer = nullptr;
    QWidget *m_customerSigns = nullptr;
    QLabel *m_deviceSign = nullptr;
    CustomTextField *m_idType = nullptr;
    CustomTextField *m_idNumber = nullptr;
    CustomTextField *m_device = nullptr;
    CustomTextField *m_imei = nullptr;
    QCheckBox *m_used = nullptr;
    QLabel *m_usedHint = nullptr;
    QCheckBox *m_b2b = nullptr;
    QLabel *m_b2bHint = nullptr;
    QList<QPushButton *> m_paymentTiles;
    QWidget *m_images = nullptr;
    // The shop's extra fields; their text fields are checked with the field table's.
    QList<ExtraFieldInput *> m_extraInputs;
    ContainerIconButton *m_saveButton = nullptr;
    ContainerIconButton *m_nextButton = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    QWidget *m_signaturePanel = nullptr;
    int m_overlayKind = 0; // 0 none, 1 busy, 2 signature
};

} // namespace bought_devices
