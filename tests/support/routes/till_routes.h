#pragma once

#include <optional>
#include <string>

#include <QSet>
#include <QString>
#include <QStringList>

#include "support/test_backend.h"

// Seeds a TSS of branch 1 and returns it.
Json seedTillTss(TestBackend &backend, const QString &tssId = QStringLiteral("tss-1"));
// Seeds a registered till for the workstation `deviceIdentifier` with its Ed25519 `publicKey`
// (URL-safe Base64), on the TSS "tss-1" (seeded when missing); returns the stored record.
Json seedTill(TestBackend &backend, const QString &deviceIdentifier, const QString &publicKey,
              const QString &cashRegisterId = QStringLiteral("kasse-1"));
// A POS token for the till as the POS login hands it out, valid for `seconds`.
QString makePosToken(TestBackend &backend, const QString &cashRegisterId, qint64 seconds = 900);
// A fiscal transaction as the backend opens it (open, nothing booked).
Json openTillTransaction(const QString &receiptNumber, const QString &cashRegisterId = QStringLiteral("kasse-1"));
// A stored receipt's payments as "CASH 14.00", in their order, to compare whole.
QStringList tillReceiptPayments(const Json &receipt);
// The first transaction of `booked` (those the backend ever held as FINISHED) that the till sent
// CANCELLED after the request that booked it, or none.
std::optional<std::string> bookedTransactionSentCancelled(const TestBackend &backend, const QSet<std::string> &booked);
