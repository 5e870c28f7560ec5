#include "features/time_terminal/screens/time_terminal_screen.h"

#include <QCloseEvent>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "api_repository/express_api_repository.h"
#include "branch_repository/api_branch_repository.h"
#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/discard_widget.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/font_scale.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "components/theme_redraw.h"
#include "components/window_close_guard.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "core/utils/text_helpers.h"
#include "features/time_terminal/blocs/terminal_texts.h"
#include "features/time_terminal/dialogs/terminal_pin_dialog.h"
#include "features/time_terminal/dialogs/terminal_stamp_dialog.h"
#include "features/time_terminal/screens/terminal_avatar.h"
#include "scheduled_work_repository/api_time_terminal_repository.h"

namespace time_terminal {

namespace {

const QString terminalScreenPinFormatText = QStringLiteral("Bitte 4 bis 8 Ziffern eingeben");

QLabel *terminalScreenLabel(const QString &text, const QString &name, bool bold = false, double scale = 1.0,
                            const QColor &colour = {})
{
    auto *label = new QLabel(text);
    label->setObjectName(name);
    QFont font = fontScaledInItsUnit(label->font(), scale);
    font.setBold(bold);
    label->setFont(font);
    if (colour.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(colour.name()));
    return label;
}

ContainerIconButton *terminalRedButton(const QString &text, const QString &name)
{
    auto *button = new ContainerIconButton(ContainerIconButton::Options{.text = text,
                                                                        .background = QColor(0xF4, 0x43, 0x36),
                                                                        .foreground = Qt::white,
                                                                        .small = true,
                                                                        .horizontalPadding = 14});
    button->setObjectName(name);
    return button;
}

ContainerIconButton *terminalPrimaryButton(bool busy, const QString &text, const QString &name)
{
    auto *button = new ContainerIconButton(
        ContainerIconButton::Options{.text = text, .foreground = Qt::white, .small = true, .horizontalPadding = 14});
    button->setObjectName(name);
    button->setBusy(busy);
    return button;
}

// One option of the branch choice; the outline marks the current one.
QWidget *terminalBranchOption(IconKind icon, const QString &title, const QString &line, bool current,
                              const QString &name, std::function<void()> choose)
{
    auto *button = new QToolButton();
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(kitIcon(icon, themeColors().primary));
    button->setIconSize(QSize(24, 24));
    button->setText(line.isEmpty() ? title : title + QLatin1Char('\n') + line);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setMinimumHeight(56);
    QColor outline = current ? themeColors().primary : QColor(158, 158, 158, 77);
    button->setStyleSheet(QStringLiteral("QToolButton { border: 2px solid rgba(%1,%2,%3,%4); border-radius: 8px;"
                                         " padding: 6px; text-align: left; }")
                              .arg(outline.red())
                              .arg(outline.green())
                              .arg(outline.blue())
                              .arg(outline.alpha()));
    QObject::connect(button, &QToolButton::clicked, button, std::move(choose));
    return button;
}

// The page behind an overlay, blurred and dimmed; a still picture, so the live page below keeps
// drawing normally.
class TerminalOverlayBackdrop : public QWidget {
public:
    TerminalOverlayBackdrop(const QPixmap &page, QWidget *parent)
        : QWidget(parent)
    {
        const QSize size = page.size();
        if (!size.isEmpty()) {
            // Down and up again: a soft blur without a filter pass over the whole page.
            const QImage small = page.toImage().scaled(qMax(1, size.width() / 14), qMax(1, size.height() / 14),
                                                       Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            m_picture = QPixmap::fromImage(small.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (!m_picture.isNull())
            painter.drawPixmap(rect(), m_picture);
        painter.fillRect(rect(), QColor(0, 0, 0, 70));
    }

private:
    QPixmap m_picture;
};

} // namespace

TimeTerminalScreen::TimeTerminalScreen(TimeTerminalBloc &bloc, QString shopName, bool admin,
                                       TimeTerminalServices services, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_shopName(std::move(shopName))
    , m_admin(admin)
    , m_services(std::move(services))
{
    m_themeRedraw = new ThemeRedraw(this, [this] { render(); });
    setObjectName(QStringLiteral("timeTerminalScreen"));
    // Closing the window is a way out as well.
    new WindowCloseGuard(this, [this] {
        if (m_left || !m_admin || canLeave())
            return false;
        if (!m_exitPurpose)
            openExitOverlay(ExitPurpose::exit);
        return true;
    });
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    m_now = m_services.now();
    m_lastStatus = m_bloc.state().status;
    m_lastHasExitPin = m_bloc.state().hasExitPin;

    m_clockTimer = new QTimer(this);
    m_clockTimer->setSingleShot(true);
    m_clockTimer->setInterval((60 - m_now.time().second()) * 1000);
    connect(m_clockTimer, &QTimer::timeout, this, [this] {
        tick();
        m_clockTimer->setSingleShot(false);
        m_clockTimer->setInterval(60000);
        m_clockTimer->start();
    });
    m_clockTimer->start();
    m_refreshTimer = new QTimer(this);
    m_refreshTimer->setInterval(m_services.refreshInterval);
    connect(m_refreshTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            m_bloc.add(RefreshTimeTerminalStatus{});
    });
    m_refreshTimer->start();

    const auto pinField = [this](const QString &label, const QString &name) {
        CustomTextField *field = makeField(
            {.label = label, .objectName = name, .keyboardType = CustomKeyboardType::integer, .obscureText = true},
            this);
        field->hide();
        return field;
    };
    m_exitPin = pinField(QStringLiteral("Terminal-PIN"), QStringLiteral("exitPinField"));
    m_newPin = pinField(QStringLiteral("Terminal-PIN"), QStringLiteral("newExitPinField"));
    m_repeatPin = pinField(QStringLiteral("PIN wiederholen"), QStringLiteral("repeatExitPinField"));
    connect(m_exitPin, &CustomTextField::submitted, this, [this] { confirmExitPin(); });
    connect(m_newPin, &CustomTextField::submitted, this, [this] { m_repeatPin->focusInput(Qt::TabFocusReason); });
    connect(m_repeatPin, &CustomTextField::submitted, this, [this] { saveFirstExitPin(); });

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget();
    m_content->setObjectName(QStringLiteral("terminalContent"));
    outer->addWidget(m_content);
    m_contentLayout = new QVBoxLayout(m_content);
    connect(&m_bloc, &BlocBase::stateChanged, this, &TimeTerminalScreen::onState);
    render();
    QTimer::singleShot(0, this, [this] { askForBranch(); });
}

TimeTerminalScreen::~TimeTerminalScreen() = default;

bool TimeTerminalScreen::narrow() const
{
    return width() < 700;
}

void TimeTerminalScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
}

void TimeTerminalScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_overlay)
        renderOverlay(); // the backdrop is a picture of the page at its new size
}

void TimeTerminalScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        requestLeave();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool TimeTerminalScreen::canLeave() const
{
    if (!m_admin)
        return true;
    return m_exitAllowed || (m_bloc.state().status == TimeTerminalStatus::loaded && !m_bloc.state().hasExitPin);
}

void TimeTerminalScreen::requestLeave()
{
    if (canLeave()) {
        leave();
        return;
    }
    if (!m_exitPurpose)
        openExitOverlay(ExitPurpose::exit);
}

void TimeTerminalScreen::leave()
{
    if (m_left)
        return;
    m_left = true;
    m_clockTimer->stop();
    m_refreshTimer->stop();
    Q_EMIT left();
    if (PageStack *stack = PageStack::of(this))
        stack->pop(this);
}

void TimeTerminalScreen::tick()
{
    m_now = m_services.now();
    if (m_clockLabel && isVisible()) {
        m_clockLabel->setText(formatTime(m_now));
        m_dateLabel->setText(narrow() ? formatTerminalShortDate(m_now.date()) : formatTerminalDate(m_now.date()));
    }
}

void TimeTerminalScreen::onState()
{
    const TimeTerminalState &state = m_bloc.state();
    const bool changed = state.status != m_lastStatus || state.hasExitPin != m_lastHasExitPin;
    m_lastStatus = state.status;
    m_lastHasExitPin = state.hasExitPin;
    render();
    if (!changed || !m_admin)
        return;
    askForBranch();
    if (state.status == TimeTerminalStatus::loaded && !state.hasExitPin)
        QTimer::singleShot(0, this, [this] { m_newPin->focusInput(Qt::OtherFocusReason); });
}

void TimeTerminalScreen::openExitOverlay(ExitPurpose purpose)
{
    m_exitPurpose = purpose;
    m_pinError.reset();
    renderOverlay();
    QTimer::singleShot(0, this, [this] {
        if (m_exitPurpose)
            m_exitPin->focusInput(Qt::OtherFocusReason);
    });
}

void TimeTerminalScreen::closeExitOverlay()
{
    m_exitPurpose.reset();
    m_pinError.reset();
    m_exitPin->setText(QString());
    renderOverlay();
}

bool TimeTerminalScreen::acceptsPinFormat(const QString &pin)
{
    if (terminalExitPinPattern.match(pin).hasMatch())
        return true;
    m_pinError = terminalScreenPinFormatText;
    renderOverlay();
    return false;
}

QCoro::Task<void> TimeTerminalScreen::confirmExitPin()
{
    if (!m_exitPurpose || m_busy)
        co_return;
    const QString pin = m_exitPin->text().trimmed();
    if (!acceptsPinFormat(pin))
        co_return;
    QPointer<TimeTerminalScreen> self(this);
    QPointer<TimeTerminalBloc> bloc(&m_bloc);
    const ExitPurpose purpose = *m_exitPurpose;
    m_busy = true;
    m_pinError.reset();
    renderOverlay();
    std::shared_ptr<ApiTimeTerminalRepository> terminal = m_bloc.terminalRepository();
    std::optional<TerminalStampException> failure;
    try {
        co_await terminal->unlock(pin);
    } catch (const TerminalStampException &error) {
        failure = error;
    } catch (const std::exception &error) {
        failure = TerminalStampException(TerminalStampFailure::other, wire::what(error));
    }
    if (!self)
        co_return;
    self->m_busy = false;
    if (failure) {
        if (failure->failure() == TerminalStampFailure::noPin) {
            self->closeExitOverlay();
            if (bloc)
                bloc->add(RefreshTimeTerminalStatus{});
            co_return;
        }
        self->m_exitPin->setText(QString());
        self->m_pinError = failure->message().value_or(
            QStringLiteral("Der PIN konnte nicht geprüft werden. Bitte die Internetverbindung prüfen."));
        self->renderOverlay();
        self->m_exitPin->focusInput(Qt::OtherFocusReason);
        co_return;
    }
    if (purpose == ExitPurpose::exit)
        self->m_exitAllowed = true;
    self->closeExitOverlay();
    if (purpose == ExitPurpose::exit)
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->leave();
        });
    else if (bloc)
        bloc->add(ChangeTimeTerminalBranch{});
}

