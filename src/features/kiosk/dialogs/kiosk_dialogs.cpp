#include "features/kiosk/dialogs/kiosk_dialogs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/pattern_lock.h"
#include "components/signature_pad.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "features/kiosk/blocs/kiosk_bloc.h"
#include "features/kiosk/blocs/kiosk_form.h"
#include "features/kiosk/screens/kiosk_step_template.h"
#include "features/store/blocs/store_bloc.h"
#include "record_helpers/job_texts.h"

namespace kiosk {

using namespace kiosk;

namespace {

QToolButton *kioskCloseIcon(QWidget *parent)
{
    return iconToolButton(kitIcon(IconKind::cancel, QColor(0x9e, 0x9e, 0x9e)), QStringLiteral("closeIconButton"),
                          QString(), 28, parent);
}

QLabel *kioskDialogTitle(const QString &text, QWidget *parent)
{
    return formHeading(text, HeadingLook{.pointSize = 25}, parent);
}

// The head of the kiosk's small dialogs: the title with the close cross beside it, the grey hint below;
// returns the cross.
QToolButton *addKioskDialogHead(QVBoxLayout *layout, QWidget *body, const QString &title, const QString &hint)
{
    layout->setContentsMargins(20, 20, 20, 20);
    auto *head = new QHBoxLayout();
    head->addWidget(kioskDialogTitle(title, body), 1);
    QToolButton *close = kioskCloseIcon(body);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);
    layout->addWidget(kioskHint(hint, 1.0, body));
    return close;
}

// A new body of the kiosk's small dialogs, named `name`, with its column and head.
struct KioskDialogBody {
    QWidget *body;
    QVBoxLayout *layout;
    QToolButton *close;
};
KioskDialogBody kioskDialogBody(const QString &name, const QString &title, const QString &hint)
{
    auto *body = new QWidget();
    body->setObjectName(name);
    auto *layout = new QVBoxLayout(body);
    return {body, layout, addKioskDialogHead(layout, body, title, hint)};
}

// The dialog frame of the kiosk: the body inside `CustomDialog`, opened window-modal over `context`.
CustomDialog *kioskDialog(QWidget *body, QWidget *context, const QString &name)
{
    auto *dialog = new CustomDialog(body, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(name);
    return dialog;
}

QPushButton *kioskColouredButton(const QString &text, const QColor &fill, IconKind icon, const QString &name,
                                 QWidget *parent)
{
    // White on the red and the green; the amber of "Feld leeren" takes dark text, which reads on it.
    const QColor ink = Theme::contrastingText(fill);
    auto *button = new QPushButton(kitIcon(icon, ink), text, parent);
    button->setObjectName(name);
    button->setFixedSize(200, 50);
    button->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:%2;border-radius:8px;}").arg(fill.name(), ink.name()));
    return button;
}

} // namespace

QStringList kioskSignatureDeclaration(KioskContext kiosk)
{
    const KioskState &state = kiosk.bloc->state();
    const KioskForm &form = kiosk.bloc->form();
    QStringList lines;
    lines << QStringLiteral("Sie (") + form.firstNameController->text() + u' ' + form.lastNameController->text() +
                 QStringLiteral(") unterschreiben für:");
    if (!state.external) {
        QStringList names;
        for (const Error &error : state.selectedErrors)
            names << error.name.trimmed();
        lines << QString();
        lines << QStringLiteral("- Übergabe des Gerätes (") + (state.device ? state.device->model : QString()) +
                     QStringLiteral(") zur Reparatur ") +
                     (state.selectedErrors.size() >= 2 ? QStringLiteral("der Fehler") : QStringLiteral("des Fehlers")) +
                     QStringLiteral(" \"") + names.join(QStringLiteral(", ")) + u'"';
    }
    if (!form.additionsController->text().isEmpty())
        lines << QStringLiteral("- Für den Zeitraum der Reparatur in der Werkstatt verbleibendes Zubehör: \"") +
                     form.additionsController->text() + u'"';
    lines << QStringLiteral("- Freigabe der Reparatur bis zu einem Preis von ") +
                 kioskReleaseAmountText(form.kvaFromController->text()) + QStringLiteral(" €");
    lines << QStringLiteral("- Verarbeitung Ihrer persönlichen Daten nach der DSGVO");
    return lines;
}

