#pragma once

#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

// The process-wide map of workstation preferences and of values that one screen hands to another.
// Sign-in replaces it by an empty map so that nothing of the previous session survives.
QVariantMap &cache();

// The `cache()` keys of the workstation preferences, with the value type each holds there.
namespace CacheKey {
inline const QString keypadNumber = QStringLiteral("keypadNumber");                 // int
inline const QString darkMode = QStringLiteral("darkMode");                         // bool
inline const QString showWorkerStatistics = QStringLiteral("showWorkerStatistics"); // bool
inline const QString showPredictedRevenue = QStringLiteral("showPredictedRevenue"); // bool
inline const QString lastVersionNumber = QStringLiteral("lastVersionNumber");       // QString
inline const QString selectedStatus = QStringLiteral("selectedStatus");             // QList<int>
inline const QString selectedDeviceGroups = QStringLiteral("selectedDeviceGroups"); // QStringList
inline const QString sortDate = QStringLiteral("sortDate");                         // int: 0, 1 or 2
} // namespace CacheKey

// A preference that cannot be read from the store or saved from `cache()`; the text names the key.
class PreferenceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Copies the workstation preferences from the preference store into `cache()`, absent ones as their
// defaults. Throws PreferenceError, leaving `cache()` unchanged, when a stored value has a type the
// preference does not allow. A store that cannot be read at all counts as empty.
QCoro::Task<void> loadCache();

// Copies the preference entries of `cache()` back into the preference store. Throws PreferenceError at
// the first entry that is absent or of another type; writes issued before it stay issued.
QCoro::Task<void> saveCache();

// The preference store file (INI); tests point it at a temporary file. Empty means the platform default.
void setPreferenceStorePath(const QString &path);

// The dark-mode preference ("darkMode", the negated "morvantisLight") read straight from the store, for a
// reader that finds the cache emptied by a sign-in; none when absent. Throws PreferenceError when the
// stored value is no boolean or the store cannot be read.
std::optional<bool> readStoredDarkMode();

// One whole-number preference read straight from the store (texts of digits count too), for values
// that are never held in memory; none when absent. Throws PreferenceError when the stored value is no
// whole number or the store cannot be read.
std::optional<int> readStoredInteger(const QString &key);
// Throws PreferenceError when the store cannot be written.
void writeStoredInteger(const QString &key, int value);
// One text preference read straight from the store; none when absent. Throws PreferenceError when the
// stored value is no text or the store cannot be read.
std::optional<QString> readStoredText(const QString &key);
// Throws PreferenceError when the store cannot be written.
void writeStoredText(const QString &key, const QString &value);
