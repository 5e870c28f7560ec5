#pragma once

#include <optional>
#include <utility>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QStringList>

#include "core/topics/topic_stream.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part.h"
#include "part_repository/models/part_delivery_note.h"

struct PartQuery {
    int offset = 0;
    bool onlyAvailable = false;
    bool noService = false; // goods-in searches products only
    bool showHidden = true;
    bool favoritesFirst = false;
};

struct IndividualPartQuery {
    int count = 25;
    std::optional<QString> deliveryNoteNumber = {};
    int offset = 0;
    QString query = {};
};

// A resolved scan: exactly one of the two is set.
struct ResolvedPart {
    std::optional<IndividualPart> individualPart;
    std::optional<Part> part;
};

// Parts, their individual pieces, goods-in and labels. New parts come only through goods-in
// (`createDelivery`); there is no create of a single part. Failures are thrown: the client's ApiError
// classes pass unchanged (a scan the backend does not know arrives as NotFoundError or ConflictError
// with the backend's text); unreadable answers raise RecordParseError with "Failed to parse part
// data: ", "Failed to parse individual part data: ", "Failed to parse resolved part data: " or
// "Failed to parse delivery data: ".
class PartRepository {
public:
    virtual ~PartRepository() = default;

    // Live "parts" topic; connects on first read. Messages carry a Part.
    virtual TopicStream *parts() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    virtual QCoro::Task<std::pair<qint64, QList<Part>>> queryParts(QString search, PartQuery query = {}) = 0;
    // Sent to the stored part's number, so a changed number renames the part.
    virtual QCoro::Task<Part> updatePart(Part stored, Part changed) = 0;
    virtual QCoro::Task<void> deletePart(Part part) = 0;
    virtual QCoro::Task<void> downloadInventoryCsv() = 0;

    virtual QCoro::Task<IndividualPart> resolveShort(QString shortId) = 0;
    virtual QCoro::Task<ResolvedPart> resolvePartNumber(QString code) = 0;
    virtual QCoro::Task<std::pair<qint64, QList<IndividualPart>>>
    listIndividualParts(std::optional<QString> partNumber, std::optional<bool> used,
                        IndividualPartQuery query = {}) = 0;
    // An unused piece of the part; NotFoundError when the stock holds none.
    virtual QCoro::Task<IndividualPart> getIndividualPartByPart(Part part) = 0;
    // The unused piece with this short id; NotFoundError when there is none.
    virtual QCoro::Task<IndividualPart> getIndividualPartByShort(QString shortId) = 0;
    // The unused piece with this short id when it belongs to the part; never throws (other failures
    // are logged) and gives none for anything else.
    virtual QCoro::Task<std::optional<IndividualPart>> validateIndividualPartId(QString partNumber,
                                                                                QString shortId) = 0;
    virtual QCoro::Task<void> deleteIndividualPart(IndividualPart individualPart) = 0;
    // Labels of the given pieces or of a whole delivery; returns the saved PDF's path.
    virtual QCoro::Task<QString> getLabelPdf(std::optional<QStringList> shortIds,
                                             std::optional<QString> deliveryNoteNumber = {}) = 0;
    // Goods-in: position i is parts[i] x quantities[i] at purchasePrices[i]; lists of unequal length
    // are refused with std::invalid_argument before anything is sent. The note's PDF is uploaded
    // first when both are given. None when the backend stored no delivery note.
    virtual QCoro::Task<std::optional<PartDeliveryNote>> createDelivery(QList<Part> parts, QList<int> quantities,
                                                                        QList<double> purchasePrices,
                                                                        std::optional<PartDeliveryNote> deliveryNote,
                                                                        std::optional<QByteArray> notePdf) = 0;
};