QCoro::Task<std::optional<QByteArray>> showSignatureDialog(QWidget *context, KioskContext kiosk)
{
    const std::optional<Shop> shop = kiosk.store ? kiosk.store->state().store : std::nullopt;
    const KioskState state = kiosk.bloc->state();
    const QList<ShopNotice> notices =
        processNotices(shop ? shop->notices : QList<ShopNotice>(), state.device, state.selectedErrors);

    auto *body = new QFrame();
    body->setObjectName(QStringLiteral("kioskSignaturePanel"));
    body->setAttribute(Qt::WA_StyledBackground);
    body->setStyleSheet(
        QStringLiteral("#kioskSignaturePanel{background:black;border-radius:12px;} QLabel{color:white;}"));
    const QSize limits = dialogConstraits(context);
    const int windowWidth = context ? context->window()->width() : 1200;
    const int maxWidth =
        qMin(limits.width() > 0 ? qMax(limits.width(), int(windowWidth * 0.7)) : windowWidth, int(windowWidth * 0.7));
    body->setMaximumWidth(maxWidth);
    body->setMinimumWidth(qMin(maxWidth, 700));
    body->setMaximumHeight(limits.height());
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(30, 30, 30, 30);

    auto *padPart = new QWidget(body);
    auto *padLayout = new QVBoxLayout(padPart);
    padLayout->setContentsMargins(0, 0, 0, 0);
    auto *pad = new SignaturePad(padPart);
    pad->setObjectName(QStringLiteral("signaturePad"));
    pad->setFixedHeight(300);
    padLayout->addWidget(pad);
    padLayout->addSpacing(30);
    auto *buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    QPushButton *cancel = kioskColouredButton(QStringLiteral("Abbrechen"), QColor(0xf4, 0x43, 0x36), IconKind::cancel,
                                              QStringLiteral("signatureCancelButton"), padPart);
    QPushButton *clear = kioskColouredButton(QStringLiteral("Feld leeren"), QColor(0xff, 0xc1, 0x07), IconKind::close,
                                             QStringLiteral("signatureClearButton"), padPart);
    QPushButton *confirm = kioskColouredButton(QStringLiteral("Bestätigen"), QColor(0x4c, 0xaf, 0x50), IconKind::check,
                                               QStringLiteral("signatureConfirmButton"), padPart);
    buttons->addWidget(cancel);
    buttons->addWidget(clear);
    buttons->addWidget(confirm);
    buttons->addStretch(1);
    padLayout->addLayout(buttons);

    auto *declaration = new QWidget();
    declaration->setObjectName(QStringLiteral("signatureDeclaration"));
    auto *text = new QVBoxLayout(declaration);
    text->addWidget(kioskLabel(QStringLiteral("Unterschrift"), 1.3, true, declaration));
    text->addWidget(kioskLabel(QString(), 1.0, false, declaration));
    auto *lines = kioskLabel(kioskSignatureDeclaration(kiosk).join(u'\n'), 1.0, false, declaration);
    lines->setObjectName(QStringLiteral("declarationLabel"));
    text->addWidget(lines);
    text->addSpacing(20);
    text->addWidget(kioskLabel(QStringLiteral("Hinweise:"), 1.0, false, declaration));
    for (const ShopNotice &notice : notices) {
        QLabel *line = kioskLabel(notice.message(), 1.0, false, declaration);
        line->setObjectName(QStringLiteral("noticeLabel"));
        text->addWidget(line);
        text->addSpacing(5);
    }
    text->addStretch(1);
    QScrollArea *scroll = framelessScrollArea(body, QString());
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:black;}"));
    scroll->setWidget(declaration);

    // Side by side when the panel has more than 800 inside, else stacked.
    const bool sideBySide = maxWidth - 60 > 800;
    body->setProperty("sideBySide", sideBySide);
    if (sideBySide) {
        auto *row = new QHBoxLayout();
        row->setSpacing(40);
        row->addWidget(padPart, 1);
        row->addWidget(scroll, 1);
        outer->addLayout(row);
    } else {
        outer->addWidget(padPart);
        outer->addSpacing(40);
        scroll->setMinimumHeight(200);
        outer->addWidget(scroll, 1);
    }

    CustomDialog *dialog = kioskDialog(body, context, QStringLiteral("kioskSignatureDialog"));
    auto result = std::make_shared<std::optional<QByteArray>>();
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(clear, &QPushButton::clicked, pad, &SignaturePad::clear);
    QObject::connect(confirm, &QPushButton::clicked, dialog, [dialog, pad, result] {
        if (!pad->isEmpty())
            *result = pad->toPng();
        dialog->accept();
    });
    dialog->open();
    co_await dialogFinished(dialog);
    co_return *result;
}

