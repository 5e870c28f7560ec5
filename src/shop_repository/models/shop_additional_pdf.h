#pragma once

#include <optional>

#include <QString>

#include "shop_repository/models/record_identity.h"

// A further PDF the shop keeps for its documents. Equal only to copies of itself.
class ShopAdditionalPdf {
public:
    ShopAdditionalPdf() = default;
    ShopAdditionalPdf(QString shopAdditionalPdfId, int shopNumber, QString fileName, std::optional<QString> fileUrl,
                      std::optional<QString> displayName);

    const QString &shopAdditionalPdfId() const { return m_shopAdditionalPdfId; } // empty until stored
    int shopNumber() const { return m_shopNumber; }
    const QString &fileName() const { return m_fileName; } // as the upload returned it
    const std::optional<QString> &fileUrl() const { return m_fileUrl; }
    const std::optional<QString> &displayName() const { return m_displayName; }

    bool operator==(const ShopAdditionalPdf &) const = default;

private:
    QString m_shopAdditionalPdfId;
    int m_shopNumber = 0;
    QString m_fileName;
    std::optional<QString> m_fileUrl;
    std::optional<QString> m_displayName;
    RecordIdentity m_identity;
};