QCoro::Task<void> TimeTerminalScreen::saveFirstExitPin()
{
    if (m_busy)
        co_return;
    const QString pin = m_newPin->text().trimmed();
    if (!acceptsPinFormat(pin))
        co_return;
    if (m_repeatPin->text().trimmed() != pin) {
        m_pinError = QStringLiteral("Die PINs stimmen nicht überein");
        renderOverlay();
        co_return;
    }
    QPointer<TimeTerminalScreen> self(this);
    QPointer<TimeTerminalBloc> bloc(&m_bloc);
    m_busy = true;
    m_pinError.reset();
    renderOverlay();
    std::shared_ptr<ApiTimeTerminalRepository> terminal = m_bloc.terminalRepository();
    bool stored = false;
    try {
        co_await terminal->setExitPin(pin);
        stored = true;
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("PIN zum Verlassen des Stempel-Terminals konnte nicht gespeichert werden ") +
                           wire::what(error),
                       wire::what(error), currentStackTrace());
    }
    if (!self)
        co_return;
    self->m_busy = false;
    if (!stored) {
        self->m_pinError = QStringLiteral("Der PIN konnte nicht gespeichert werden. Bitte erneut versuchen.");
        self->renderOverlay();
        co_return;
    }
    self->m_newPin->setText(QString());
    self->m_repeatPin->setText(QString());
    if (bloc)
        bloc->add(TimeTerminalExitPinSet{});
}

