#pragma once

// The test backend's side of a till: this workstation registered as the till "kasse-1" (device
// identifier "pc-1") of a signed-in worker of the demo shop, and the transactions the till finished.

#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "core/local_cache.h"
#include "core/storage/in_memory_key_store.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/routes/till_routes.h"

inline void seedWorkstationTill(ApiTestEnvironment &env)
{
    cache().clear();
    seedDemoData(env.backend(), QStringLiteral("Werkstatt!2024"));
    env.signIn();
    const QString publicKey = await(DeviceKeys::createPublicKey());
    QCoro::waitFor(env.keyStore().write(ApiCashRegisterRepository::deviceIdentifierKey, QStringLiteral("pc-1")));
    seedTill(env.backend(), QStringLiteral("pc-1"), publicKey);
    ApiCashRegisterRepository::resetInterruptedTransactionCheckForTests();
}

// The requests that finished a transaction, oldest first.
inline QList<BackendRequest> finishedTransactions(const TestBackend &backend)
{
    QList<BackendRequest> found;
    for (const BackendRequest &request : backend.requests("PUT", QStringLiteral("/receipts/transactions")))
        if (request.queryValue(QStringLiteral("state")) == QStringLiteral("FINISHED"))
            found << request;
    return found;
}
