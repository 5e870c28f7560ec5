#include "core/local_cache.h"

#include <limits>
#include <memory>
#include <optional>

#include <QSettings>

#include "core/logging/logger.h"

namespace {

const QString signatureKey = QStringLiteral("morvantisSignature");
const QString lightKey = QStringLiteral("morvantisLight");
const QString showUserStatKey = QStringLiteral("morvantisShowUserStat");
const QString showIncomeStatKey = QStringLiteral("morvantisShowIncomeStat");
const QString lastVersionKey = QStringLiteral("lastVersionNumber");
const QString selectedStatusKey = QStringLiteral("selectedStatus");
const QString selectedDeviceGroupsKey = QStringLiteral("selectedDeviceGroups");
const QString sortDateKey = QStringLiteral("sortDate");

QString &storePath()
{
    static QString path;
    return path;
}

std::unique_ptr<QSettings> openStore()
{
    if (storePath().isEmpty())
        return std::make_unique<QSettings>();
    return std::make_unique<QSettings>(storePath(), QSettings::IniFormat);
}

// A store that cannot be written must not pass for saved.
void syncStore(QSettings &store)
{
    store.sync();
    if (store.status() != QSettings::NoError)
        throw PreferenceError("preference store cannot be written");
}

// Invalid for a key the store does not hold.
QVariant readStoredValue(const QString &key)
{
    const std::unique_ptr<QSettings> store = openStore();
    if (store->status() != QSettings::NoError)
        throw PreferenceError("preference store cannot be read");
    return store->value(key);
}

void writeStoredValue(const QString &key, const QVariant &value)
{
    const std::unique_ptr<QSettings> store = openStore();
    store->setValue(key, value);
    syncStore(*store);
}

[[noreturn]] void failLoad(const QString &key, const char *expected)
{
    throw PreferenceError(
        QStringLiteral("stored preference %1 is not %2").arg(key, QLatin1String(expected)).toStdString());
}

[[noreturn]] void failSave(const QString &key, const char *expected)
{
    throw PreferenceError(
        QStringLiteral("cache entry %1 is absent or not %2").arg(key, QLatin1String(expected)).toStdString());
}

bool isIntegral(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

std::optional<int> wholeNumber(const QVariant &value)
{
    if (isIntegral(value)) {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        if (ok && number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
            return int(number);
        return std::nullopt;
    }
    if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const int number = value.toString().toInt(&ok);
        if (ok)
            return number;
    }
    return std::nullopt;
}

// Text-based stores (INI files, the registry's string values) give back every scalar as text, so the
// stored type is recognised from the text where the native type is gone.
std::optional<bool> boolean(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

// An INI store gives a one-element list back as a plain text.
std::optional<QStringList> textList(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() == QMetaType::QString)
        return QStringList{value.toString()};
    if (value.typeId() == QMetaType::QVariantList) {
        QStringList texts;
        for (const QVariant &item : value.toList()) {
            if (item.typeId() != QMetaType::QString)
                return std::nullopt;
            texts.append(item.toString());
        }
        return texts;
    }
    return std::nullopt;
}

// A value the store could not decode (a damaged entry) comes back invalid, like an absent one, and so
// gets its default.
QVariant stored(const QSettings &store, const QString &key)
{
    return store.value(key);
}

struct Preferences {
    int keypadNumber = 1;
    bool light = true;
    bool showUserStat = true;
    bool showIncomeStat = true;
    QString lastVersionNumber;
    QList<int> selectedStatus;
    QStringList selectedDeviceGroups;
    int sortDate = 0;
};

Preferences readPreferences(const QSettings &store)
{
    Preferences preferences;
    if (const QVariant value = stored(store, signatureKey); value.isValid()) {
        const std::optional<int> number = wholeNumber(value);
        if (!number)
            failLoad(signatureKey, "an integer");
        preferences.keypadNumber = *number;
    }
    const auto readBool = [&store](const QString &key, bool &target) {
        if (const QVariant value = stored(store, key); value.isValid()) {
            const std::optional<bool> flag = boolean(value);
            if (!flag)
                failLoad(key, "a boolean");
            target = *flag;
        }
    };
    readBool(lightKey, preferences.light);
    readBool(showUserStatKey, preferences.showUserStat);
    readBool(showIncomeStatKey, preferences.showIncomeStat);
    if (const QVariant value = stored(store, lastVersionKey); value.isValid()) {
        if (value.typeId() != QMetaType::QString)
            failLoad(lastVersionKey, "a text");
        preferences.lastVersionNumber = value.toString();
    }
    if (const QVariant value = stored(store, selectedStatusKey); value.isValid()) {
        const std::optional<QStringList> texts = textList(value);
        if (!texts)
            failLoad(selectedStatusKey, "a list of texts");
        for (const QString &text : *texts) {
            bool ok = false;
            const int status = text.toInt(&ok);
            if (!ok)
                failLoad(selectedStatusKey, "a list of whole numbers");
            preferences.selectedStatus.append(status);
        }
    }
    if (const QVariant value = stored(store, selectedDeviceGroupsKey); value.isValid()) {
        const std::optional<QStringList> texts = textList(value);
        if (!texts)
            failLoad(selectedDeviceGroupsKey, "a list of texts");
        preferences.selectedDeviceGroups = *texts;
    }
    if (const QVariant value = stored(store, sortDateKey); value.isValid()) {
        // An earlier program version kept the sort mode as a boolean.
        if (const std::optional<bool> flag = boolean(value))
            preferences.sortDate = *flag ? 1 : 0;
        else if (const std::optional<int> number = wholeNumber(value))
            preferences.sortDate = *number;
        else
            failLoad(sortDateKey, "an integer");
    }
    return preferences;
}

std::optional<QList<int>> integerList(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<QList<int>>())
        return value.value<QList<int>>();
    if (value.typeId() == QMetaType::QVariantList) {
        QList<int> numbers;
        for (const QVariant &item : value.toList()) {
            if (!isIntegral(item))
                return std::nullopt;
            const std::optional<int> number = wholeNumber(item);
            if (!number)
                return std::nullopt;
            numbers.append(*number);
        }
        return numbers;
    }
    return std::nullopt;
}

int requireInt(const QString &key)
{
    const QVariant value = cache().value(key);
    const std::optional<int> number = isIntegral(value) ? wholeNumber(value) : std::nullopt;
    if (!number)
        failSave(key, "an integer");
    return *number;
}

bool requireBool(const QString &key)
{
    const QVariant value = cache().value(key);
    if (value.typeId() != QMetaType::Bool)
        failSave(key, "a boolean");
    return value.toBool();
}

} // namespace