QCoro::Task<void> TimeTerminalScreen::askForBranch()
{
    const TimeTerminalState asked = m_bloc.state();
    if (asked.status != TimeTerminalStatus::selectBranch || m_branchDialogOpen || !m_admin || m_left)
        co_return;
    QPointer<TimeTerminalScreen> self(this);
    m_branchDialogOpen = true;
    auto *body = new QWidget();
    body->setObjectName(QStringLiteral("branchSelectionDialog"));
    body->setMaximumWidth(500);
    body->setMinimumWidth(420);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 24);
    auto *title = terminalScreenLabel(QStringLiteral("Filiale wählen"), QStringLiteral("titleLabel"), true, 1.6);
    column->addWidget(title);
    auto *text = terminalScreenLabel(
        QStringLiteral("An welcher Filiale hängt dieses Stempel-Terminal? Es zeigt nur die Mitarbeiter dieser Filiale "
                       "und vermerkt sie bei jeder Stempelung. Die Auswahl wird auf diesem Gerät gespeichert."),
        QStringLiteral("textLabel"), false, 1.0, themeColors().muted);
    text->setWordWrap(true);
    column->addWidget(text);
    auto *dialog = new CustomDialog(body, this);
    dialog->setObjectName(QStringLiteral("branchSelectionDialogFrame"));
    auto choice = std::make_shared<std::optional<std::optional<Branch>>>();
    for (const Branch &branch : asked.branches) {
        QStringList parts;
        if (!branch.street.isEmpty())
            parts << branch.street;
        const QString place = QString(branch.plz + QLatin1Char(' ') + branch.city).trimmed();
        if (!place.isEmpty())
            parts << place;
        const bool current = asked.branch && asked.branch->branchNumber == branch.branchNumber;
        column->addWidget(terminalBranchOption(IconKind::store, branch.name, parts.join(QStringLiteral(", ")), current,
                                               QStringLiteral("branchOption%1").arg(branch.branchNumber),
                                               [dialog, choice, branch] {
                                                   *choice = std::optional<Branch>(branch);
                                                   dialog->done(QDialog::Accepted);
                                               }));
    }
    column->addWidget(terminalBranchOption(IconKind::store, QStringLiteral("Alle Filialen"),
                                           QStringLiteral("Alle Mitarbeiter anzeigen, ohne Filiale zu vermerken"),
                                           !asked.branch, QStringLiteral("allBranchesOption"), [dialog, choice] {
                                               *choice = std::optional<Branch>();
                                               dialog->done(QDialog::Accepted);
                                           }));
    std::shared_ptr<DialogService> dialogs = m_services.dialogs;
    co_await dialogs->showDialog(dialog);
    if (!self)
        co_return;
    self->m_branchDialogOpen = false;
    if (self->m_left)
        co_return;
    self->m_bloc.add(SelectTimeTerminalBranch{*choice ? **choice : asked.branch});
}

