#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QMetaObject>

#include "core/bloc/editor_bloc.h"
#include "features/bought_devices/blocs/add_bought_device_state.h"
#include "shop_repository/models/shop.h"

class BoughtDeviceRepository;
class CustomerRepository;
class DeviceRepository;
class FileOpener;
class PdfPrinter;
class SignatureRepository;

namespace bought_devices {

struct EditBoughtDevice {
    BoughtDevice boughtDevice;
};
struct AddBoughtDevice {
    BoughtDevice boughtDevice;
    // The till already paid the seller out for this purchase.
    bool paidOut = false;
};
struct BoughtDeviceSignatureReceived {
    JobToSign jobToSign;
    std::optional<QByteArray> signatureBytes{};
};
struct CancelBoughtDeviceSignature {};
struct SkipBoughtDeviceSignature {};
struct ReactivateBoughtDevice {
    BoughtDevice boughtDevice;
};
struct ReloadBoughtDevice {
    QString boughtDeviceId;
};
struct DeleteBoughtDevice {
    BoughtDevice boughtDevice;
};
struct GenerateCreditNotePdf {
    bool background = false;
    // Sent by the holder itself right after it stored a new purchase: a failure says the purchase is stored.
    bool afterSave = false;
};
struct GenerateBoughtDeviceLabel {};
struct SendCreditNote {};

// The purchase page's holder: the purchase being edited, the seller's signature on a pad, saving,
// the credit note and the label, the resale undone, deletion.
class AddBoughtDeviceBloc : public EditorBloc<AddBoughtDeviceState, BoughtDevice> {
    Q_OBJECT

public:
    struct Repositories {
        std::shared_ptr<CustomerRepository> customers;
        std::shared_ptr<DeviceRepository> devices;
        std::shared_ptr<BoughtDeviceRepository> boughtDevices;
        std::shared_ptr<SignatureRepository> signatures;
    };

    AddBoughtDeviceBloc(std::optional<BoughtDevice> boughtDevice, Repositories repositories, Shop shop,
                        std::optional<Customer> initialCustomer = std::nullopt,
                        std::optional<QString> initialIdNumber = std::nullopt,
                        std::optional<QString> initialIdType = std::nullopt,
                        std::shared_ptr<FileOpener> files = nullptr, std::shared_ptr<PdfPrinter> printer = nullptr,
                        QObject *parent = nullptr);

    std::shared_ptr<CustomerRepository> customerRepository() const { return m_repositories.customers; }
    std::shared_ptr<DeviceRepository> deviceRepository() const { return m_repositories.devices; }

    void add(const EditBoughtDevice &event);
    void add(const AddBoughtDevice &event);
    void add(const BoughtDeviceSignatureReceived &event);
    void add(const CancelBoughtDeviceSignature &event);
    void add(const SkipBoughtDeviceSignature &event);
    void add(const ReactivateBoughtDevice &event);
    void add(const ReloadBoughtDevice &event);
    void add(const DeleteBoughtDevice &event);
    void add(const purchase_editor::ChangeData &event);
    void add(const GenerateCreditNotePdf &event);
    void add(const GenerateBoughtDeviceLabel &event);
    void add(const SendCreditNote &event);

    // The extra-field values a save sends: the stored values of purchase fields without an input,
    // unchanged, then one per input in its order: a money text that reads as a number with two decimals
    // and a point ("12,5" gives "12.50"), none when it does not; text fields their text; select and
    // toggle fields their value.
    static QList<BoughtDeviceExtraFieldValue> extraFieldValues(const BoughtDeviceExtraFieldInputs &inputs,
                                                               const std::optional<BoughtDevice> &stored = {});

Q_SIGNALS:
    // The backend confirmed the deletion; the page closes on it.
    void deleted();

private:
    AddBoughtDeviceState runningState(EditorStep step) const override;
    AddBoughtDeviceState savedState(const BoughtDevice &sent, const BoughtDevice &stored, bool created) const override;
    void recordDeleted() override;
    QCoro::Task<void> onAdd(BoughtDevice device);
    QCoro::Task<void> onSignature(BoughtDeviceSignatureReceived event);
    QCoro::Task<void> onCancelSignature();
    QCoro::Task<void> onSkip();
    QCoro::Task<void> onReactivate(BoughtDevice device);
    QCoro::Task<void> onReload(QString id);
    // Reactivating and reloading both take the purchase the backend returns as the stored one; `done`
    // is the message shown then.
    QCoro::Task<void> replaceStored(std::function<QCoro::Task<BoughtDevice>()> fetch, QString done,
                                    QString logSentence);
    QCoro::Task<void> onCreditNote(bool background, bool afterSave);
    QCoro::Task<void> onLabel();
    QCoro::Task<void> onSendCreditNote();
    QCoro::Task<void> storePending(BoughtDevice pending, std::optional<QString> message);
    // The credit note, the label and the mail all act on the stored purchase and report alike: `step`
    // gets the purchase's id and returns the status that ends the run; a failure is logged with
    // `logSentence` and shown as "<failure> (<error>)".
    using StoredPurchaseStep = std::function<QCoro::Task<AddBoughtDeviceStatus>(QString id)>;
    // A failure of a document or e-mail step is no failure of the save: its message stands alone (after
    // `stored`, which says what was done), never under the save's sentence.
    QCoro::Task<void> onStoredPurchase(StoredPurchaseStep step, QString logSentence, QString failure,
                                       QString stored = {});
    void stopListening();
    // Ends the way over the signature pad with `message`: the pending purchase and its request are dropped.
    void abandonSignaturePath(const QString &message);
    void failSignaturePath(const QString &sentence, const std::exception &error);
    void onClose() override;

    Repositories m_repositories;
    std::shared_ptr<FileOpener> m_files;
    std::shared_ptr<PdfPrinter> m_printer;
    QMetaObject::Connection m_signatureSubscription;
    bool m_paidOut = false; // the purchase being saved was paid out at the till
};

} // namespace bought_devices
