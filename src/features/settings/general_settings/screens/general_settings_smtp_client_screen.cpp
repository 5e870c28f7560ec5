#include "features/settings/general_settings/screens/general_settings_smtp_client_screen.h"

#include <QCheckBox>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "core/utils/text_helpers.h"
#include "features/settings/general_settings/blocs/smtp_bloc.h"
#include "features/settings/general_settings/screens/settings_switch_row.h"

namespace settings {

GeneralSettingsSMTPClientScreen::GeneralSettingsSMTPClientScreen(SMTPBloc &bloc, CurrentShopSource currentShop,
                                                                 std::shared_ptr<DialogService> dialogs,
                                                                 QWidget *parent)
    : SettingsPageFrame(QStringLiteral("SMTP-Client"), parent)
    , m_bloc(bloc)
    , m_currentShop(std::move(currentShop))
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("generalSettingsSmtpClientScreen"));
    m_delete = new QToolButton();
    m_delete->setObjectName(QStringLiteral("deleteSmtpButton"));
    m_delete->setIcon(kitIcon(IconKind::deleteForever, QColor(0xE5, 0x39, 0x35)));
    m_delete->setIconSize(QSize(26, 26));
    m_delete->setAutoRaise(true);
    m_delete->setToolTip(QStringLiteral("SMTP-Client löschen"));
    connect(m_delete, &QToolButton::clicked, this, [this] { remove(); });
    appBar()->addAction(m_delete);

    auto *intro = formExplanation(QStringLiteral(
        "Wenn Sie den SMTP Server einrichten, werden E-Mails (wie Benachrichtigungen) in Ihrem Namen "
        "versandt.\nSollten "
        "Sie keinen SMTP Server eingerichtet haben, können Sie zwar Benachrichtigungen versenden, Antworten auf diese "
        "E-Mails erreichen Sie dann aber nicht. "));
    intro->setEnabled(true);
    form()->addWidget(intro);
    form()->addWidget(formExplanation(
        QStringLiteral("Die Daten für Ihren spezifischen SMTP Client, erfahren Sie von Ihrem E-Mail Provider.")));
    const auto portCheck = [this]() -> std::optional<QString> {
        if (parseSmtpPort(m_port->text()))
            return std::nullopt;
        return QStringLiteral("Bitte einen Port zwischen 1 und 65535 eingeben");
    };
    // The password is a secret: password echo with an explicit reveal.
    addFields(form(), {{.label = QStringLiteral("Benutzername"),
                        .objectName = QStringLiteral("smtpUsernameField"),
                        .keep = &m_username,
                        .required = true},
                       {.label = QStringLiteral("Absenderadresse"),
                        .objectName = QStringLiteral("smtpSenderField"),
                        .keep = &m_sender,
                        .description =
                            QStringLiteral("Eine Absenderadresse muss für die korrekte Funktion nur angegeben werden, "
                                           "wenn der Benutzername nicht der E-Mail-Adresse entspricht.")},
                       {.label = QStringLiteral("Passwort"),
                        .objectName = QStringLiteral("smtpPasswordField"),
                        .keep = &m_password,
                        .keyboard = CustomKeyboardType::password,
                        .required = true,
                        .secret = true},
                       {.label = QStringLiteral("Host"),
                        .objectName = QStringLiteral("smtpHostField"),
                        .keep = &m_host,
                        .required = true},
                       {.label = QStringLiteral("Port"),
                        .objectName = QStringLiteral("smtpPortField"),
                        .keep = &m_port,
                        .keyboard = CustomKeyboardType::integer,
                        .required = true,
                        .validator = portCheck}});
    form()->addSpacing(10);
    m_ssl = addSettingsSwitchRow(
        form(), {.title = QStringLiteral("SSL verwenden"),
                 .description = QStringLiteral("SSL wird empfohlen. Sollte es zu Problemen mit dem SMTP Server kommen, "
                                               "kann es helfen, SSL zu deaktivieren"),
                 .objectName = QStringLiteral("sslSwitch"),
                 .icon = IconKind::network});
    connect(m_ssl, &QCheckBox::toggled, this, [this](bool on) { m_bloc.add(SMTPEvent::ChangeSSL{on}); });
    form()->addSpacing(10);
    m_test = new ContainerIconButton({.text = QStringLiteral("SMTP-Client testen"),
                                      .icon = IconKind::upload,
                                      .background = palette().color(QPalette::Highlight).darker(110)});
    m_test->setObjectName(QStringLiteral("testSmtpButton"));
    connect(m_test, &QAbstractButton::clicked, this, &GeneralSettingsSMTPClientScreen::test);
    form()->addWidget(m_test);
    finishForm();

    // Filled once from the record the page was opened with; afterwards the fields keep the typed text.
    if (const std::optional<ShopSmtp> &smtp = m_bloc.state().smtp) {
        m_username->setText(smtp->username);
        m_sender->setText(smtp->senderEmail);
        m_password->setText(smtp->password);
        m_host->setText(smtp->host);
        m_port->setText(QString::number(smtp->port));
    }
    followHolder(this, m_bloc, &GeneralSettingsSMTPClientScreen::onState, &GeneralSettingsSMTPClientScreen::save);
    render();
}

