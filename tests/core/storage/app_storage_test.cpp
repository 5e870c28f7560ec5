#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "core/logging/logger.h"
#include "core/storage/app_storage.h"
#include "core/storage/in_memory_key_store.h"
#include "support/test_main.h"
#include "wait_for_task.h"

namespace {

const QString token = QStringLiteral("eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhZG1pbiJ9.c2lnbmF0dXJlLXZvbg");

} // namespace

class AppStorageTest : public QObject {
    Q_OBJECT

private:
    QString logText() const
    {
        logger().flush();
        QFile file(logger().filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir m_logDir;
    std::shared_ptr<InMemoryKeyStore> m_store;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_logDir.isValid());
        logger().flush();
        QFile::remove(m_logDir.filePath(QStringLiteral("log.txt")));
        logger().setFilePath(m_logDir.filePath(QStringLiteral("log.txt")));
        m_store = std::make_shared<InMemoryKeyStore>();
        setSecureKeyStore(m_store);
    }

    void testRunsNeverTouchTheDesktopKeyring()
    {
        setSecureKeyStore(nullptr);
        QVERIFY(dynamic_cast<InMemoryKeyStore *>(secureKeyStore().get()));
    }

    void writingATokenLogsTheKeyAndNoPartOfTheValue()
    {
        waitForTask(AppStorage().write(AppStorage::accessTokenKey, token));

        const QString log = logText();
        QVERIFY(log.contains(QStringLiteral("[INFO] wrote access_token to storage")));
        // No piece of the token, not even one of its three parts, reaches the log.
        for (const QString &part : token.split(u'.'))
            QVERIFY2(!log.contains(part.left(8)), qPrintable(part));
        QCOMPARE(m_store->values().value(AppStorage::accessTokenKey), token);
    }

    void everyInstanceWorksOnTheSameStore()
    {
        waitForTask(AppStorage().write(AppStorage::refreshTokenKey, QStringLiteral("r1")));
        QCOMPARE(waitForTask(AppStorage().read(AppStorage::refreshTokenKey)), std::optional<QString>(u"r1"_qs));
        QVERIFY(logText().contains(QStringLiteral("read refresh_token from storage")));
        QVERIFY(!logText().contains(QStringLiteral("r1\n")));
    }

    void readingAnAbsentKeyGivesNone()
    {
        QCOMPARE(waitForTask(AppStorage().read(QStringLiteral("posAccessToken"))), std::nullopt);
    }

    void deleteRemovesTheKeyAndLogsIt()
    {
        waitForTask(AppStorage().write(AppStorage::accessTokenKey, token));
        waitForTask(AppStorage().remove(AppStorage::accessTokenKey));
        QCOMPARE(waitForTask(AppStorage().read(AppStorage::accessTokenKey)), std::nullopt);
        QVERIFY(logText().contains(QStringLiteral("[INFO] deleted access_token from storage")));
        // Deleting what is not there is fine.
        waitForTask(AppStorage().remove(AppStorage::accessTokenKey));
    }

    void keyStoreFailuresReachTheCaller()
    {
        m_store->setFailure(QStringLiteral("locked"));
        bool failed = false;
        try {
            waitForTask(AppStorage().write(AppStorage::accessTokenKey, token));
        } catch (const SecureKeyStoreError &error) {
            failed = true;
            QVERIFY(QString::fromUtf8(error.what()).contains(QStringLiteral("access_token")));
            QVERIFY(!QString::fromUtf8(error.what()).contains(token));
        }
        QVERIFY(failed);
        QVERIFY(!logText().contains(QStringLiteral("wrote access_token")));
    }

    // A bounded read answers what the store answers in time, and gives up with the key store's error
    // when the store stays silent past the limit.
    void aBoundedReadGivesUpOnASilentStore_data()
    {
        QTest::addColumn<int>("answerAfterMs"); // -1: never
        QTest::addColumn<bool>("givesUp");
        QTest::newRow("answers at once") << 0 << false;
        QTest::newRow("answers within the limit") << 20 << false;
        QTest::newRow("never answers") << -1 << true;
    }

    void aBoundedReadGivesUpOnASilentStore()
    {
        QFETCH(int, answerAfterMs);
        QFETCH(bool, givesUp);
        constexpr std::chrono::milliseconds limit(400);
        waitForTask(AppStorage().write(AppStorage::accessTokenKey, token));
        if (answerAfterMs != 0)
            m_store->holdAnswers();
        if (answerAfterMs > 0)
            QTimer::singleShot(answerAfterMs, [store = m_store] { store->releaseAnswers(); });

        std::optional<QString> read;
        QString failure;
        try {
            read = waitForTask(AppStorage().readWithin(AppStorage::accessTokenKey, limit));
        } catch (const SecureKeyStoreError &error) {
            failure = QString::fromUtf8(error.what());
        }
        // The read given up on ends once the store answers after all, and changes nothing.
        m_store->releaseAnswers();
        QCoreApplication::sendPostedEvents();
        QVERIFY2(failure.isEmpty() != givesUp, qPrintable(failure));
        if (givesUp) {
            QCOMPARE(failure, u"Der Schlüsselbund des Systems hat nach 0,4 Sekunden nicht geantwortet "
                              "(access_token nicht gelesen)."_qs);
        } else {
            QCOMPARE(read, std::optional<QString>(token));
        }
    }
};

MORVANTIS_GUILESS_TEST(AppStorageTest)
#include "app_storage_test.moc"
