#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// One fiscal data export job on the backend; read only.
struct DsfinvkExport {
    QString exportId;
    QDateTime createdAt; // the workstation's local time
    // "PENDING" or "WORKING" while it runs, "COMPLETED" when ready; anything else failed.
    QString status;

    bool operator==(const DsfinvkExport &) const = default;

    bool isRunning() const;
    bool isCompleted() const;

    // Throws wire::ReadError on a missing key, a value of the wrong kind or an unreadable time.
    static DsfinvkExport fromJson(const nlohmann::ordered_json &json);
};
Q_DECLARE_METATYPE(DsfinvkExport)