void GeneralSettingsSMTPClientScreen::render()
{
    const SMTPState &state = m_bloc.state();
    m_delete->setVisible(state.smtp.has_value());
    showSwitches({{m_ssl, state.ssl}});
    setBusy(state.status == SMTPStatus::loading);
}

void GeneralSettingsSMTPClientScreen::onState()
{
    render();
    const SMTPState &state = m_bloc.state();
    switch (state.status) {
    case SMTPStatus::error:
        m_removing = false;
        showErrorNotice(generateErrorMessage(QStringLiteral("SMTP-Clients"), state.message, state.messageOverride,
                                             QStringLiteral("des")));
        break;
    case SMTPStatus::saved:
        if (m_removing) {
            // Removed on the backend: the page is done.
            m_removing = false;
            Q_EMIT leaveRequested();
            return;
        }
        showSavedNotice(QStringLiteral("der SMTP-Client wurde erfolgreich gespeichert"));
        break;
    case SMTPStatus::success: {
        const Shop shop = newestShopOr(m_currentShop, Shop{});
        generateCustomFlushBar(this,
                               QStringLiteral("die Testmail wurde an die E-Mail-Adresse ") + shop.email +
                                   QStringLiteral(" versendet"),
                               QStringLiteral("Versendet"))
            ->show();
        break;
    }
    default:
        break;
    }
}

Shop GeneralSettingsSMTPClientScreen::shopToSave() const
{
    const SmtpTexts texts{.username = m_username->text(),
                          .senderEmail = m_sender->text(),
                          .password = m_password->text(),
                          .host = m_host->text(),
                          .port = m_port->text()};
    return buildSmtpShop(newestShopOr(m_currentShop, Shop{}), m_bloc.state(), texts);
}

void GeneralSettingsSMTPClientScreen::save()
{
    if (!validateForm(formWidget()))
        return;
    m_bloc.add(SMTPEvent::EditSMTP{shopToSave()});
}

void GeneralSettingsSMTPClientScreen::test()
{
    if (!validateForm(formWidget()))
        return;
    const Shop shop = newestShopOr(m_currentShop, Shop{});
    m_bloc.add(SMTPEvent::TestSMTP{shop.name, shop.email, shopToSave()});
}

QCoro::Task<void> GeneralSettingsSMTPClientScreen::remove()
{
    QPointer<GeneralSettingsSMTPClientScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_dialogs;
    DeleteDialogRequest request{.noun = QStringLiteral("SMTP-Client"), .article = QStringLiteral("den")};
    const bool confirmed = co_await dialogs->showDeleteDialog(this, request);
    if (!self || !confirmed || self->m_bloc.state().status == SMTPStatus::loading)
        co_return;
    self->m_removing = true;
    // The empty record stands for "no mail server"; the shop sends it as null.
    const Shop shop = newestShopOr(self->m_currentShop, Shop{})
                          .copyWith({.shopSmtp = std::make_optional(std::optional<ShopSmtp>(ShopSmtp{}))});
    self->m_bloc.add(SMTPEvent::EditSMTP{shop});
}

} // namespace settings
