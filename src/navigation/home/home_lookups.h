#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

namespace home {

// What the home state holder asks of the backend. The application wires it to the job repository's
// return-card query; tests give a fake.
class HomeLookups {
public:
    virtual ~HomeLookups() = default;

    // The job number of the newest open job that carries this return card, or none. Failures are
    // thrown (API errors, or a job that cannot be read).
    virtual QCoro::Task<std::optional<QString>> jobNumberByReturnCard(const QString &returnCard) = 0;
};

// The workstation's memory of the last program version whose notes were shown.
class VersionMemory {
public:
    virtual ~VersionMemory() = default;

    // Reloads the workstation preferences and answers the remembered version, empty when none.
    virtual QCoro::Task<QString> lastVersionNumber() = 0;
    // Remembers `version` and saves the preferences.
    virtual QCoro::Task<void> rememberVersionNumber(const QString &version) = 0;
};

} // namespace home
