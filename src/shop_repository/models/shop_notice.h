#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "shop_repository/models/record_identity.h"

// A document footer with the rule of which jobs it applies to. Equal only to copies of itself.
class ShopNotice {
public:
    struct Changes {
        std::optional<bool> errorBased = std::nullopt;
        std::optional<QStringList> groups = std::nullopt;
        std::optional<QString> message = std::nullopt;
    };

    ShopNotice() = default;
    ShopNotice(QString shopNoticeId, int shopNumber, QStringList groups, QString message, bool errorBased);

    const QString &shopNoticeId() const { return m_shopNoticeId; } // empty until stored
    int shopNumber() const { return m_shopNumber; }
    // With errorBased, repair-error indexes as decimal texts; otherwise device ids. Empty: every job.
    const QStringList &groups() const { return m_groups; }
    const QString &message() const { return m_message; }
    bool errorBased() const { return m_errorBased; }

    // Id and shop number stay.
    ShopNotice copyWith(const Changes &changes) const;

    bool operator==(const ShopNotice &) const = default;

private:
    QString m_shopNoticeId;
    int m_shopNumber = 0;
    QStringList m_groups;
    QString m_message;
    bool m_errorBased = false;
    RecordIdentity m_identity;
};
