#pragma once

#include <memory>
#include <optional>

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The role of a job status: which built-in function it carries. On the wire its index.
enum class StatusType {
    defaultStatus,
    kvaAsked,
    kvaAccepted,
    kvaDeclinedReturn,
    kvaDeclinedTrash,
    inRepair,
    createdExternally,
    deviceSend,
};

inline constexpr int statusTypeCount = 8;

// None for an index outside 0 to 7.
std::optional<StatusType> statusTypeFromIndex(qint64 index);
int statusTypeIndex(StatusType type);
// "StatusType.kvaAsked".
QString statusTypeText(StatusType type);

// The status editor's labels and explanations, indexed like StatusType.
const QStringList &statusTypes();
const QStringList &statusTypesDescription();

struct Status;
struct StatusEntity;
struct CsvImportAttribute;

// The twelve fields that the model and its wire entity share, in the record's order.
struct StatusFields {
    QString name;
    int statusIndex = 0;
    StatusType type = StatusType::defaultStatus;
    int repeatTime = 0;
    std::optional<quint32> color; // ARGB
    bool external = false;
    bool internal = false;
    std::optional<QString> emailText;
    bool automaticNotification = false;
    bool clearStorage = false;
    // Nested statuses are shared and never changed in place; assign a new one to change them.
    std::shared_ptr<const Status> nextStatus;
    std::shared_ptr<const Status> appointmentStatus;

    // Value equality over all twelve fields; nested statuses compare by value.
    bool operator==(const StatusFields &other) const;
};

// A job status of the shop. Its index is both its identity and its place in the sequence: the lowest
// is the default status of a new job, the highest counts as closed.
struct Status : StatusFields {
    static Status fromEntity(const StatusEntity &entity);
    StatusEntity toEntity() const;

    // The columns of a CSV import, each assigned to the file column of its own position; built anew per call.
    static QList<CsvImportAttribute> csvFields();

    QString toString() const { return name; }

    bool operator==(const Status &) const = default;
};

Q_DECLARE_METATYPE(Status)
