#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QWidget>

#include "features/time_terminal/blocs/time_terminal_bloc.h"
#include "navigation/session_holders.h"

class CustomTextField;
class QLabel;
class QStackedLayout;
class QTimer;
class QToolButton;
class QHBoxLayout;
class QVBoxLayout;
class ContainerIconButton;
class ThemeRedraw;

namespace time_terminal {

struct TimeTerminalServices {
    std::shared_ptr<DialogService> dialogs{};
    std::function<QDateTime()> clock{};
    std::chrono::milliseconds refreshInterval{30000};

    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTime(); }
};

// The full-screen stamping terminal: the shop's name, a large clock, who is present and one tile per
// employee. It stands unattended: the back arrow, Escape and closing the window are one attempt to
// leave, which needs the shop's exit PIN (or none, while the shop has none yet).
class TimeTerminalScreen : public QWidget {
    Q_OBJECT

public:
    enum class ExitPurpose { exit, changeBranch };

    TimeTerminalScreen(TimeTerminalBloc &bloc, QString shopName, bool admin, TimeTerminalServices services,
                       QWidget *parent = nullptr);
    ~TimeTerminalScreen() override;

    // A way out was asked for (back arrow, Escape, window close): leaves when allowed, else asks for the PIN.
    void requestLeave();
    void openExitOverlay(ExitPurpose purpose);
    std::optional<ExitPurpose> exitPurpose() const { return m_exitPurpose; }
    bool canLeave() const;
    void tick();
    QCoro::Task<void> openEmployee(TerminalEmployee employee);

Q_SIGNALS:
    // The page was left; it is popped from its stack when it stands on one.
    void left();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState();
    void render();
    void renderOverlay();
    QWidget *buildHeader(const TimeTerminalState &state, bool small);
    QWidget *buildBody(const TimeTerminalState &state, bool small);
    QWidget *buildEmployeeGrid(const TimeTerminalState &state, bool small);
    QToolButton *employeeTile(const TerminalEmployee &employee, bool small);
    void addOverlayTexts(QVBoxLayout *column, bool firstRun);
    QHBoxLayout *overlayButtons(bool firstRun);
    void closeExitOverlay();
    // False, with the format error shown, when `pin` cannot be an exit PIN.
    bool acceptsPinFormat(const QString &pin);
    QCoro::Task<void> confirmExitPin();
    QCoro::Task<void> saveFirstExitPin();
    QCoro::Task<void> askForBranch();
    void leave();
    bool narrow() const;

    TimeTerminalBloc &m_bloc;
    QString m_shopName;
    bool m_admin;
    TimeTerminalServices m_services;
    QDateTime m_now;
    QTimer *m_clockTimer = nullptr;
    QTimer *m_refreshTimer = nullptr;
    bool m_branchDialogOpen = false;
    std::optional<ExitPurpose> m_exitPurpose;
    bool m_exitAllowed = false;
    bool m_busy = false;
    bool m_left = false;
    std::optional<QString> m_pinError;
    TimeTerminalStatus m_lastStatus = TimeTerminalStatus::initial;
    bool m_lastHasExitPin = true;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_overlay = nullptr;
    QLabel *m_clockLabel = nullptr;
    QLabel *m_dateLabel = nullptr;
    CustomTextField *m_exitPin = nullptr;
    CustomTextField *m_newPin = nullptr;
    CustomTextField *m_repeatPin = nullptr;
    ThemeRedraw *m_themeRedraw = nullptr;
};

// The settings entry's page: a new holder on the shared client, loaded at once.
QWidget *buildTimeTerminalPage(std::shared_ptr<ExpressApiRepository> api, std::shared_ptr<DialogService> dialogs,
                               QString shopName, bool admin);

} // namespace time_terminal
