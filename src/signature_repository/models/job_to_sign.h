#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "bought_device_repository/models/bought_device.h"
#include "core/utils/data_backed.h"
#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "signature_repository/models/signature_type.h"

class JobToSignEntity;

// The thirteen fields of model and wire entity, in the record's order.
struct JobToSignData {
    std::optional<Customer> customer; // the customer, or the seller of a bought device
    std::optional<Device> device;
    QList<Error> errors;
    std::optional<QString> serialNumber;
    std::optional<QString> additions; // accessories handed in
    // The amount up to which the customer releases the repair.
    std::optional<double> repairCost;
    int signaturePad = 1; // the pad that is to answer
    SignatureType requestType = SignatureType::jobCreated;
    // Set by the pad: the stored signature picture, or the typed code.
    std::optional<QString> signature;
    std::optional<QString> enteredCode;
    QString jobToSignId; // empty until the backend stored the request
    std::optional<BoughtDevice> boughtDevice;
    std::optional<QString> boughtDeviceId;

    bool operator==(const JobToSignData &) const = default;
};

// A request to a signature pad for a signature or a lock code.
class JobToSign : public EntityBacked<JobToSign, JobToSignData, JobToSignEntity> {
public:
    using EntityBacked::EntityBacked;

    // Given values replace their fields.
    JobToSign copyWith(std::optional<QString> enteredCode = std::nullopt,
                       std::optional<QString> signature = std::nullopt) const;

    // The pad has answered: it carries a signature picture or a typed code. A request the backend
    // merely echoes back, or one changed without either, is still waiting.
    bool isAnswered() const;

    bool operator==(const JobToSign &) const = default;
};

Q_DECLARE_METATYPE(JobToSign)
