#pragma once

#include <chrono>
#include <optional>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "scheduled_work_repository/models/terminal_records.h"

class DialogService;
class QHBoxLayout;
class QLabel;
class QTimer;
class QVBoxLayout;
class ThemeRedraw;

namespace time_terminal {

class TimeTerminalBloc;

// What a stamp dialog reports to the terminal: the stamped employee, or why stamping was not possible.
struct TerminalStampDialogResult {
    std::optional<TerminalEmployee> employee;
    std::optional<QString> message;
};

// How long the stamp dialog waits without input, and after a stamp, before it closes itself.
struct TerminalStampTiming {
    std::chrono::milliseconds idle{30000};
    std::chrono::milliseconds success{3000};
};

// One employee stamps with the personal PIN: keypad or keyboard, then one of the actions the present
// state allows. Closes by itself 3 s after a stamp and after 30 s without input.
class TerminalStampDialog : public QWidget {
    Q_OBJECT

public:
    enum class Phase { pin, sending, success, noPin };

    TerminalStampDialog(TimeTerminalBloc &bloc, TerminalEmployee employee, TerminalStampTiming timing = {},
                        QWidget *parent = nullptr);

    Phase phase() const { return m_phase; }
    int pinLength() const { return int(m_pin.size()); }
    // A keypad key: "0" to "9", "clear" or "back".
    void input(const QString &key);
    void stamp(TerminalAction action);

Q_SIGNALS:
    // Exactly once; none: closed without a stamp and without anything to report.
    void closeWith(std::optional<TerminalStampDialogResult> result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> send(TerminalAction action);
    void close(std::optional<TerminalStampDialogResult> result);
    void restartIdle();
    void inlineError(const QString &text);
    void render();
    QHBoxLayout *buildHead();
    void addSuccess(QVBoxLayout *column);
    void addNoPin(QVBoxLayout *column);
    void addPinEntry(QVBoxLayout *column);
    QVBoxLayout *buildActions();
    QWidget *buildKeypad();
    QList<TerminalAction> actions() const;

    QPointer<TimeTerminalBloc> m_bloc;
    TerminalEmployee m_employee;
    Phase m_phase;
    QString m_pin; // never logged
    std::optional<QString> m_error;
    QString m_successMessage;
    std::optional<TerminalEmployee> m_stamped;
    QTimer *m_idle = nullptr;
    QTimer *m_successTimer = nullptr;
    bool m_closed = false;
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_content = nullptr;
    ThemeRedraw *m_themeRedraw = nullptr;
};

// Opens the dialog in the shared frame; a tap outside closes it with none.
QCoro::Task<std::optional<TerminalStampDialogResult>>
showTerminalStampDialog(QWidget *context, DialogService &dialogs, TimeTerminalBloc &bloc, TerminalEmployee employee);

} // namespace time_terminal
