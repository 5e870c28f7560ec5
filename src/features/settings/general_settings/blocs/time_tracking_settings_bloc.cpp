/*
 * Loads, edits and saves the time tracking settings and sets the exit PIN of the terminal.
 * Requests run one at a time under m_busy: each coroutine sets it before its first wait and clears
 * it on success or in fail(). Edits go straight into the state, and a save sends what the state
 * then holds. Two free functions turn typed text into checked numbers.
 */
#include "features/settings/general_settings/blocs/time_tracking_settings_bloc.h"

#include "core/bloc/state_with_status.h"
#include "scheduled_work_repository/api_time_terminal_repository.h"
#include "scheduled_work_repository/scheduled_work_repository.h"

namespace settings {

std::optional<int> parseGpsRadius(const QString &text)
{
    bool readable = false;
    const int radius = text.trimmed().toInt(&readable);
    // Both limits are allowed: 10 and 5000 pass, 9 and 5001 do not. Surrounding blanks are trimmed
    // first, so " 50 " gives 50.
    if (!readable || radius < 10 || radius > 5000)
        return std::nullopt;
    return radius;
}

std::optional<int> parsePauseLimit(const QString &text)
{
    bool readable = false;
    const int minutes = text.trimmed().toInt(&readable);
    // Zero is a real limit and has to stay distinct from no value. The readable flag is needed for
    // that, because toInt also returns 0 for text it cannot convert.
    if (!readable || minutes < 0)
        return std::nullopt;
    return minutes;
}

TimeTrackingSettingsBloc::TimeTrackingSettingsBloc(std::shared_ptr<ScheduledWorkRepository> settings,
                                                   std::shared_ptr<ApiTimeTerminalRepository> terminal, QObject *parent)
    : Bloc<TimeTrackingSettingsState>(QStringLiteral("TimeTrackingSettingsBloc"), TimeTrackingSettingsState{}, parent)
    , m_settings(std::move(settings))
    , m_terminal(std::move(terminal))
{
}

void TimeTrackingSettingsBloc::add(const TimeTrackingSettingsEvent::LoadTimeTrackingSettings &)
{
    if (m_busy)
        return;
    run(onLoad(), QStringLiteral("LoadTimeTrackingSettings"));
}

void TimeTrackingSettingsBloc::add(const TimeTrackingSettingsEvent::ChangeTimeTrackingSettings &event)
{
    // Accepted while a request runs. It sets the status to loaded but leaves loadedOnce alone, so
    // an edit before the first load does not unlock saving.
    showSettings(TimeTrackingSettingsStatus::loaded, event.settings);
}

void TimeTrackingSettingsBloc::add(const TimeTrackingSettingsEvent::SaveTimeTrackingSettings &)
{
    if (m_busy || !state().loadedOnce)
        return;
    run(onSave(), QStringLiteral("SaveTimeTrackingSettings"));
}

void TimeTrackingSettingsBloc::add(const TimeTrackingSettingsEvent::SetTerminalExitPin &event)
{
    // Needs no loadedOnce, unlike a save: the PIN goes to the terminal repository and replaces no
    // stored settings.
    if (m_busy)
        return;
    run(onSetPin(event.pin), QStringLiteral("SetTerminalExitPin"));
}

QCoro::Task<void> TimeTrackingSettingsBloc::onLoad()
{
    m_busy = true;
    emitState(stateWithStatus(state(), TimeTrackingSettingsStatus::loading));
    try {
        TimeTrackingSettings loaded = co_await guard(m_settings->getTimeTrackingSettings());
        // Released before the new state goes out, so that a listener answering with another
        // request is not turned away.
        m_busy = false;
        TimeTrackingSettingsState next = stateWithStatus(state(), TimeTrackingSettingsStatus::loaded);
        next.settings = std::move(loaded);
        next.loadedOnce = true;
        emitState(next);
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Laden der Zeiterfassungs-Einstellungen "), error);
    }
}

QCoro::Task<void> TimeTrackingSettingsBloc::onSave()
{
    m_busy = true;
    emitState(stateWithStatus(state(), TimeTrackingSettingsStatus::loading));
    try {
        // A copy held by the coroutine, so edits arriving during the wait do not alter what is
        // being sent.
        TimeTrackingSettings toSave = state().settings;
        TimeTrackingSettings stored = co_await guard(m_settings->updateTimeTrackingSettings(toSave));
        m_busy = false;
        showSettings(TimeTrackingSettingsStatus::saved, std::move(stored));
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Speichern der Zeiterfassungs-Einstellungen "), error);
    }
}

// The PIN is taken by value because the coroutine outlives the event it came from; a reference
// would dangle after the first wait.
QCoro::Task<void> TimeTrackingSettingsBloc::onSetPin(QString pin)
{
    m_busy = true;
    emitState(stateWithStatus(state(), TimeTrackingSettingsStatus::loading));
    try {
        const bool isSet = co_await guard(m_terminal->setExitPin(pin));
        m_busy = false;
        // Read after the wait, so edits made meanwhile stay and only the PIN flag changes.
        TimeTrackingSettings settings = state().settings;
        settings.hasTerminalExitPin = isSet;
        showSettings(TimeTrackingSettingsStatus::saved, std::move(settings));
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Speichern des Terminal-PINs "), error);
    }
}

void TimeTrackingSettingsBloc::fail(const QString &context, const std::exception &error)
{
    // Without this, one failed request would block all later ones.
    m_busy = false;
    const QString text = logError(context, error);
    emitState(stateWithStatus(state(), TimeTrackingSettingsStatus::error, text));
}

void TimeTrackingSettingsBloc::showSettings(TimeTrackingSettingsStatus status, TimeTrackingSettings settings)
{
    TimeTrackingSettingsState next = stateWithStatus(state(), status);
    next.settings = std::move(settings);
    emitState(std::move(next));
}

} // namespace settings