QCoro::Task<void> TimeTerminalScreen::openEmployee(TerminalEmployee employee)
{
    QPointer<TimeTerminalScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_services.dialogs;
    const std::optional<TerminalStampDialogResult> result =
        co_await showTerminalStampDialog(this, *dialogs, m_bloc, employee);
    if (!self || !result || !result->message)
        co_return;
    self->m_bloc.add(RefreshTimeTerminalStatus{});
    generateCustomFlushBar(self, *result->message, QStringLiteral("Stempeln nicht möglich"), true)->show();
}

void TimeTerminalScreen::render()
{
    m_themeRedraw->drawn();
    const TimeTerminalState &state = m_bloc.state();
    // The overlay's fields live on; take them out before the old widgets go.
    for (CustomTextField *field : {m_exitPin, m_newPin, m_repeatPin}) {
        field->setParent(this);
        field->hide();
    }
    discardLayoutItems(m_contentLayout);
    m_clockLabel = nullptr;
    m_dateLabel = nullptr;
    const bool small = narrow();
    const int margin = small ? 10 : 20;
    m_contentLayout->setContentsMargins(margin, margin, margin, 0);

    if (!m_admin) {
        auto *back = new QToolButton();
        back->setObjectName(QStringLiteral("terminalBackButton"));
        back->setIcon(kitIcon(IconKind::arrowBack, themeColors().onSurface));
        back->setAutoRaise(true);
        connect(back, &QToolButton::clicked, this, [this] { leave(); });
        m_contentLayout->addWidget(back, 0, Qt::AlignLeft);
        m_contentLayout->addWidget(
            terminalScreenLabel(QStringLiteral("Das Stempel-Terminal kann nur von Admins geöffnet werden."),
                                QStringLiteral("adminOnlyLabel"), false, 1.0, themeColors().muted),
            1, Qt::AlignCenter);
        renderOverlay();
        return;
    }

    m_header = buildHeader(state, small);
    m_contentLayout->addWidget(m_header);
    m_contentLayout->addSpacing(15);

    m_body = buildBody(state, small);
    m_contentLayout->addWidget(m_body, 1);
    renderOverlay();
}

