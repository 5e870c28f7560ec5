#include "features/signature_station/dialogs/station_code_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/pattern_lock.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "features/signature_station/blocs/signature_bloc.h"

namespace signature_station {

namespace {

QLabel *codeDialogGrey(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#9e9e9e;"));
    return label;
}

// The dialog's column, 560 wide, headed by the title row with the close mark at the right; the mark
// emits `done` of `body`.
QVBoxLayout *codeDialogColumn(CodeDialogBody *body, const QString &name, const QString &title)
{
    body->setObjectName(name);
    body->setFixedWidth(560);
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(24, 20, 24, 24);
    auto *row = new QHBoxLayout();
    row->addWidget(pageTitleLabel(title, body), 1);
    auto *close = iconToolButton(kitIcon(IconKind::cancel, QColor(0x9e, 0x9e, 0x9e)), QStringLiteral("closeIconButton"),
                                 QString(), 28, body);
    QObject::connect(close, &QToolButton::clicked, body, &CodeDialogBody::done);
    row->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(row);
    return layout;
}

// After a gap, "Bestätigen" and "Anderer Password Typ" in a row that scrolls sideways when narrow.
// The latter emits `done` of `body`; the dialog connects the confirmation it returns.
ContainerIconButton *codeDialogButtons(CodeDialogBody *body, QVBoxLayout *layout)
{
    layout->addSpacing(40);
    QScrollArea *scroll = framelessScrollArea(body, QString());
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
    auto *strip = new QWidget();
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    auto *confirm = new ContainerIconButton({.text = QStringLiteral("Bestätigen"), .icon = IconKind::check}, strip);
    confirm->setObjectName(QStringLiteral("confirmCodeButton"));
    auto *other = new ContainerIconButton({.text = QStringLiteral("Anderer Password Typ"),
                                           .background = QColor(0xf4, 0x43, 0x36),
                                           .foreground = Qt::white},
                                          strip);
    other->setObjectName(QStringLiteral("otherCodeTypeButton"));
    QObject::connect(other, &QAbstractButton::clicked, body, &CodeDialogBody::done);
    row->addWidget(confirm);
    row->addWidget(other);
    row->addStretch(1);
    scroll->setWidget(strip);
    scroll->setFixedHeight(strip->sizeHint().height() + 2);
    layout->addWidget(scroll);
    return confirm;
}

void sendStationCode(SignatureBloc *bloc, const QString &code)
{
    if (const JobToSign *first = bloc->state().firstRequest())
        bloc->add(ProcessCodeRequest{*first, code});
}

// Shows `body` in the dialog frame until it is done, or until the request it was opened for stops
// being the first one.
QCoro::Task<void> showStationCodeDialog(QWidget *context, SignatureBloc *bloc, CodeDialogBody *body,
                                        const QString &name)
{
    const JobToSign *first = bloc->state().firstRequest();
    const QString requestId = first ? first->jobToSignId : QString();
    auto *dialog = new CustomDialog(body, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(name);
    QObject::connect(body, &CodeDialogBody::done, dialog, &QDialog::accept);
    QObject::connect(bloc, &BlocBase::stateChanged, dialog, [dialog, bloc, requestId] {
        const JobToSign *now = bloc->state().firstRequest();
        if (!now || now->jobToSignId != requestId)
            dialog->reject();
    });
    dialog->open();
    co_await dialogFinished(dialog);
}

} // namespace

PasswordDialog::PasswordDialog(SignatureBloc *bloc, bool numbersOnly, QWidget *parent)
    : CodeDialogBody(parent)
    , m_bloc(bloc)
{
    QVBoxLayout *layout = codeDialogColumn(this, QStringLiteral("passwordDialogBody"),
                                           numbersOnly ? QStringLiteral("PIN") : QStringLiteral("Passwort"));
    layout->addWidget(
        codeDialogGrey(QStringLiteral("Geben Sie in das unten stehende Feld ") +
                           (numbersOnly ? QStringLiteral("Ihren PIN") : QStringLiteral("Ihr Passwort")) +
                           QStringLiteral(" ein, damit wir Ihr Gerät vollständig auf Funktion prüfen können."),
                       this));
    // Masked like every code the customer types, with a way to look at it.
    m_field = makeField({.label = numbersOnly ? QStringLiteral("PIN") : QStringLiteral("Passwort"),
                         .objectName = QStringLiteral("codeField"),
                         .keyboardType = numbersOnly ? CustomKeyboardType::integer : CustomKeyboardType::text,
                         .obscureText = true,
                         .revealToggle = true},
                        this);
    layout->addWidget(m_field);
    ContainerIconButton *confirm = codeDialogButtons(this, layout);
    const auto send = [this] {
        sendStationCode(m_bloc, m_field->text());
        Q_EMIT done();
    };
    connect(confirm, &QAbstractButton::clicked, this, send);
    connect(m_field, &CustomTextField::submitted, this, send);
}

GestureDialog::GestureDialog(SignatureBloc *bloc, QWidget *parent)
    : CodeDialogBody(parent)
    , m_bloc(bloc)
{
    QVBoxLayout *layout = codeDialogColumn(this, QStringLiteral("gestureDialogBody"), QStringLiteral("Muster"));
    layout->addWidget(codeDialogGrey(QStringLiteral("Geben Sie in dem unten stehende Feld Ihr Sperrmuster ein,\n"
                                                    "damit wir Ihr Gerät vollständig auf Funktion prüfen können."),
                                     this));
    layout->addSpacing(40);
    m_lock = new PatternLock(this);
    m_lock->setObjectName(QStringLiteral("patternLock"));
    m_lock->setFixedSize(300, 300);
    m_lock->setActiveColor(themeColors().primary);
    connect(m_lock, &PatternLock::finished, this, [this](const QString &pattern) { m_pattern = pattern; });
    layout->addWidget(m_lock, 0, Qt::AlignHCenter);
    ContainerIconButton *confirm = codeDialogButtons(this, layout);
    connect(confirm, &QAbstractButton::clicked, this, [this] {
        sendStationCode(m_bloc, m_pattern);
        Q_EMIT done();
    });
}

QCoro::Task<void> showPasswordDialog(QWidget *context, SignatureBloc *bloc, bool numbersOnly)
{
    auto *body = new PasswordDialog(bloc, numbersOnly);
    CustomTextField *field = body->field();
    // The focus goes into the field once the dialog stands.
    QTimer::singleShot(0, field, [field] { field->focusInput(); });
    const QString name = QStringLiteral("stationPasswordDialog");
    co_await showStationCodeDialog(context, bloc, body, name);
}

QCoro::Task<void> showGestureDialog(QWidget *context, SignatureBloc *bloc)
{
    auto *body = new GestureDialog(bloc);
    const QString name = QStringLiteral("stationGestureDialog");
    co_await showStationCodeDialog(context, bloc, body, name);
}

} // namespace signature_station
