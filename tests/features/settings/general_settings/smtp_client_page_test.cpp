// The SMTP page against the test backend and a small SMTP server on 127.0.0.1 with a certificate made
// for the test: what is tested, what is stored and what is refused.

#include <QCheckBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/settings/general_settings/blocs/smtp_bloc.h"
#include "features/settings/general_settings/screens/general_settings_smtp_client_screen.h"
#include "general_settings_fixture.h"
#include "mail_helpers/smtp_test_mail.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/smtp_test_server.h"
#include "support/test_main.h"

using namespace settings;

using namespace Qt::StringLiterals;

namespace {

QStringList smtpPageNotices(QWidget *page)
{
    QStringList texts;
    for (FlushBar *bar : page->window()->findChildren<FlushBar *>())
        texts << bar->title() + QStringLiteral(": ") + bar->message();
    return texts;
}

} // namespace

class SmtpClientPageTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    TestCertificate m_certificate;
    std::unique_ptr<GeneralSettingsFixture> m_fixture;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<SmtpTestServer> m_server;
    std::unique_ptr<SMTPBloc> m_bloc;
    std::unique_ptr<GeneralSettingsSMTPClientScreen> m_page;
    Shop m_shop;
    GeneralSettingsFixture &f() { return *m_fixture; }

    CustomTextField *field(const QString &name) { return m_page->findChild<CustomTextField *>(name); }

    void openPage(std::optional<ShopSmtp> smtp)
    {
        m_shop = f().currentShop().copyWith({.shopSmtp = std::make_optional(smtp)});
        m_bloc = std::make_unique<SMTPBloc>(smtp, f().repository);
        const Shop shop = m_shop;
        m_page = std::make_unique<GeneralSettingsSMTPClientScreen>(
            *m_bloc, [shop] { return std::optional<Shop>(shop); }, m_dialogs);
        m_page->show();
    }

    void fillIn(const QString &password, const QString &sender)
    {
        field(u"smtpUsernameField"_s)->setText(u"werkstatt@example.de"_s);
        field(u"smtpSenderField"_s)->setText(sender);
        field(u"smtpPasswordField"_s)->setText(password);
        field(u"smtpHostField"_s)->setText(u"127.0.0.1"_s);
        field(u"smtpPortField"_s)->setText(QString::number(m_server->serverPort()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!generateTestCertificate(m_folder.path(), m_certificate))
            QSKIP("the openssl tool is needed to make the test certificate");
    }
    void init()
    {
        setSmtpCertificateAuthorityForTests(m_certificate.certificateFile);
        m_fixture = std::make_unique<GeneralSettingsFixture>();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_server = std::make_unique<SmtpTestServer>(SmtpTestServer::Security::implicitTls, m_certificate.certificate,
                                                    m_certificate.key);
        m_server->setAccount(u"werkstatt@example.de"_s, u"geheim-123"_s);
        QVERIFY(m_server->listenOnLoopback());
    }
    void cleanup()
    {
        m_page.reset();
        m_bloc.reset();
        m_server.reset();
        m_fixture.reset();
        setSmtpCertificateAuthorityForTests(std::nullopt);
    }

    // No record: empty fields, SSL on, no delete icon. A good test shows "Versendet", then stores the
    // values ("sender_email" null for blanks) and shows "Gespeichert"; the delete icon appears.
    void aGoodTestStoresTheServer()
    {
        openPage(std::nullopt);
        QCOMPARE(field(u"smtpUsernameField"_s)->text(), QString());
        QCOMPARE(field(u"smtpPortField"_s)->text(), QString());
        QVERIFY(m_page->findChild<QCheckBox *>(u"sslSwitch"_s)->isChecked());
        QVERIFY(!m_page->findChild<QToolButton *>(u"deleteSmtpButton"_s)->isVisible());
        QVERIFY(field(u"smtpPasswordField"_s)->obscureText());

        fillIn(u"geheim-123"_s, u"   "_s);
        m_page->test();
        QTRY_COMPARE_WITH_TIMEOUT(m_bloc->state().status, SMTPStatus::saved, 30000);
        QCOMPARE(m_server->mails.size(), 1);
        QCOMPARE(m_server->mails[0].recipients, QStringList{m_shop.email});
        const Json body = f().lastSave()["shop_smtp"];
        QCOMPARE(QString::fromStdString(body["sender_email"].dump()), u"null"_s);
        QCOMPARE(body["port"].get<int>(), int(m_server->serverPort()));
        QCOMPARE(body["ssl"].get<bool>(), true);
        const QStringList notices = smtpPageNotices(m_page.get());
        QCOMPARE(notices.size(), 2);
        QCOMPARE(notices[0],
                 u"Versendet: die Testmail wurde an die E-Mail-Adresse "_s + m_shop.email + u" versendet"_s);
        QCOMPARE(notices[1], u"Gespeichert: der SMTP-Client wurde erfolgreich gespeichert"_s);
        QTRY_VERIFY(m_page->findChild<QToolButton *>(u"deleteSmtpButton"_s)->isVisible());
    }

    // A refused log-in stores nothing and shows the fixed sentence alone.
    void aFailedTestStoresNothing()
    {
        openPage(std::nullopt);
        fillIn(u"falsch-123"_s, QString());
        m_page->test();
        QTRY_COMPARE_WITH_TIMEOUT(m_bloc->state().status, SMTPStatus::error, 30000);
        QCOMPARE(f().saves(), 0);
        QCOMPARE(smtpPageNotices(m_page.get()), QStringList{u"Fehler: "_s + smtpTestFailedText});
        QCOMPARE(field(u"smtpPasswordField"_s)->text(), u"falsch-123"_s);
    }

    void portsOutsideTheRangeAndShortPasswordsAreRefused_data()
    {
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("port 0") << u"0"_s << u"geheim-123"_s << u"smtpPortField"_s
                                << u"Bitte einen Port zwischen 1 und 65535 eingeben"_s;
        QTest::newRow("port 65536") << u"65536"_s << u"geheim-123"_s << u"smtpPortField"_s
                                    << u"Bitte einen Port zwischen 1 und 65535 eingeben"_s;
        QTest::newRow("huge port") << u"99999999999999999999999"_s << u"geheim-123"_s << u"smtpPortField"_s
                                   << u"Bitte einen Port zwischen 1 und 65535 eingeben"_s;
        QTest::newRow("7 characters") << u"587"_s << u"geheim1"_s << u"smtpPasswordField"_s
                                      << u"Bitte ein gültiges Passwort mit mind. 8 Zeichen eingeben"_s;
    }
    void portsOutsideTheRangeAndShortPasswordsAreRefused()
    {
        QFETCH(QString, port);
        QFETCH(QString, password);
        QFETCH(QString, field);
        QFETCH(QString, message);
        openPage(std::nullopt);
        fillIn(password, QString());
        this->field(u"smtpPortField"_s)->setText(port);
        m_page->save();
        m_page->test();
        QCOMPARE(this->field(field)->errorText(), message);
        runUntilIdle();
        QCOMPARE(f().savesStarted(), 0);
        QCOMPARE(f().saves(), 0);
        QCOMPARE(m_server->connections, 0);
    }

    // The delete icon asks first; confirmed, it stores "shop_smtp": null and leaves only once stored.
    void deletingAsksAndLeavesAfterTheSave()
    {
        ShopSmtp stored;
        stored.shopNumber = 7;
        stored.host = u"smtp.example.de"_s;
        stored.port = 465;
        stored.username = u"werkstatt@example.de"_s;
        stored.password = u"geheim-123"_s;
        stored.ssl = false;
        openPage(stored);
        QCOMPARE(field(u"smtpPortField"_s)->text(), u"465"_s);
        QVERIFY(!m_page->findChild<QCheckBox *>(u"sslSwitch"_s)->isChecked());
        QSignalSpy left(m_page.get(), &SettingsPageFrame::leaveRequested);
        m_dialogs->deleteAnswers.enqueue(false);
        m_page->remove();
        QTRY_COMPARE(m_dialogs->deleteRequests.size(), 1);
        runUntilIdle();
        QCOMPARE(f().savesStarted(), 0);
        QCOMPARE(f().saves(), 0);

        f().backend().respond("PUT", u"/shops/7"_s, BackendResponse::error(500, u"kaputt"_s), 1);
        m_dialogs->deleteAnswers.enqueue(true);
        m_page->remove();
        QTRY_COMPARE(m_bloc->state().status, SMTPStatus::error);
        QCOMPARE(left.size(), 0);

        m_dialogs->deleteAnswers.enqueue(true);
        m_page->remove();
        QTRY_COMPARE(left.size(), 1);
        QCOMPARE(QString::fromStdString(f().lastSave()["shop_smtp"].dump()), u"null"_s);
    }
};

MORVANTIS_TEST(SmtpClientPageTest)
#include "smtp_client_page_test.moc"
