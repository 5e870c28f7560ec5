#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

// The process-wide map of workstation preferences and of values that one screen hands to another.
// Sign-in replaces it by an empty map so that nothing of the previous session survives.
QVariantMap &cache();

// Copies the workstation preferences from the preference store into `cache()`. Throws
// PreferenceError when a stored value has a type the preference does not allow.
QCoro::Task<void> loadCache();

// Copies the preference entries of `cache()` back into the preference store. Throws PreferenceError at
// the first entry that is absent or of another type; writes issued before it stay issued.
QCoro::Task<void> saveCache();

// The preference store file; tests point it at a temporary file. Empty means the platform default.
void setPreferenceStorePath(const QString &path);
