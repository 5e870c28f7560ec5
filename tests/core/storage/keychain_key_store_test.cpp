#include <QDir>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include "core/storage/keychain_key_store.h"
#include "support/test_main.h"

namespace {

// The failure a key store operation ends with, or "none"; "timeout" when it never ends.
template <typename T> QString outcome(QCoro::Task<T> task)
{
    auto state = std::make_shared<std::optional<QString>>();
    auto drive = [](QCoro::Task<T> task, std::shared_ptr<std::optional<QString>> state) -> QCoro::Task<void> {
        try {
            co_await std::move(task);
            *state = QStringLiteral("none");
        } catch (const SecureKeyStoreError &error) {
            *state = QString::fromUtf8(error.what());
        } catch (const std::exception &error) {
            *state = QStringLiteral("other: ") + QString::fromUtf8(error.what());
        }
    };
    drive(std::move(task), state);
    if (!QTest::qWaitFor([&] { return state->has_value(); }, 20000))
        return QStringLiteral("timeout");
    return state->value_or(QStringLiteral("timeout"));
}

} // namespace

// Runs only against a desktop without any keyring: the test never touches a real one.
class KeychainKeyStoreTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/morvantis-test-bus");
        QStandardPaths::setTestModeEnabled(true);
    }

    void withoutAKeyringEveryOperationFailsAndNothingIsWrittenInTheClear()
    {
        KeychainKeyStore store(QStringLiteral("MorvantisTest"));
        const QString written = outcome(store.write(QStringLiteral("access_token"), QStringLiteral("eyJ.geheim.sig")));
        QVERIFY2(written.startsWith(u"Secure key store could not write access_token: "_qs), qPrintable(written));
        QVERIFY(!written.contains(u"geheim"_qs));

        const QString read = outcome(store.read(QStringLiteral("access_token")));
        QVERIFY2(read.startsWith(u"Secure key store could not read access_token"_qs), qPrintable(read));

        // No plain-text fallback in the settings folder.
        const QString settings = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QStringList files = QDir(settings).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QString &file : files)
            QVERIFY2(!file.contains(u"MorvantisTest"_qs), qPrintable(file));
    }
};

MORVANTIS_GUILESS_TEST(KeychainKeyStoreTest)
#include "keychain_key_store_test.moc"