QWidget *TimeTerminalScreen::buildHeader(const TimeTerminalState &state, bool small)
{
    auto *header = new QWidget();
    auto *head = new QHBoxLayout(header);
    head->setContentsMargins(0, 0, 0, 0);
    auto *back = new QToolButton();
    back->setObjectName(QStringLiteral("terminalBackButton"));
    back->setToolTip(QStringLiteral("Stempel-Terminal verlassen"));
    QColor grey(158, 158, 158, 128);
    back->setIcon(kitIcon(IconKind::arrowBack, grey));
    back->setIconSize(QSize(28, 28));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { openExitOverlay(ExitPurpose::exit); });
    head->addWidget(back, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout();
    auto *shop = terminalScreenLabel(m_shopName, QStringLiteral("shopNameLabel"), true, small ? 1.3 : 1.8);
    names->addWidget(shop);
    if (state.branches.size() < 2) {
        names->addWidget(terminalScreenLabel(QStringLiteral("Stempel-Terminal"), QStringLiteral("terminalLabel"), false,
                                             1.0, themeColors().muted));
    } else {
        auto *branchLine = new QToolButton();
        branchLine->setObjectName(QStringLiteral("branchLineButton"));
        branchLine->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        branchLine->setIcon(kitIcon(IconKind::store, themeColors().muted));
        branchLine->setText(state.branch ? state.branch->name : QStringLiteral("Alle Filialen"));
        branchLine->setAutoRaise(true);
        branchLine->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
        connect(branchLine, &QToolButton::clicked, this, [this] { openExitOverlay(ExitPurpose::changeBranch); });
        names->addWidget(branchLine, 0, Qt::AlignLeft);
    }
    head->addLayout(names, 1);
    auto *clockColumn = new QVBoxLayout();
    m_clockLabel = terminalScreenLabel(formatTime(m_now), QStringLiteral("clockLabel"), true);
    QFont clockFont = m_clockLabel->font();
    clockFont.setPixelSize(small ? 36 : 64);
    clockFont.setStyleHint(QFont::Monospace);
    m_clockLabel->setFont(clockFont);
    m_clockLabel->setAlignment(Qt::AlignRight);
    m_dateLabel = terminalScreenLabel(small ? formatTerminalShortDate(m_now.date()) : formatTerminalDate(m_now.date()),
                                      QStringLiteral("dateLabel"), false, small ? 1.0 : 1.2, themeColors().muted);
    m_dateLabel->setAlignment(Qt::AlignRight);
    clockColumn->addWidget(m_clockLabel);
    clockColumn->addWidget(m_dateLabel);
    head->addLayout(clockColumn);
    return header;
}

