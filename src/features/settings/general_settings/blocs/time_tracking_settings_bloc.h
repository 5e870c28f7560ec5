#pragma once

#include <exception>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "scheduled_work_repository/models/time_tracking_settings.h"

class ApiTimeTerminalRepository;
class ScheduledWorkRepository;

namespace settings {

enum class TimeTrackingSettingsStatus { initial, loading, loaded, saved, error };

struct TimeTrackingSettingsState {
    TimeTrackingSettingsStatus status = TimeTrackingSettingsStatus::initial;
    TimeTrackingSettings settings{};
    // Whether the stored settings were loaded: only then may a save replace them.
    bool loadedOnce = false;
    std::optional<QString> message{};

    bool operator==(const TimeTrackingSettingsState &) const = default;
};

namespace TimeTrackingSettingsEvent {
struct LoadTimeTrackingSettings {};
struct ChangeTimeTrackingSettings {
    TimeTrackingSettings settings;
};
struct SaveTimeTrackingSettings {};
// The PIN is sent and forgotten: it never enters the state or the log.
struct SetTerminalExitPin {
    QString pin;
};
} // namespace TimeTrackingSettingsEvent

// Radius in metres from 10 to 5000; none otherwise.
std::optional<int> parseGpsRadius(const QString &text);
// A pause limit of 0 minutes or more; none for text that is no such number (an empty text is no limit,
// which the caller decides before).
std::optional<int> parsePauseLimit(const QString &text);

class TimeTrackingSettingsBloc : public Bloc<TimeTrackingSettingsState> {
    Q_OBJECT

public:
    TimeTrackingSettingsBloc(std::shared_ptr<ScheduledWorkRepository> settings,
                             std::shared_ptr<ApiTimeTerminalRepository> terminal, QObject *parent = nullptr);

    void add(const TimeTrackingSettingsEvent::LoadTimeTrackingSettings &event);
    void add(const TimeTrackingSettingsEvent::ChangeTimeTrackingSettings &event);
    // Ignored while a request runs and before the stored settings were loaded, so that the defaults
    // never overwrite them.
    void add(const TimeTrackingSettingsEvent::SaveTimeTrackingSettings &event);
    void add(const TimeTrackingSettingsEvent::SetTerminalExitPin &event);

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onSave();
    QCoro::Task<void> onSetPin(QString pin);
    // A request that failed: logged after `context`, and shown with its message.
    void fail(const QString &context, const std::exception &error);
    // The page's settings as the user or the backend left them, the state going to `status`.
    void showSettings(TimeTrackingSettingsStatus status, TimeTrackingSettings settings);

    std::shared_ptr<ScheduledWorkRepository> m_settings;
    std::shared_ptr<ApiTimeTerminalRepository> m_terminal;
    bool m_busy = false;
};

} // namespace settings
