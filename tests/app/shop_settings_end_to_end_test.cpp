// The real program against the test backend with the demo shop: a mail server on 127.0.0.1 is tested
// from the SMTP page and stored because the test mail went through, and the kiosk PIN is set.
//
// With MORVANTIS_SCREENSHOT_DIR set, the pages are saved there.

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/morvantis.h"
#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "features/settings/general_settings/screens/general_settings_kiosk_settings_screen.h"
#include "features/settings/general_settings/screens/general_settings_screen.h"
#include "features/settings/general_settings/screens/general_settings_smtp_client_screen.h"
#include "mail_helpers/smtp_test_mail.h"
#include "navigation/home/home_bloc.h"
#include "settings_hub_steps.h"
#include "shell/home_screen.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/smtp_test_server.h"
#include "support/test_main.h"

using namespace home;
using namespace settings;

using namespace Qt::StringLiterals;

// Drives two pages of the settings hub by mouse and keyboard and compares the notices with what
// the test backend has stored. The certificate is made once for the whole run, while init and
// cleanup set up and tear down the demo program around the test function. The mail goes to a TLS
// server inside this process, so the program has to accept the certificate before it connects. The
// kiosk part runs on the same shop record afterwards and also shows that saving there leaves the
// mail server as it was.
class ShopSettingsEndToEndTest : public QObject, SettingsHubSteps {
    Q_OBJECT

    QTemporaryDir m_folder;
    TestCertificate m_certificate;

    void grab(const QString &name) { wholeprogram::screenshot(&harness().view(), name); }

    // Fetches the record anew on each call, so a QTRY macro around it sees later writes. Shop 1001
    // has to exist, as the result is dereferenced without a check.
    Json storedShop() { return *harness().backend().record(u"shops"_s, u"1001"_s); }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips the test functions too, so a machine without the tool
        // reports no failure.
        if (!generateTestCertificate(m_folder.path(), m_certificate))
            QSKIP("the openssl tool is needed to make the test certificate");
    }
    void init()
    {
        // The certificate was generated here, so the TLS client has to be given its authority, and
        // that before the program starts.
        setSmtpCertificateAuthorityForTests(m_certificate.certificateFile);
        setUpDemo();
    }
    void cleanup()
    {
        tearDownDemo();
        // The authority is set through a free function and would outlast this test; nullopt takes
        // it back.
        setSmtpCertificateAuthorityForTests(std::nullopt);
    }

    void aTestedMailServerAndTheKioskPinAreStored()
    {
        SmtpTestServer server(SmtpTestServer::Security::implicitTls, m_certificate.certificate, m_certificate.key);
        server.setAccount(u"werkstatt@handyklinik-mitte.de"_s, u"Postfach!2024"_s);
        QVERIFY(server.listenOnLoopback());

        HomeScreen *home = signInToDemo();
        QVERIFY(home);
        QVERIFY(tapSettingsTile(home, u"Allgemeine Einstellungen"_s));
        QTRY_VERIFY(hub());

        // The mail server: tested first, stored because the mail went through.
        auto *smtp = openTile<GeneralSettingsSMTPClientScreen>(1);
        // The text is typed key by key, so it takes the way of a user's input. The lambda keeps
        // the page pointer and can be used only until the page is left.
        const auto type = [smtp](const QString &name, const QString &text) {
            CustomTextField *field = smtp->findChild<CustomTextField *>(name);
            field->focusInput();
            field->setText(QString()); // the demo shop has a mail server already
            QTest::keyClicks(field->inputWidget(), text);
        };
        type(u"smtpUsernameField"_s, u"werkstatt@handyklinik-mitte.de"_s);
        type(u"smtpPasswordField"_s, u"Postfach!2024"_s);
        type(u"smtpHostField"_s, u"127.0.0.1"_s);
        type(u"smtpPortField"_s, QString::number(server.serverPort()));
        grab(u"shop_settings_smtp"_s);
        QTest::mouseClick(smtp->findChild<QAbstractButton *>(u"testSmtpButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(notices().contains(u"Gespeichert: der SMTP-Client wurde erfolgreich gespeichert"_s),
                                 30000);
        // contains() on the list above compares whole notices. This notice goes on with an
        // address, so the list is joined and searched for the beginning of the text.
        QVERIFY(notices().join(u'|').contains(u"Versendet: die Testmail wurde an die E-Mail-Adresse "_s));
        QCOMPARE(server.mails.size(), 1);
        QCOMPARE(storedShop()["shop_smtp"]["host"].get<std::string>(), std::string("127.0.0.1"));
        QCOMPARE(storedShop()["shop_smtp"]["port"].get<int>(), int(server.serverPort()));
        leave(smtp);

        // The kiosk PIN, typed with a leading zero, is stored as the number.
        auto *kiosk = openTile<GeneralSettingsKioskSettingsScreen>(17);
        CustomTextField *pin = kiosk->findChild<CustomTextField *>(u"kioskPinField"_s);
        pin->focusInput();
        pin->setText(QString());
        QTest::keyClicks(pin->inputWidget(), u"0042"_s);
        grab(u"shop_settings_kiosk"_s);
        QTest::mouseClick(kiosk->saveButton(), Qt::LeftButton);
        QTRY_VERIFY(notices().contains(u"Gespeichert: die Kioskmode-Einstellungen wurden erfolgreich gespeichert"_s));
        // A JSON number has no leading zeros: the typed 0042 is stored as 42.
        QTRY_COMPARE(storedShop()["shop_details"]["kiosk_pin"].get<int>(), 42);
        QCOMPARE(storedShop()["shop_smtp"]["host"].get<std::string>(), std::string("127.0.0.1"));
        leave(kiosk);
    }
};

MORVANTIS_TEST(ShopSettingsEndToEndTest)
#include "shop_settings_end_to_end_test.moc"