QWidget *TimeTerminalScreen::buildBody(const TimeTerminalState &state, bool small)
{
    auto *bodyWidget = new QWidget();
    auto *body = new QVBoxLayout(bodyWidget);
    body->setContentsMargins(0, 0, 0, 0);
    if (state.status == TimeTerminalStatus::error) {
        body->addStretch();
        auto *message = terminalScreenLabel(
            state.message.value_or(QStringLiteral("Das Stempel-Terminal konnte nicht geladen werden.")),
            QStringLiteral("errorMessageLabel"));
        message->setAlignment(Qt::AlignCenter);
        message->setWordWrap(true);
        body->addWidget(message);
        auto *retry = new ContainerIconButton(
            ContainerIconButton::Options{.text = QStringLiteral("Erneut versuchen"), .icon = IconKind::update});
        retry->setObjectName(QStringLiteral("retryButton"));
        connect(retry, &QAbstractButton::clicked, this, [this] { m_bloc.add(LoadTimeTerminal{}); });
        body->addWidget(retry, 0, Qt::AlignHCenter);
        body->addStretch();
    } else if (state.status == TimeTerminalStatus::loaded) {
        auto *summary = new QHBoxLayout();
        auto *dot = new QLabel();
        dot->setFixedSize(12, 12);
        dot->setStyleSheet(QStringLiteral("background: #4CAF50; border-radius: 6px;"));
        summary->addWidget(dot);
        summary->addWidget(terminalScreenLabel(
            QStringLiteral("%1 von %2 anwesend").arg(state.presentCount()).arg(state.employees.size()),
            QStringLiteral("presentLabel"), true, 1.2));
        summary->addSpacing(12);
        QLabel *hint =
            state.refreshFailed
                ? terminalScreenLabel(QStringLiteral("Keine Verbindung – Stand ") +
                                          (state.lastUpdate ? formatTime(*state.lastUpdate) : QString()),
                                      QStringLiteral("hintLabel"), false, 1.0, themeColors().error)
                : terminalScreenLabel(QStringLiteral("Tippe auf deinen Namen, um dich ein- oder auszustempeln."),
                                      QStringLiteral("hintLabel"), false, 1.0, themeColors().muted);
        hint->setWordWrap(true);
        summary->addWidget(hint, 1);
        body->addLayout(summary);
        if (state.employees.isEmpty()) {
            auto *none = terminalScreenLabel(QStringLiteral("Es sind keine Mitarbeiter vorhanden."),
                                             QStringLiteral("noEmployeesLabel"), false, 1.0, themeColors().muted);
            body->addWidget(none, 1, Qt::AlignCenter);
        } else {
            body->addWidget(buildEmployeeGrid(state, small), 1);
        }
    } else {
        auto *busy = new BusyIndicator(40);
        busy->setObjectName(QStringLiteral("terminalBusyIndicator"));
        busy->setVisible(state.status != TimeTerminalStatus::selectBranch);
        body->addWidget(busy, 1, Qt::AlignCenter);
    }
    return bodyWidget;
}

QWidget *TimeTerminalScreen::buildEmployeeGrid(const TimeTerminalState &state, bool small)
{
    auto *scroll = framelessScrollArea(nullptr, QStringLiteral("employeesScrollArea"));
    auto *grid = new QWidget();
    auto *flow = new FlowLayout(grid, small ? 10 : 15, small ? 10 : 15);
    for (const TerminalEmployee &employee : state.employees)
        flow->addWidget(employeeTile(employee, small));
    scroll->setWidget(grid);
    return scroll;
}

