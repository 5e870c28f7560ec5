#pragma once

#include <exception>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"

namespace settings {

enum class LocalSettingsStatus { initial, loading, loaded, saved, error };

// The four values of this workstation: its signature-pad number, dark mode and the dashboard switches.
struct LocalSettingsState {
    LocalSettingsStatus status = LocalSettingsStatus::initial;
    // None until the preferences were read: a page must never offer a pad number nobody stored.
    std::optional<int> keypadNumber{};
    bool darkMode = false;
    bool showWorkerStatistics = true;
    bool showPredictedRevenue = true;
    std::optional<QString> message{};
    // True when the failure happened while loading, false while saving; not part of the equality.
    std::optional<bool> errorLoading{};

    bool operator==(const LocalSettingsState &other) const
    {
        return status == other.status && keypadNumber == other.keypadNumber && darkMode == other.darkMode &&
               showWorkerStatistics == other.showWorkerStatistics &&
               showPredictedRevenue == other.showPredictedRevenue && message == other.message;
    }
};

struct LoadLocalSettings {};

// A switch of the page; only the switch's own value is given.
struct ChangeValue {
    std::optional<bool> darkMode{};
    std::optional<bool> showWorkerStatistics{};
    std::optional<bool> showPredictedRevenue{};
};

struct SaveLocalSettings {
    int keypadNumber = 1;
    bool darkMode = false;
    bool showWorkerStatistics = true;
    bool showPredictedRevenue = true;
};

// The workstation settings page. Values reach `cache()` and the preference store only on saving; the
// page switches the theme once the save is reported.
class LocalSettingsBloc : public Bloc<LocalSettingsState> {
    Q_OBJECT

public:
    explicit LocalSettingsBloc(QObject *parent = nullptr);

    void add(const LoadLocalSettings &event);
    void add(const ChangeValue &event);
    void add(const SaveLocalSettings &event);

    // The smallest pad number a workstation can pair with: requests go to the pad of the same number,
    // and no pad is numbered 0 or below.
    static constexpr int firstPadNumber = 1;
    // The pad number typed into the page, or none when the text is no whole number of 1 or more.
    static std::optional<int> readPadNumber(const QString &text);

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onSave(SaveLocalSettings event);
    // A load (`loading`) or save that failed, with the failure's message.
    void fail(const std::exception &error, bool loading);
};

} // namespace settings
