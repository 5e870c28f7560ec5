/*
 * Implements PartRepository on top of the shared backend client. ApiRecordRepository supplies the
 * handling of Part records and of their live topic, while a second collection serves the
 * individual pieces. Both work through the same client, so the object holds no further state of
 * its own.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "part_repository/part_repository.h"

class ApiPartRepository : public ApiRecordRepository<PartRepository, Part> {
public:
    /* Shares ownership of the client, which therefore lives at least as long as this repository. */
    explicit ApiPartRepository(std::shared_ptr<ExpressApiRepository> api);

    TopicStream *parts() override;

    /* Arguments are taken by value here and below: a coroutine may resume after the caller's
       variables are gone, and a reference would then dangle. */
    QCoro::Task<std::pair<qint64, QList<Part>>> queryParts(QString search, PartQuery query = {}) override;
    QCoro::Task<Part> updatePart(Part stored, Part changed) override;
    QCoro::Task<void> deletePart(Part part) override;
    QCoro::Task<void> downloadInventoryCsv() override;

    QCoro::Task<IndividualPart> resolveShort(QString shortId) override;
    QCoro::Task<ResolvedPart> resolvePartNumber(QString code) override;
    QCoro::Task<std::pair<qint64, QList<IndividualPart>>> listIndividualParts(std::optional<QString> partNumber,
                                                                              std::optional<bool> used,
                                                                              IndividualPartQuery query = {}) override;
    QCoro::Task<IndividualPart> getIndividualPartByPart(Part part) override;
    QCoro::Task<IndividualPart> getIndividualPartByShort(QString shortId) override;
    QCoro::Task<std::optional<IndividualPart>> validateIndividualPartId(QString partNumber, QString shortId) override;
    QCoro::Task<void> deleteIndividualPart(IndividualPart individualPart) override;
    QCoro::Task<QString> getLabelPdf(std::optional<QStringList> shortIds,
                                     std::optional<QString> deliveryNoteNumber = {}) override;
    QCoro::Task<std::optional<PartDeliveryNote>> createDelivery(QList<Part> parts, QList<int> quantities,
                                                                QList<double> purchasePrices,
                                                                std::optional<PartDeliveryNote> deliveryNote,
                                                                std::optional<QByteArray> notePdf) override;

private:
    /* Helper of createDelivery; the result is the stored file name, not a download address. */
    QCoro::Task<QString> uploadNotePdf(QByteArray bytes);

    /* The base class handles one record type, Part, so pieces need their own collection. It is
       built from the base's client and must stay a member initialised after it. */
    ApiRecordCollection<IndividualPart> m_individualParts;
};