QToolButton *TimeTerminalScreen::employeeTile(const TerminalEmployee &employee, bool small)
{
    auto *tile = new QToolButton();
    tile->setObjectName(QStringLiteral("employeeTile"));
    tile->setProperty("email", employee.email);
    tile->setFixedSize(small ? 200 : 260, small ? 150 : 175);
    tile->setCursor(Qt::PointingHandCursor);
    QColor card = themeColors().panel;
    tile->setStyleSheet(
        QStringLiteral("QToolButton#employeeTile { background: %1; border-radius: 12px; border: none; }")
            .arg(card.name()));
    auto *tileColumn = new QVBoxLayout(tile);
    tileColumn->setAlignment(Qt::AlignCenter);
    tileColumn->addWidget(new TerminalAvatar(employee, small ? 56 : 68), 0, Qt::AlignHCenter);
    auto *name =
        terminalScreenLabel(terminalFullName(employee), QStringLiteral("employeeNameLabel"), true, small ? 1.05 : 1.2);
    name->setAlignment(Qt::AlignCenter);
    tileColumn->addWidget(name);
    const QColor colour = terminalStateColour(employee.state);
    auto *stateLabel = terminalScreenLabel(QStringLiteral("● ") + terminalStateLabel(employee),
                                           QStringLiteral("employeeStateLabel"), true, 1.0, colour);
    stateLabel->setAlignment(Qt::AlignCenter);
    tileColumn->addWidget(stateLabel);
    if (!employee.hasTerminalPin) {
        auto *key = new QLabel(tile);
        key->setObjectName(QStringLiteral("noPinIcon"));
        key->setToolTip(QStringLiteral("Kein Stempel-PIN hinterlegt"));
        key->setPixmap(kitPixmap(IconKind::visibilityOff, themeColors().muted, 18));
        key->move(tile->width() - 28, 8);
    }
    connect(tile, &QToolButton::clicked, this, [this, employee] { openEmployee(employee); });
    return tile;
}

void TimeTerminalScreen::renderOverlay()
{
    const bool repeatHadFocus = m_repeatPin->inputHasFocus();
    for (CustomTextField *field : {m_exitPin, m_newPin, m_repeatPin}) {
        field->setParent(this);
        field->hide();
    }
    discardWidget(m_overlay);
    m_overlay = nullptr;
    const TimeTerminalState &state = m_bloc.state();
    const bool firstRun = m_admin && state.status == TimeTerminalStatus::loaded && !state.hasExitPin;
    const bool exitOverlay = m_admin && !firstRun && m_exitPurpose.has_value();
    if (!firstRun && !exitOverlay)
        return;
    m_overlay = new TerminalOverlayBackdrop(m_content->grab(), this);
    m_overlay->setObjectName(firstRun ? QStringLiteral("firstRunOverlay") : QStringLiteral("exitPinOverlay"));
    m_overlay->setGeometry(rect());
    auto *centre = new QVBoxLayout(m_overlay);
    auto *card = new QFrame();
    card->setObjectName(QStringLiteral("overlayCard"));
    card->setStyleSheet(QStringLiteral("QFrame#overlayCard { background: %1; border-radius: 12px; }")
                            .arg(themeColors().surface.name()));
    const int wanted = firstRun ? 400 : 300;
    card->setFixedWidth(width() <= wanted + 50 ? qMax(200, width() - 50) : wanted);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(20, 20, 20, 20);
    addOverlayTexts(column, firstRun);
    if (m_pinError) {
        auto *error =
            terminalScreenLabel(*m_pinError, QStringLiteral("pinErrorLabel"), false, 1.0, themeColors().error);
        error->setAlignment(Qt::AlignCenter);
        error->setWordWrap(true);
        column->addWidget(error);
    }
    column->addLayout(overlayButtons(firstRun));
    centre->addWidget(card, 0, Qt::AlignCenter);
    m_overlay->show();
    m_overlay->raise();
    // A redraw (the periodic refresh) must not take the typing away from the one who types.
    if (exitOverlay)
        m_exitPin->focusInput(Qt::OtherFocusReason);
    else if (repeatHadFocus)
        m_repeatPin->focusInput(Qt::OtherFocusReason);
}

