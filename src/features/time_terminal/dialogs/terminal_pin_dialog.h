#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QWidget>

class CustomTextField;
class DialogService;

namespace time_terminal {

// 4 to 6 digits: a worker's stamping PIN.
inline const QRegularExpression terminalPinPattern{QStringLiteral("^[0-9]{4,6}$")};
// 4 to 8 digits: the terminal's exit PIN.
inline const QRegularExpression terminalExitPinPattern{QStringLiteral("^[0-9]{4,8}$")};

// Asks for a new PIN twice and closes with it; it never shows an existing PIN and talks to no backend.
// Used by the worker editor (stamping PIN) and the time-tracking settings page (exit PIN).
class TerminalPinDialog : public QWidget {
    Q_OBJECT

public:
    struct Config {
        QString title;
        QString text;
        QRegularExpression pattern;
        QString errorText;
    };

    explicit TerminalPinDialog(Config config, QWidget *parent = nullptr);

    // The stamping PIN of the worker named `workerName`.
    static Config workerPinConfig(const QString &workerName);
    // The terminal's exit PIN.
    static Config exitPinConfig();

    CustomTextField *pinField() const { return m_pin; }
    CustomTextField *repeatField() const { return m_repeat; }
    // Validates both fields; emits `saved` with the trimmed PIN when both hold.
    void save();

Q_SIGNALS:
    void saved(const QString &pin);
    void closeRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    Config m_config;
    CustomTextField *m_pin = nullptr;
    CustomTextField *m_repeat = nullptr;
};

// Opens the dialog in the shared frame; the new PIN (trimmed digits), or none when closed without saving.
QCoro::Task<std::optional<QString>> showTerminalPinDialog(QWidget *context, DialogService &dialogs,
                                                          TerminalPinDialog::Config config);
// The worker editor's form: the stamping PIN of the worker named `workerName`.
QCoro::Task<std::optional<QString>> showTerminalPinDialog(QWidget *context, DialogService &dialogs,
                                                          const QString &workerName);

} // namespace time_terminal
