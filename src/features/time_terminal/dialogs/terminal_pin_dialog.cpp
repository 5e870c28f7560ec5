#include "features/time_terminal/dialogs/terminal_pin_dialog.h"

#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"

namespace time_terminal {

TerminalPinDialog::Config TerminalPinDialog::workerPinConfig(const QString &workerName)
{
    return Config{QStringLiteral("Stempel-PIN festlegen"),
                  QStringLiteral("Mit diesem PIN stempelt sich ") + workerName +
                      QStringLiteral(" am Stempel-Terminal ein und aus. Der PIN besteht aus 4 bis 6 Ziffern und kann "
                                     "später nicht angezeigt, nur neu festgelegt werden."),
                  terminalPinPattern, QStringLiteral("Bitte 4 bis 6 Ziffern eingeben")};
}

TerminalPinDialog::Config TerminalPinDialog::exitPinConfig()
{
    return Config{QStringLiteral("Terminal-PIN festlegen"),
                  QStringLiteral("Mit diesem PIN wird das Stempel-Terminal verlassen oder dessen Filiale geändert. Er "
                                 "besteht aus 4 bis 8 Ziffern, ist unabhängig vom Kioskmode-PIN und kann später nicht "
                                 "angezeigt, nur neu festgelegt werden."),
                  terminalExitPinPattern, QStringLiteral("Bitte 4 bis 8 Ziffern eingeben")};
}

TerminalPinDialog::TerminalPinDialog(Config config, QWidget *parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    setObjectName(QStringLiteral("terminalPinDialog"));
    setMaximumWidth(500);
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 24);
    auto *head = new QHBoxLayout();
    QLabel *title = pageTitleLabel(m_config.title);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setWordWrap(true);
    auto *close = new QToolButton();
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(kitIcon(IconKind::cancel, themeColors().onSurface));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &TerminalPinDialog::closeRequested);
    head->addWidget(title, 1);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);
    auto *text = new QLabel(m_config.text);
    text->setObjectName(QStringLiteral("textLabel"));
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    layout->addWidget(text);

    m_pin = makeField({.label = QStringLiteral("PIN"),
                       .objectName = QStringLiteral("pinField"),
                       .keyboardType = CustomKeyboardType::integer,
                       .required = true,
                       .obscureText = true,
                       .validator = [this]() -> std::optional<QString> {
                           if (!m_config.pattern.match(m_pin->text().trimmed()).hasMatch())
                               return m_config.errorText;
                           return std::nullopt;
                       }});
    m_repeat = makeField({.label = QStringLiteral("PIN wiederholen"),
                          .objectName = QStringLiteral("repeatPinField"),
                          .keyboardType = CustomKeyboardType::integer,
                          .required = true,
                          .obscureText = true,
                          .validator = [this]() -> std::optional<QString> {
                              if (m_repeat->text().trimmed() != m_pin->text().trimmed())
                                  return QStringLiteral("Die PINs stimmen nicht überein");
                              return std::nullopt;
                          }});
    connect(m_pin, &CustomTextField::submitted, this, [this] { m_repeat->focusInput(Qt::TabFocusReason); });
    connect(m_repeat, &CustomTextField::submitted, this, &TerminalPinDialog::save);
    layout->addWidget(m_pin);
    layout->addWidget(m_repeat);
    layout->addSpacing(40);
    auto *saveButton = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("PIN"), .icon = IconKind::inventory});
    saveButton->setObjectName(QStringLiteral("savePinButton"));
    connect(saveButton, &QAbstractButton::clicked, this, &TerminalPinDialog::save);
    layout->addWidget(saveButton, 0, Qt::AlignLeft);
}

void TerminalPinDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] { m_pin->focusInput(Qt::OtherFocusReason); });
}

void TerminalPinDialog::save()
{
    // Both fields report their own message, so each problem shows under the field it concerns.
    const bool secondOk = !m_repeat->validate().has_value();
    const bool firstOk = !m_pin->validate().has_value();
    if (firstOk && secondOk)
        Q_EMIT saved(m_pin->text().trimmed());
}

QCoro::Task<std::optional<QString>> showTerminalPinDialog(QWidget *context, DialogService &dialogs,
                                                          TerminalPinDialog::Config config)
{
    auto *body = new TerminalPinDialog(std::move(config));
    auto *dialog = new CustomDialog(body, context);
    dialog->setObjectName(QStringLiteral("terminalPinDialogFrame"));
    auto pin = std::make_shared<std::optional<QString>>();
    QObject::connect(body, &TerminalPinDialog::saved, dialog, [dialog, pin](const QString &value) {
        *pin = value;
        dialog->done(QDialog::Accepted);
    });
    QObject::connect(body, &TerminalPinDialog::closeRequested, dialog, [dialog] { dialog->done(QDialog::Rejected); });
    const int result = co_await dialogs.showDialog(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *pin;
}

QCoro::Task<std::optional<QString>> showTerminalPinDialog(QWidget *context, DialogService &dialogs,
                                                          const QString &workerName)
{
    TerminalPinDialog::Config config = TerminalPinDialog::workerPinConfig(workerName);
    co_return co_await showTerminalPinDialog(context, dialogs, std::move(config));
}

} // namespace time_terminal
