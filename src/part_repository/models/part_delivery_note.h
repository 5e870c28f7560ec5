#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QDateTime>
#include <QMetaType>
#include <QString>

// A supplier's delivery note; wire record and model at once. Its dates are kept as sent: a date
// read in UTC is written back in UTC ("...Z"), one made on the workstation as local time.
struct PartDeliveryNote {
    QString partDeliveryNoteNumber;
    QString supplier;
    QDateTime orderedOn;
    QDateTime deliveredOn;
    std::optional<QString> pdfFile;    // stored file name of the scanned note
    std::optional<QString> pdfFileUrl; // download address, given by the backend

    bool operator==(const PartDeliveryNote &) const = default;

    PartDeliveryNote copyWith(std::optional<QString> pdfFile) const;

    static PartDeliveryNote fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
Q_DECLARE_METATYPE(PartDeliveryNote)
