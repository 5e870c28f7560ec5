#pragma once

#include <optional>

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "cash_register_repository/models/tss.h"
#include "core/utils/data_backed.h"

class CashRegisterClientEntity;

struct CashRegisterClientData {
    QString cashRegisterId; // empty until the backend assigns one
    QString tssId;
    Tss tss;
    std::optional<QDateTime> revokedAt; // none while the till is active
    std::optional<QString> revokedReason;
    QString printerAddress;
    int printerPort = 0;
    // None when the till has no card terminal; an empty address reads as none.
    std::optional<QString> zvtAddress;
    std::optional<int> zvtPort;
    QString name;
    QString fiskalyClientId;  // the till's client id at the fiscal signing service
    QString deviceIdentifier; // of the workstation that is this till
    QString serialNumber;     // read, never written
    QString devicePublicKey;  // Ed25519, URL-safe Base64
    QDateTime createdAt;

    bool operator==(const CashRegisterClientData &) const = default;
};

// A till: a workstation registered with the backend, bound to one TSS, with its printer and terminal.
class CashRegisterClient : public EntityBacked<CashRegisterClient, CashRegisterClientData, CashRegisterClientEntity> {
public:
    using EntityBacked::EntityBacked;

    struct Changes {
        std::optional<QString> deviceIdentifier;
        std::optional<QString> devicePublicKey;
        std::optional<QString> name;
        std::optional<QString> printerAddress;
        std::optional<int> printerPort;
        // Not given keeps the terminal; given as none removes it. An empty address counts as not
        // given, so a terminal goes only when none is passed on purpose.
        std::optional<std::optional<QString>> zvtAddress;
        std::optional<std::optional<int>> zvtPort;
    };
    CashRegisterClient copyWith(const Changes &changes) const;

    // The terminal address's step of a copyWith, for the till editor's state too: a change given as an
    // empty address keeps the terminal.
    static void changeZvtAddress(std::optional<QString> &address, const std::optional<std::optional<QString>> &change);

    bool operator==(const CashRegisterClient &) const = default;
};
Q_DECLARE_METATYPE(CashRegisterClient)
