#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "core/utils/data_backed.h"
#include "user_repository/models/user.h"

class BranchEntity;

struct BranchData {
    int branchNumber = 0;
    QString name;
    QString street;
    QString plz;
    QString city;
    QString email;
    QString telephoneNumber;
    // The branch's workers.
    QList<User> users;
    // Stored file name of the letterhead PDF. Without an address below, older branches hold the PDF
    // itself here as Base64 text.
    std::optional<QString> branchPdf;
    std::optional<QString> branchPdfUrl;
    std::optional<double> latitude;
    std::optional<double> longitude;

    bool operator==(const BranchData &) const = default;
};

// A branch of the shop.
class Branch : public EntityBacked<Branch, BranchData, BranchEntity> {
public:
    using EntityBacked::EntityBacked;

    // Unlike other records, a given none removes the letterhead; not given keeps it.
    Branch copyWith(std::optional<std::optional<QString>> branchPdf = std::nullopt) const;

    // "2   Filiale Mitte": number, three blanks, name.
    QString toString() const;

    bool operator==(const Branch &) const = default;
};

Q_DECLARE_METATYPE(Branch)
