#pragma once

#include <exception>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "scheduled_work_repository/models/terminal_records.h"

class ApiError;
class ExpressApiRepository;

// The stamping terminal's backend access. Status and exit PIN go through the client's normal sign-in
// handling; stamping and unlocking do not, because there a 401 means a wrong PIN, not an ended sign-in.
// PINs are sent as typed and never logged.
class ApiTimeTerminalRepository {
public:
    explicit ApiTimeTerminalRepository(std::shared_ptr<ExpressApiRepository> api);
    virtual ~ApiTimeTerminalRepository() = default;

    static inline const QString statusDataText = QStringLiteral("Failed to parse terminal status data: ");
    static inline const QString stampDataText = QStringLiteral("Failed to parse terminal stamp data: ");
    static inline const QString expiredText =
        QStringLiteral("Die Anmeldung am Terminal ist abgelaufen. Bitte erneut anmelden.");

    virtual QCoro::Task<TerminalStatus> getStatus(std::optional<int> branchNumber = std::nullopt);
    // Fails with TerminalStampException only, but for an unreadable successful answer.
    virtual QCoro::Task<TerminalStampResult> stamp(TerminalAction action, std::optional<int> branchNumber, QString pin,
                                                   QString email);
    virtual QCoro::Task<void> unlock(QString pin);
    virtual QCoro::Task<bool> setExitPin(QString pin);

    static bool isPinError(const QString &text);
    // The human part of the backend's error text (the message of a printed map), trimmed; none when empty.
    static std::optional<QString> serverMessage(const QString &text);
    static TerminalStampException mapStampError(const ApiError &error);

private:
    [[noreturn]] static void rethrowAsStampError();
    QCoro::Task<nlohmann::ordered_json> pinRequest(QString path, nlohmann::ordered_json body);

    std::shared_ptr<ExpressApiRepository> m_api;
};