QVariantMap &cache()
{
    static QVariantMap map;
    return map;
}

void setPreferenceStorePath(const QString &path)
{
    storePath() = path;
}

QCoro::Task<void> loadCache()
{
    const std::unique_ptr<QSettings> store = openStore();
    Preferences preferences;
    if (store->status() == QSettings::NoError)
        preferences = readPreferences(*store);
    else
        logger().warning(QStringLiteral("preference store unreadable, using defaults"));

    QVariantMap &map = cache();
    map.insert(CacheKey::keypadNumber, preferences.keypadNumber);
    map.insert(CacheKey::darkMode, !preferences.light);
    map.insert(CacheKey::showWorkerStatistics, preferences.showUserStat);
    map.insert(CacheKey::showPredictedRevenue, preferences.showIncomeStat);
    map.insert(CacheKey::lastVersionNumber, preferences.lastVersionNumber);
    map.insert(CacheKey::selectedStatus, QVariant::fromValue(preferences.selectedStatus));
    map.insert(CacheKey::selectedDeviceGroups, preferences.selectedDeviceGroups);
    map.insert(CacheKey::sortDate, preferences.sortDate);
    co_return;
}

QCoro::Task<void> saveCache()
{
    const std::unique_ptr<QSettings> store = openStore();
    store->setValue(signatureKey, requireInt(CacheKey::keypadNumber));
    store->setValue(lightKey, !requireBool(CacheKey::darkMode));
    store->setValue(showUserStatKey, requireBool(CacheKey::showWorkerStatistics));
    store->setValue(showIncomeStatKey, requireBool(CacheKey::showPredictedRevenue));

    const QVariant version = cache().value(CacheKey::lastVersionNumber);
    if (version.typeId() != QMetaType::QString)
        failSave(CacheKey::lastVersionNumber, "a text");
    store->setValue(lastVersionKey, version.toString());

    const std::optional<QList<int>> statuses = integerList(cache().value(CacheKey::selectedStatus));
    if (!statuses)
        failSave(CacheKey::selectedStatus, "a list of integers");
    QStringList statusTexts;
    for (const int status : *statuses)
        statusTexts.append(QString::number(status));
    store->setValue(selectedStatusKey, statusTexts);

    QStringList deviceGroups;
    if (const QVariant groups = cache().value(CacheKey::selectedDeviceGroups); groups.isValid()) {
        const std::optional<QStringList> texts = textList(groups);
        if (!texts || groups.typeId() == QMetaType::QString)
            failSave(CacheKey::selectedDeviceGroups, "a list of texts");
        deviceGroups = *texts;
    }
    store->setValue(selectedDeviceGroupsKey, deviceGroups);

    store->setValue(sortDateKey, requireInt(CacheKey::sortDate));
    syncStore(*store);
    logger().info(QStringLiteral("saved cache"));
    co_return;
}

std::optional<bool> readStoredDarkMode()
{
    const QVariant value = readStoredValue(lightKey);
    if (!value.isValid())
        return std::nullopt;
    const std::optional<bool> light = boolean(value);
    if (!light)
        failLoad(lightKey, "a boolean");
    return !*light;
}

std::optional<int> readStoredInteger(const QString &key)
{
    const QVariant value = readStoredValue(key);
    if (!value.isValid())
        return std::nullopt;
    const std::optional<int> number = wholeNumber(value);
    if (!number)
        failLoad(key, "a whole number");
    return number;
}

void writeStoredInteger(const QString &key, int value)
{
    writeStoredValue(key, value);
}

std::optional<QString> readStoredText(const QString &key)
{
    const QVariant value = readStoredValue(key);
    if (!value.isValid())
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        failLoad(key, "a text");
    return value.toString();
}

void writeStoredText(const QString &key, const QString &value)
{
    writeStoredValue(key, value);
}