void TimeTerminalScreen::addOverlayTexts(QVBoxLayout *column, bool firstRun)
{
    if (firstRun) {
        auto *title = terminalScreenLabel(QStringLiteral("Terminal-PIN festlegen"), QStringLiteral("overlayTitleLabel"),
                                          true, 1.3);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        auto *text = terminalScreenLabel(
            QStringLiteral("Mit diesem PIN (4 bis 8 Ziffern) wird das Stempel-Terminal verlassen oder die Filiale "
                           "geändert. Er ist unabhängig vom Kioskmode-PIN und kann unter Allgemeine Einstellungen › "
                           "Zeiterfassung geändert werden."),
            QStringLiteral("overlayTextLabel"), false, 1.0, themeColors().muted);
        text->setAlignment(Qt::AlignCenter);
        text->setWordWrap(true);
        column->addWidget(text);
        column->addWidget(m_newPin);
        column->addWidget(m_repeatPin);
        m_newPin->show();
        m_repeatPin->show();
    } else {
        auto *title =
            terminalScreenLabel(*m_exitPurpose == ExitPurpose::exit ? QStringLiteral("Stempel-Terminal verlassen")
                                                                    : QStringLiteral("Filiale ändern"),
                                QStringLiteral("overlayTitleLabel"), true, 1.3);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        column->addWidget(m_exitPin);
        m_exitPin->show();
    }
}

QHBoxLayout *TimeTerminalScreen::overlayButtons(bool firstRun)
{
    auto *buttons = new QHBoxLayout();
    if (firstRun) {
        auto *closeTerminal =
            terminalRedButton(QStringLiteral("Terminal schließen"), QStringLiteral("closeTerminalButton"));
        closeTerminal->setEnabled(!m_busy);
        connect(closeTerminal, &QAbstractButton::clicked, this, [this] { leave(); });
        auto *save = terminalPrimaryButton(m_busy, QStringLiteral("PIN festlegen"), QStringLiteral("setExitPinButton"));
        connect(save, &QAbstractButton::clicked, this, [this] { saveFirstExitPin(); });
        buttons->addWidget(closeTerminal);
        buttons->addWidget(save);
    } else {
        auto *cancel = terminalRedButton(QStringLiteral("Abbrechen"), QStringLiteral("cancelExitButton"));
        cancel->setEnabled(!m_busy);
        connect(cancel, &QAbstractButton::clicked, this, [this] { closeExitOverlay(); });
        auto *confirm =
            terminalPrimaryButton(m_busy, QStringLiteral("Bestätigen"), QStringLiteral("confirmExitButton"));
        connect(confirm, &QAbstractButton::clicked, this, [this] { confirmExitPin(); });
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
    }
    return buttons;
}

QWidget *buildTimeTerminalPage(std::shared_ptr<ExpressApiRepository> api, std::shared_ptr<DialogService> dialogs,
                               QString shopName, bool admin)
{
    auto *bloc = new TimeTerminalBloc(std::make_shared<ApiBranchRepository>(api),
                                      std::make_shared<ApiTimeTerminalRepository>(api));
    bloc->add(LoadTimeTerminal{});
    auto *page = new TimeTerminalScreen(*bloc, std::move(shopName), admin, TimeTerminalServices{.dialogs = dialogs});
    bloc->setParent(page);
    QObject::connect(page, &QObject::destroyed, bloc, [bloc] { bloc->close(); });
    return page;
}

} // namespace time_terminal
