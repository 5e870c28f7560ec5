#include "features/settings/general_settings/dialogs/terminal_pin_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/style.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"

const QRegularExpression &terminalExitPinPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{4,8}$"));
    return pattern;
}

TerminalPinDialog::TerminalPinDialog(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("terminalPinDialogBody"));
    setMaximumWidth(500);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(m_options.title);
    title->setFont(scaledFont(title->font(), 1.4, QFont::Bold));
    layout->addWidget(title);
    auto *text = new QLabel(m_options.text);
    text->setWordWrap(true);
    text->setEnabled(false);
    layout->addWidget(text);
    const auto pinField = [this](const QString &label, const QString &name) {
        CustomTextField::Options field;
        field.label = label;
        field.keyboardType = CustomKeyboardType::integer;
        field.required = true;
        field.obscureText = true;
        field.revealToggle = true;
        auto *input = new CustomTextField(field);
        input->setObjectName(name);
        return input;
    };
    m_pin = pinField(QStringLiteral("PIN"), QStringLiteral("terminalPinField"));
    m_repeat = pinField(QStringLiteral("PIN wiederholen"), QStringLiteral("terminalPinRepeatField"));
    layout->addWidget(m_pin);
    layout->addWidget(m_repeat);
    auto *buttons = new QHBoxLayout();
    auto *confirmButton = new ContainerIconButton({.text = QStringLiteral("Festlegen"), .icon = IconKind::check});
    confirmButton->setObjectName(QStringLiteral("confirmPinButton"));
    connect(confirmButton, &QAbstractButton::clicked, this, [this] {
        if (const std::optional<QString> pin = confirm())
            Q_EMIT accepted(*pin);
    });
    auto *cancel = new ContainerIconButton(
        {.text = QStringLiteral("Abbrechen"), .icon = IconKind::cancel, .background = QColor(0xE5, 0x39, 0x35)});
    cancel->setObjectName(QStringLiteral("cancelPinButton"));
    connect(cancel, &QAbstractButton::clicked, this, &TerminalPinDialog::cancelled);
    buttons->addWidget(confirmButton);
    buttons->addWidget(cancel);
    layout->addSpacing(20);
    layout->addLayout(buttons);
}

std::optional<QString> TerminalPinDialog::confirm()
{
    const QString pin = m_pin->text();
    const bool valid = m_options.pattern.match(pin).hasMatch();
    const bool same = pin == m_repeat->text();
    if (!valid || !same) {
        auto *message = findChild<QLabel *>(QStringLiteral("terminalPinMessage"));
        if (!message) {
            message = new QLabel(this);
            message->setObjectName(QStringLiteral("terminalPinMessage"));
            message->setStyleSheet(QStringLiteral("color: #e53935"));
            static_cast<QVBoxLayout *>(layout())->insertWidget(4, message);
        }
        message->setText(valid ? QStringLiteral("Die PINs stimmen nicht überein") : m_options.errorText);
        return std::nullopt;
    }
    return pin;
}

QCoro::Task<std::optional<QString>> showTerminalPinDialog(QWidget *context, std::shared_ptr<DialogService> dialogs,
                                                          TerminalPinDialog::Options options)
{
    auto *body = new TerminalPinDialog(std::move(options));
    auto *dialog = new CustomDialog(body, context);
    dialog->setObjectName(QStringLiteral("terminalPinDialog"));
    auto chosen = std::make_shared<std::optional<QString>>();
    QObject::connect(body, &TerminalPinDialog::accepted, dialog, [dialog, chosen](const QString &pin) {
        *chosen = pin;
        dialog->accept();
    });
    QObject::connect(body, &TerminalPinDialog::cancelled, dialog, [dialog] { dialog->reject(); });
    const int result = co_await dialogs->showDialog(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}
