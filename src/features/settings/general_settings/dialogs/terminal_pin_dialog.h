#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QWidget>

class CustomTextField;
class DialogService;

// 4 to 8 digits.
const QRegularExpression &terminalExitPinPattern();

// Asks for a PIN twice, masked with an explicit reveal. The PIN is handed to the caller only; it is
// never shown in the clear unless revealed, nor logged.
class TerminalPinDialog : public QWidget {
    Q_OBJECT

public:
    struct Options {
        QString title;
        QString text;
        QRegularExpression pattern;
        QString errorText;
    };
    explicit TerminalPinDialog(Options options, QWidget *parent = nullptr);

    // Checks both fields; the PIN when they are valid and equal.
    std::optional<QString> confirm();

Q_SIGNALS:
    void accepted(const QString &pin);
    void cancelled();

private:
    Options m_options;
    CustomTextField *m_pin = nullptr;
    CustomTextField *m_repeat = nullptr;
};

// The PIN, or none when the dialog was closed without one.
QCoro::Task<std::optional<QString>> showTerminalPinDialog(QWidget *context, std::shared_ptr<DialogService> dialogs,
                                                          TerminalPinDialog::Options options);
