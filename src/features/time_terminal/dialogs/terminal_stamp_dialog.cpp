#include "features/time_terminal/dialogs/terminal_stamp_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/display_elements.h"
#include "components/font_scale.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "components/theme_redraw.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "core/utils/enum_texts.h"
#include "core/utils/enum_values.h"
#include "features/time_terminal/blocs/terminal_texts.h"
#include "features/time_terminal/blocs/time_terminal_bloc.h"
#include "features/time_terminal/screens/terminal_avatar.h"
#include "scheduled_work_repository/api_time_terminal_repository.h"

namespace time_terminal {

namespace {

const QString stampFailedText = QStringLiteral("Beim Stempeln ist ein Fehler aufgetreten. Bitte versuche es erneut.");

class StampPinDots : public QWidget {
public:
    explicit StampPinDots(int filled, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_filled(filled)
    {
        setObjectName(QStringLiteral("pinDots"));
        setFixedSize(6 * 30, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int i = 0; i < 6; ++i) {
            const QRectF dot(6 + i * 30, 3, 18, 18);
            if (i < m_filled) {
                painter.setPen(QPen(themeColors().primary, 2));
                painter.setBrush(themeColors().primary);
            } else {
                QColor outline = QColor(0x9E, 0x9E, 0x9E);
                outline.setAlphaF(i < 4 ? 0.7 : 0.35);
                painter.setPen(QPen(outline, 2));
                painter.setBrush(Qt::NoBrush);
            }
            painter.drawEllipse(dot.adjusted(1, 1, -1, -1));
        }
    }

private:
    int m_filled;
};

QString stampActionLabel(TerminalAction action)
{
    static constexpr std::array labels{"Einstempeln", "Ausstempeln", "Pause", "Weiter"};
    return enumText(action, labels, QStringLiteral("Weiter"));
}

QColor stampActionColour(TerminalAction action)
{
    const QColor green(0x4C, 0xAF, 0x50);
    const QColor amber(0xFF, 0xA0, 0x00); // amber 700
    const std::array colours{green, QColor(0xF4, 0x43, 0x36), amber, green};
    return enumValue(action, colours, amber);
}

IconKind stampActionIcon(TerminalAction action)
{
    static constexpr std::array icons{IconKind::chevronRight, IconKind::arrowBack, IconKind::receipt, IconKind::check};
    return enumValue(action, icons, IconKind::check);
}

} // namespace

TerminalStampDialog::TerminalStampDialog(TimeTerminalBloc &bloc, TerminalEmployee employee, TerminalStampTiming timing,
                                         QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_employee(std::move(employee))
    , m_phase(m_employee.hasTerminalPin ? Phase::pin : Phase::noPin)
{
    m_themeRedraw = new ThemeRedraw(this, [this] { render(); });
    setObjectName(QStringLiteral("terminalStampDialog"));
    setFocusPolicy(Qt::StrongFocus);
    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(timing.idle);
    connect(m_idle, &QTimer::timeout, this, [this] { close(std::nullopt); });
    m_successTimer = new QTimer(this);
    m_successTimer->setSingleShot(true);
    m_successTimer->setInterval(timing.success);
    connect(m_successTimer, &QTimer::timeout, this, [this] {
        close(TerminalStampDialogResult{m_stamped, std::nullopt});
    });
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 20, 24, 24);
    restartIdle();
    render();
}

void TerminalStampDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

QList<TerminalAction> TerminalStampDialog::actions() const
{
    return m_employee.availableActions(m_bloc ? m_bloc->state().pausesEnabled : false);
}

void TerminalStampDialog::restartIdle()
{
    m_idle->start();
}

void TerminalStampDialog::close(std::optional<TerminalStampDialogResult> result)
{
    if (m_closed)
        return;
    m_closed = true;
    m_idle->stop();
    m_successTimer->stop();
    Q_EMIT closeWith(std::move(result));
}

void TerminalStampDialog::input(const QString &key)
{
    if (m_phase != Phase::pin || m_closed)
        return;
    restartIdle();
    if (key == QStringLiteral("clear")) {
        m_pin.clear();
    } else if (key == QStringLiteral("back")) {
        m_pin.chop(1);
    } else if (m_pin.size() < 6) {
        m_pin += key;
        m_error.reset();
    }
    render();
}

void TerminalStampDialog::keyPressEvent(QKeyEvent *event)
{
    if (m_phase != Phase::pin) {
        QWidget::keyPressEvent(event);
        return;
    }
    const QString text = event->text();
    if (text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')) {
        input(text);
    } else if (event->key() == Qt::Key_Backspace) {
        input(QStringLiteral("back"));
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QList<TerminalAction> available = actions();
        if (available.size() == 1 && m_pin.size() >= 4)
            stamp(available.first());
    } else {
        QWidget::keyPressEvent(event);
    }
}

void TerminalStampDialog::stamp(TerminalAction action)
{
    if (m_phase != Phase::pin || m_pin.size() < 4 || m_closed)
        return;
    send(action);
}

void TerminalStampDialog::inlineError(const QString &text)
{
    restartIdle();
    m_phase = Phase::pin;
    m_pin.clear();
    m_error = text;
    render();
}

QCoro::Task<void> TerminalStampDialog::send(TerminalAction action)
{
    QPointer<TerminalStampDialog> self(this);
    m_idle->stop();
    m_phase = Phase::sending;
    m_error.reset();
    render();
    std::shared_ptr<ApiTimeTerminalRepository> terminal = m_bloc->terminalRepository();
    const std::optional<int> branch =
        m_bloc->state().branch ? std::optional<int>(m_bloc->state().branch->branchNumber) : std::nullopt;
    const QString pin = m_pin;
    const QString email = m_employee.email;
    try {
        const TerminalStampResult result = co_await terminal->stamp(action, branch, pin, email);
        if (!self || self->m_closed)
            co_return;
        if (self->m_bloc)
            self->m_bloc->add(TimeTerminalEmployeeStamped{result.employee});
        QDateTime time = QDateTime::currentDateTime();
        if (action == TerminalAction::start && result.trackedTime)
            time = result.trackedTime->startTime;
        else if (action == TerminalAction::stop && result.trackedTime && result.trackedTime->endTime)
            time = *result.trackedTime->endTime;
        else if (action == TerminalAction::pauseStart && result.employee.since)
            time = *result.employee.since;
        self->m_phase = Phase::success;
        self->m_pin.clear();
        self->m_stamped = result.employee;
        self->m_successMessage = terminalSuccessMessage(action, self->m_employee.firstName, time.toLocalTime());
        self->render();
        self->m_successTimer->start();
    } catch (const TerminalStampException &failure) {
        if (!self || self->m_closed)
            co_return;
        // The exception's text carries the backend's message, never the PIN.
        logger().warning(QStringLiteral("Stempeln am Terminal fehlgeschlagen: ") + failure.toString());
        switch (failure.failure()) {
        case TerminalStampFailure::wrongPin:
            self->inlineError(QStringLiteral("PIN ist falsch."));
            break;
        case TerminalStampFailure::lockedOut:
            self->inlineError(failure.message().value_or(
                QStringLiteral("Zu viele Fehlversuche. Bitte in 15 Minuten erneut versuchen.")));
            break;
        case TerminalStampFailure::noPin:
            self->restartIdle();
            self->m_phase = Phase::noPin;
            self->m_pin.clear();
            self->render();
            break;
        case TerminalStampFailure::alreadyRunning:
            self->close(TerminalStampDialogResult{
                std::nullopt, QStringLiteral("Du bist bereits eingestempelt. Die Anzeige wurde aktualisiert.")});
            break;
        case TerminalStampFailure::notRunning:
            self->close(TerminalStampDialogResult{
                std::nullopt, QStringLiteral("Du bist gerade nicht eingestempelt. Die Anzeige wurde aktualisiert.")});
            break;
        case TerminalStampFailure::pausesDisabled:
            self->close(TerminalStampDialogResult{
                std::nullopt, QStringLiteral("Pausen sind in den Zeiterfassungs-Einstellungen nicht aktiviert.")});
            break;
        case TerminalStampFailure::other: {
            const QString message = failure.message().value_or(QString());
            self->close(TerminalStampDialogResult{
                std::nullopt, message.startsWith(QStringLiteral("Die Anmeldung")) ? message : stampFailedText});
            break;
        }
        }
    } catch (const std::exception &error) {
        if (!self || self->m_closed)
            co_return;
        logger().error(QStringLiteral("Fehler beim Stempeln am Terminal ") + wire::what(error), wire::what(error),
                       currentStackTrace());
        self->close(TerminalStampDialogResult{std::nullopt, stampFailedText});
    }
}

void TerminalStampDialog::render()
{
    m_themeRedraw->drawn();
    // Out of the tree at once, deleted once the key that pressed it has returned.
    QVBoxLayout *column = renewContent(m_layout, m_content);
    column->setSpacing(12);
    column->addLayout(buildHead());
    if (m_phase == Phase::success)
        addSuccess(column);
    else if (m_phase == Phase::noPin)
        addNoPin(column);
    else
        addPinEntry(column);
    m_layout->addWidget(m_content);
    if (m_phase == Phase::pin)
        setFocus(Qt::OtherFocusReason);
}

QHBoxLayout *TerminalStampDialog::buildHead()
{
    auto *head = new QHBoxLayout();
    const TerminalEmployee shown = m_stamped.value_or(m_employee);
    head->addWidget(new TerminalAvatar(shown, 60));
    auto *names = new QVBoxLayout();
    QLabel *name = pageTitleLabel(terminalFullName(shown));
    name->setObjectName(QStringLiteral("nameLabel"));
    auto *state = new QLabel(terminalStateLabel(shown));
    state->setObjectName(QStringLiteral("stateLabel"));
    state->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(terminalStateColour(shown.state).name()));
    names->addWidget(name);
    names->addWidget(state);
    head->addLayout(names, 1);
    auto *closeButton = new QToolButton();
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setToolTip(QStringLiteral("Schließen"));
    closeButton->setIcon(kitIcon(IconKind::cancel, themeColors().onSurface));
    closeButton->setAutoRaise(true);
    connect(closeButton, &QToolButton::clicked, this, [this] {
        close(m_stamped ? std::optional<TerminalStampDialogResult>(TerminalStampDialogResult{m_stamped, std::nullopt})
                        : std::nullopt);
    });
    head->addWidget(closeButton, 0, Qt::AlignTop);
    return head;
}

void TerminalStampDialog::addSuccess(QVBoxLayout *column)
{
    auto *icon = new QLabel();
    icon->setPixmap(kitPixmap(IconKind::check, QColor(0x4C, 0xAF, 0x50), 80));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *message = new QLabel(m_successMessage);
    message->setObjectName(QStringLiteral("successLabel"));
    message->setAlignment(Qt::AlignCenter);
    message->setWordWrap(true);
    QFont font = fontScaledInItsUnit(message->font(), 1.4);
    font.setBold(true);
    message->setFont(font);
    column->addWidget(message);
}

void TerminalStampDialog::addNoPin(QVBoxLayout *column)
{
    auto *icon = new QLabel();
    icon->setPixmap(kitPixmap(IconKind::visibilityOff, QColor(158, 158, 158, 178), 64));
    column->addWidget(icon, 0, Qt::AlignHCenter);
    auto *text =
        new QLabel(QStringLiteral("Für dich ist noch kein Stempel-PIN hinterlegt. Bitte wende dich an deinen Chef."));
    text->setObjectName(QStringLiteral("noPinLabel"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(fontScaledInItsUnit(text->font(), 1.2));
    column->addWidget(text);
    auto *closeNoPin = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Schließen")});
    closeNoPin->setObjectName(QStringLiteral("closeNoPinButton"));
    connect(closeNoPin, &QAbstractButton::clicked, this, [this] { close(std::nullopt); });
    column->addWidget(closeNoPin, 0, Qt::AlignHCenter);
}

void TerminalStampDialog::addPinEntry(QVBoxLayout *column)
{
    auto *pinBlock = new QVBoxLayout();
    auto *prompt = new QLabel(QStringLiteral("Gib deinen PIN ein"));
    prompt->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    pinBlock->addWidget(prompt, 0, Qt::AlignHCenter);
    pinBlock->addWidget(new StampPinDots(int(m_pin.size())), 0, Qt::AlignHCenter);
    auto *error = new QLabel(m_error.value_or(QString()));
    error->setObjectName(QStringLiteral("errorLabel"));
    error->setFixedHeight(22);
    error->setAlignment(Qt::AlignCenter);
    error->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(themeColors().error.name()));
    pinBlock->addWidget(error);
    QVBoxLayout *actionBox = buildActions();
    QWidget *keypad = buildKeypad();
    const bool wide = parentWidget() && parentWidget()->window()->width() >= 760;
    if (wide) {
        auto *row = new QHBoxLayout();
        auto *left = new QVBoxLayout();
        left->addLayout(pinBlock);
        left->addLayout(actionBox);
        left->addStretch();
        row->addLayout(left, 1);
        row->addSpacing(30);
        row->addWidget(keypad);
        column->addLayout(row);
    } else {
        column->addLayout(pinBlock);
        column->addWidget(keypad, 0, Qt::AlignHCenter);
        column->addLayout(actionBox);
    }
}

QVBoxLayout *TerminalStampDialog::buildActions()
{
    auto *actionBox = new QVBoxLayout();
    if (m_phase == Phase::sending) {
        auto *busy = new BusyIndicator(40);
        busy->setObjectName(QStringLiteral("stampBusyIndicator"));
        busy->setFixedHeight(60);
        actionBox->addWidget(busy, 0, Qt::AlignCenter);
        return actionBox;
    }
    for (const TerminalAction action : actions()) {
        auto *button = new ContainerIconButton(ContainerIconButton::Options{.text = stampActionLabel(action),
                                                                            .icon = stampActionIcon(action),
                                                                            .background = stampActionColour(action),
                                                                            .foreground = Qt::white,
                                                                            .expand = true,
                                                                            .enabled = m_pin.size() >= 4});
        button->setObjectName(QStringLiteral("action-") + terminalActionWireValue(action));
        button->setEnabled(m_pin.size() >= 4);
        connect(button, &QAbstractButton::clicked, this, [this, action] { stamp(action); });
        actionBox->addWidget(button);
    }
    return actionBox;
}

QWidget *TerminalStampDialog::buildKeypad()
{
    auto *keypad = new QWidget();
    keypad->setObjectName(QStringLiteral("terminalNumpad"));
    keypad->setFixedWidth(320);
    auto *grid = new QGridLayout(keypad);
    grid->setSpacing(10);
    const QStringList keys{QStringLiteral("1"), QStringLiteral("2"),     QStringLiteral("3"), QStringLiteral("4"),
                           QStringLiteral("5"), QStringLiteral("6"),     QStringLiteral("7"), QStringLiteral("8"),
                           QStringLiteral("9"), QStringLiteral("clear"), QStringLiteral("0"), QStringLiteral("back")};
    for (int i = 0; i < keys.size(); ++i) {
        const QString key = keys[i];
        std::optional<IconKind> icon;
        if (key == QStringLiteral("clear"))
            icon = IconKind::close;
        else if (key == QStringLiteral("back"))
            icon = IconKind::backspace;
        auto *button = new NumpadButton(icon ? QString() : key, icon);
        button->setObjectName(QStringLiteral("terminal-numpad-") + key);
        button->setFixedHeight(60);
        if (key == QStringLiteral("clear")) {
            button->setFill(QColor(0xF4, 0x43, 0x36));
            button->setForeground(Qt::white);
        }
        button->setEnabled(m_phase == Phase::pin);
        connect(button, &QAbstractButton::clicked, this, [this, key] { input(key); });
        grid->addWidget(button, i / 3, i % 3);
    }
    return keypad;
}

QCoro::Task<std::optional<TerminalStampDialogResult>>
showTerminalStampDialog(QWidget *context, DialogService &dialogs, TimeTerminalBloc &bloc, TerminalEmployee employee)
{
    auto *body = new TerminalStampDialog(bloc, std::move(employee));
    auto *dialog = new CustomDialog(body, context);
    dialog->setObjectName(QStringLiteral("terminalStampDialogFrame"));
    body->setMaximumWidth(context && context->window()->width() >= 760 ? 760 : 420);
    auto result = std::make_shared<std::optional<TerminalStampDialogResult>>();
    QObject::connect(body, &TerminalStampDialog::closeWith, dialog,
                     [dialog, result](std::optional<TerminalStampDialogResult> value) {
                         *result = std::move(value);
                         dialog->done(QDialog::Accepted);
                     });
    co_await dialogs.showDialog(dialog);
    co_return *result;
}

} // namespace time_terminal