QCoro::Task<bool> showTextPinPasswordDialog(QWidget *context, KioskContext kiosk, bool pinMode)
{
    const KioskDialogBody parts = kioskDialogBody(
        QStringLiteral("textPinPasswordDialogBody"),
        (pinMode ? QStringLiteral("PIN") : QStringLiteral("Passwort")) + QStringLiteral(" angeben"),
        QStringLiteral("Geben Sie hier ") + (pinMode ? QStringLiteral("Ihren PIN") : QStringLiteral("Ihr Passwort")) +
            QStringLiteral(" ein"));
    QWidget *body = parts.body;
    QVBoxLayout *layout = parts.layout;
    body->setFixedWidth(qMax(300, dialogConstraits(context).width() - 100));
    CustomTextField *field = makeField({.label = pinMode ? QStringLiteral("PIN") : QStringLiteral("Passwort"),
                                        .objectName = QStringLiteral("lockCodeField"),
                                        .obscureText = true,
                                        .revealToggle = true},
                                       body);
    bindText(field, kiosk.bloc->form().codeController);
    layout->addWidget(field);
    layout->addSpacing(20);
    auto *save =
        new QPushButton(kitIcon(IconKind::save, Theme::instance().colors().primary), QStringLiteral("speichern"), body);
    save->setObjectName(QStringLiteral("saveCodeButton"));
    layout->addWidget(save, 0, Qt::AlignRight);

    CustomDialog *dialog = kioskDialog(body, context, QStringLiteral("textPinPasswordDialog"));
    QObject::connect(parts.close, &QToolButton::clicked, dialog, &QDialog::reject);
    QObject::connect(save, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(field, &CustomTextField::submitted, dialog, &QDialog::accept);
    dialog->open();
    field->focusInput();
    co_return co_await dialogFinished(dialog) == QDialog::Accepted;
}

GestureDialog::GestureDialog(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gestureDialogBody"));
    auto *layout = new QVBoxLayout(this);
    QToolButton *close = addKioskDialogHead(layout, this, QStringLiteral("Muster angeben"),
                                            QStringLiteral("Geben Sie hier Ihr Muster an"));
    connect(close, &QToolButton::clicked, this, &GestureDialog::cancelled);
    layout->addSpacing(20);
    m_lock = new PatternLock(this);
    m_lock->setObjectName(QStringLiteral("patternLock"));
    m_lock->setFixedSize(300, 300);
    m_lock->setActiveColor(Theme::instance().colors().primary);
    connect(m_lock, &PatternLock::finished, this, [this](const QString &pattern) { m_kept = pattern; });
    layout->addWidget(m_lock, 0, Qt::AlignHCenter);
    layout->addSpacing(20);
    auto *confirm = new QToolButton(this);
    confirm->setObjectName(QStringLiteral("confirmPatternButton"));
    confirm->setIcon(kitIcon(IconKind::check, QColor(0x4c, 0xaf, 0x50)));
    confirm->setIconSize(QSize(36, 36));
    connect(confirm, &QToolButton::clicked, this, [this] { Q_EMIT confirmed(m_kept); });
    layout->addWidget(confirm, 0, Qt::AlignHCenter);
}

QCoro::Task<bool> showGesturePasswordDialog(QWidget *context, KioskContext kiosk)
{
    auto *body = new GestureDialog();
    body->setMaximumWidth(qMax(360, dialogConstraits(context).width() - 100));
    CustomDialog *dialog = kioskDialog(body, context, QStringLiteral("gesturePasswordDialog"));
    KioskBloc *bloc = kiosk.bloc;
    QObject::connect(body, &GestureDialog::cancelled, dialog, &QDialog::reject);
    QObject::connect(body, &GestureDialog::confirmed, dialog, [dialog, bloc](const QString &pattern) {
        bloc->form().codeController->setText(pattern);
        dialog->accept();
    });
    dialog->open();
    co_return co_await dialogFinished(dialog) == QDialog::Accepted;
}

QCoro::Task<void> showPasswordTypeDialog(QWidget *context, KioskContext kiosk)
{
    const KioskDialogBody parts =
        kioskDialogBody(QStringLiteral("passwordTypeDialogBody"), QStringLiteral("Passwort angeben"),
                        QStringLiteral("Wählen Sie zuerst den Passwort Typ aus den Sie auf Ihrem "
                                       "Gerät nutzen.\nIm Zweifel wählen Sie \"Text\" aus"));
    QWidget *body = parts.body;
    QVBoxLayout *layout = parts.layout;
    body->setMinimumWidth(420);
    layout->addSpacing(10);
    auto typeTile = [body, layout](IconKind icon, const QString &text, const QString &name) {
        auto *tile = new KioskTile(body);
        tile->setObjectName(name);
        tile->setAccessibleName(text);
        tile->setFillColor(Qt::white);
        auto *column = new QVBoxLayout(tile);
        auto *picture = new QLabel(tile);
        picture->setPixmap(kitPixmap(icon, Qt::black, 32));
        picture->setAlignment(Qt::AlignCenter);
        column->addWidget(picture);
        auto *label = new QLabel(text, tile);
        label->setStyleSheet(QStringLiteral("color:black;"));
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        layout->addWidget(tile);
        return tile;
    };
    KioskTile *pin = typeTile(IconKind::backspace, QStringLiteral("PIN"), QStringLiteral("pinTypeTile"));
    KioskTile *text = typeTile(IconKind::edit, QStringLiteral("Text"), QStringLiteral("textTypeTile"));
    KioskTile *pattern = typeTile(IconKind::menu, QStringLiteral("Muster"), QStringLiteral("patternTypeTile"));

    CustomDialog *dialog = kioskDialog(body, context, QStringLiteral("passwordTypeDialog"));
    QPointer<CustomDialog> guardDialog(dialog);
    KioskBloc *bloc = kiosk.bloc;
    auto afterCode = [guardDialog, bloc](bool saved) {
        if (!guardDialog)
            return;
        if (saved) {
            bloc->add(EnteredCode{bloc->form().codeController->text()});
            guardDialog->accept();
        } else {
            bloc->form().codeController->clear();
        }
    };
    QObject::connect(parts.close, &QToolButton::clicked, dialog, &QDialog::reject);
    // Each tile asks for its kind of code in a dialog of its own; a saved code closes this one.
    using AskCode = QCoro::Task<bool> (*)(QWidget *, KioskContext);
    const std::pair<KioskTile *, AskCode> asks[] = {
        {pin,
         [](QWidget *from, KioskContext k) {
             return showTextPinPasswordDialog(from, k, true);
         }},
        {text,
         [](QWidget *from, KioskContext k) {
             return showTextPinPasswordDialog(from, k, false);
         }},
        {pattern, &showGesturePasswordDialog},
    };
    for (const auto &entry : asks) {
        const AskCode ask = entry.second;
        QObject::connect(entry.first, &KioskTile::tapped, dialog, [dialog, kiosk, afterCode, ask]() -> void {
            [](QWidget *from, KioskContext k, AskCode asking, auto done) -> QCoro::Task<void> {
                const bool saved = co_await asking(from, k);
                done(saved);
            }(dialog, kiosk, ask, afterCode);
        });
    }
    dialog->open();
    co_await dialogFinished(dialog);
}

QCoro::Task<bool> showB2BCustomerDialog(QWidget *context, KioskContext kiosk)
{
    const KioskDialogBody parts =
        kioskDialogBody(QStringLiteral("b2bCustomerDialogBody"), QStringLiteral("B2B Zugangsdaten"),
                        QStringLiteral("Geben Sie hier Ihre E-Mail-Adresse und das Passwort ein, "
                                       "das Sie von uns erhalten haben, um von exklusiven "
                                       "Vorteilen zu profitieren."));
    QWidget *body = parts.body;
    QVBoxLayout *layout = parts.layout;
    body->setMinimumWidth(460);
    CustomTextField *email = makeField({.label = QStringLiteral("E-Mail-Adresse"),
                                        .objectName = QStringLiteral("b2bEmailField"),
                                        .keyboardType = CustomKeyboardType::email,
                                        .required = true,
                                        .description = QStringLiteral("Geben Sie Ihre E-Mail-Adresse ein.")},
                                       body);
    layout->addWidget(email);
    CustomTextField *password =
        makeField({.label = QStringLiteral("Passwort"),
                   .objectName = QStringLiteral("b2bPasswordField"),
                   .required = true,
                   .obscureText = true,
                   .revealToggle = true,
                   .description = QStringLiteral("Geben Sie hier das von uns erhaltene Passwort ein.")},
                  body);
    layout->addWidget(password);
    layout->addSpacing(40);
    auto *start = new QPushButton(QStringLiteral("Starten"), body);
    start->setObjectName(QStringLiteral("b2bStartButton"));
    start->setToolTip(QStringLiteral("Mit dem Anlegen\ndes Auftrages starten"));
    const ThemeColors &colors = Theme::instance().colors();
    start->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;padding:10px 24px;border-radius:8px;}")
                             .arg(colors.primary.name(), colors.onPrimary.name()));
    layout->addWidget(start, 0, Qt::AlignLeft);

    CustomDialog *dialog = kioskDialog(body, context, QStringLiteral("b2bCustomerDialog"));
    KioskBloc *bloc = kiosk.bloc;
    auto begin = [dialog, bloc, email, password] {
        bloc->add(MatchB2BCustomer{email->text(), password->text(), false});
        dialog->accept();
    };
    QObject::connect(parts.close, &QToolButton::clicked, dialog, &QDialog::reject);
    QObject::connect(start, &QPushButton::clicked, dialog, begin);
    QObject::connect(password, &CustomTextField::submitted, dialog, begin);
    dialog->open();
    email->focusInput();
    co_return co_await dialogFinished(dialog) == QDialog::Accepted;
}

} // namespace kiosk
