#include "features/settings/blocs/local_settings_bloc.h"

#include "core/local_cache.h"
#include "core/utils/shown_error.h"

namespace settings {

LocalSettingsBloc::LocalSettingsBloc(QObject *parent)
    : Bloc<LocalSettingsState>(QStringLiteral("LocalSettingsBloc"), {}, parent)
{
}

std::optional<int> LocalSettingsBloc::readPadNumber(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok);
    if (!ok || number < firstPadNumber)
        return std::nullopt;
    return number;
}

void LocalSettingsBloc::add(const LoadLocalSettings &)
{
    run(onLoad(), QStringLiteral("LoadLocalSettings"));
}

void LocalSettingsBloc::add(const ChangeValue &event)
{
    LocalSettingsState next = state();
    next.status = LocalSettingsStatus::loaded;
    next.darkMode = event.darkMode.value_or(next.darkMode);
    next.showWorkerStatistics = event.showWorkerStatistics.value_or(next.showWorkerStatistics);
    next.showPredictedRevenue = event.showPredictedRevenue.value_or(next.showPredictedRevenue);
    emitState(next);
}

void LocalSettingsBloc::add(const SaveLocalSettings &event)
{
    run(onSave(event), QStringLiteral("SaveLocalSettings"));
}

QCoro::Task<void> LocalSettingsBloc::onLoad()
{
    LocalSettingsState loading = state();
    loading.status = LocalSettingsStatus::loading;
    emitState(loading);
    try {
        co_await guard(loadCache());
        const QVariantMap &values = cache();
        LocalSettingsState loaded = state();
        loaded.status = LocalSettingsStatus::initial;
        loaded.keypadNumber = values.value(CacheKey::keypadNumber).toInt();
        loaded.darkMode = values.value(CacheKey::darkMode).toBool();
        loaded.showWorkerStatistics = values.value(CacheKey::showWorkerStatistics).toBool();
        loaded.showPredictedRevenue = values.value(CacheKey::showPredictedRevenue).toBool();
        emitState(loaded);
    } catch (const std::exception &error) {
        fail(error, true);
    }
}

QCoro::Task<void> LocalSettingsBloc::onSave(SaveLocalSettings event)
{
    LocalSettingsState loading = state();
    loading.status = LocalSettingsStatus::loading;
    emitState(loading);
    try {
        QVariantMap &values = cache();
        values.insert(CacheKey::keypadNumber, event.keypadNumber);
        values.insert(CacheKey::darkMode, event.darkMode);
        values.insert(CacheKey::showWorkerStatistics, event.showWorkerStatistics);
        values.insert(CacheKey::showPredictedRevenue, event.showPredictedRevenue);
        co_await guard(saveCache());
        LocalSettingsState saved = state();
        saved.status = LocalSettingsStatus::saved;
        saved.keypadNumber = event.keypadNumber;
        saved.message.reset();
        emitState(saved);
    } catch (const std::exception &error) {
        fail(error, false);
    }
}

void LocalSettingsBloc::fail(const std::exception &error, bool loading)
{
    LocalSettingsState failed = state();
    failed.status = LocalSettingsStatus::error;
    failed.message = shownErrorText(error);
    failed.errorLoading = loading;
    emitState(failed);
}

} // namespace settings
