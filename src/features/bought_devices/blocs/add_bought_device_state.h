#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "bought_device_repository/models/bought_device.h"
#include "core/bloc/optional_change.h"
#include "core/bloc/text_controller.h"
#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"
#include "shop_repository/models/extra_field.h"
#include "signature_repository/models/job_to_sign.h"

namespace bought_devices {

enum class AddBoughtDeviceStatus { initial, loading, loaded, saved, sentEmail, awaitingSignature, error };

// The input of one of the shop's extra fields: its text (text, multi-line, select and money fields)
// and its value (select: the chosen option; toggle: the flag).
struct BoughtDeviceExtraFieldInput {
    ExtraField field;
    std::shared_ptr<TextController> text = std::make_shared<TextController>();
    std::variant<std::monostate, QString, bool, double> value;
};

// Every purchase field of the shop, in the shop's order. The holder owns it and every state shares it:
// the form writes into the entries while the user edits, the save reads them.
struct BoughtDeviceExtraFieldInputs {
    QList<BoughtDeviceExtraFieldInput> entries;

    BoughtDeviceExtraFieldInput *find(const QString &extraFieldId);
};

// The job and maintenance editors have a ChangeData of their own; the namespace keeps them apart.
namespace purchase_editor {
// The values of the purchase form; the state's changes carry it unchanged.
struct ChangeData {
    OptionalChange<Customer> customer{};
    OptionalChange<Device> device{};
    std::optional<bool> b2b{};
    std::optional<bool> usedDevice{};
    std::optional<QString> paymentMethod{};
    std::optional<QList<BoughtDeviceImage>> images{};
};
} // namespace purchase_editor

struct AddBoughtDeviceState {
    AddBoughtDeviceStatus status = AddBoughtDeviceStatus::initial;
    std::optional<BoughtDevice> boughtDevice;
    std::optional<BoughtDevice> pendingBoughtDevice;
    std::optional<JobToSign> jobToSign;
    std::optional<Customer> customer;
    std::optional<Device> device;
    bool b2b = false;
    bool usedDevice = true;
    QString paymentMethod = BoughtDevice::defaultPaymentMethod;
    QList<BoughtDeviceImage> images;
    std::optional<QString> message;
    // The message is the whole notice, not the reason under the save's failure sentence.
    bool messageOverride = false;
    // Not compared: the same objects travel through every state.
    std::shared_ptr<BoughtDeviceExtraFieldInputs> extraFieldControllers =
        std::make_shared<BoughtDeviceExtraFieldInputs>();
    QString initialIdType;
    QString initialIdNumber;

    bool operator==(const AddBoughtDeviceState &other) const
    {
        return status == other.status && boughtDevice == other.boughtDevice &&
               pendingBoughtDevice == other.pendingBoughtDevice && jobToSign == other.jobToSign &&
               customer == other.customer && device == other.device && b2b == other.b2b &&
               usedDevice == other.usedDevice && paymentMethod == other.paymentMethod && images == other.images &&
               message == other.message && messageOverride == other.messageOverride;
    }

    // Absent values keep the current ones; status, purchase, flags, payment, pictures and message
    // cannot be cleared, customer, device, pending purchase and request can.
    struct Changes {
        std::optional<AddBoughtDeviceStatus> status{};
        std::optional<BoughtDevice> boughtDevice{};
        OptionalChange<BoughtDevice> pendingBoughtDevice{};
        OptionalChange<JobToSign> jobToSign{};
        purchase_editor::ChangeData fields{};
        std::optional<QString> message{};
        bool messageOverride = false; // not kept: each new state says it again
    };
    AddBoughtDeviceState copyWith(Changes changes) const;
};

} // namespace bought_devices
