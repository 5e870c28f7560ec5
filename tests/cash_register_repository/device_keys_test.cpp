#include <sodium.h>

#include <QTest>

#include "cash_register_repository/device_keys.h"
#include "core/storage/in_memory_key_store.h"
#include "support/await.h"
#include "support/test_main.h"

namespace {

// A store that acknowledges writes and keeps nothing.
class DeviceKeysForgetfulStore : public SecureKeyStore {
public:
    QCoro::Task<std::optional<QString>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, QString) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};

QByteArray deviceKeysHex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

bool deviceKeysVerifies(const QString &signature, const QString &text, const QString &publicKey)
{
    const QByteArray sig = DeviceKeys::decode(signature);
    const QByteArray key = DeviceKeys::decode(publicKey);
    const QByteArray message = text.toUtf8();
    return sig.size() == crypto_sign_BYTES && key.size() == crypto_sign_PUBLICKEYBYTES &&
           crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(key.constData())) == 0;
}

QString deviceKeysFailure(QCoro::Task<QString> task)
{
    try {
        await(std::move(task));
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("(no failure)");
}

} // namespace

class DeviceKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_store = std::make_shared<InMemoryKeyStore>();
        setSecureKeyStore(m_store);
    }

    void rfc8032FirstTestVectorReproduces()
    {
        // RFC 8032, section 7.1, TEST 1: the empty message.
        QCoro::waitFor(m_store->write(
            DeviceKeys::privateKeyEntry,
            DeviceKeys::encode(deviceKeysHex("9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60"))));
        QCoro::waitFor(m_store->write(
            DeviceKeys::publicKeyEntry,
            DeviceKeys::encode(deviceKeysHex("d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a"))));
        const QString signature = await(DeviceKeys::signToBase64Url(QString()));
        QCOMPARE(DeviceKeys::decode(signature).toHex(),
                 QByteArray("e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e3970"
                            "1cf9b46bd25bf5f0595bbe24655141438e7a100b"));
    }

    void createdPairSignsVerifiably()
    {
        const QString publicKey = await(DeviceKeys::createPublicKey());
        QCOMPARE(publicKey.size(), 44);
        QCOMPARE(DeviceKeys::decode(publicKey).size(), 32);
        QCOMPARE(m_store->values().value(DeviceKeys::privateKeyEntry).size(), 44);
        QVERIFY(await(DeviceKeys::checkPosAvailable()));

        const QString text = QStringLiteral("v1|Gerät|C|N|42");
        const QString signature = await(DeviceKeys::signToBase64Url(text));
        QCOMPARE(signature.size(), 88);
        QVERIFY(signature.endsWith(QStringLiteral("==")));
        QVERIFY(deviceKeysVerifies(signature, text, publicKey));
        QVERIFY(!deviceKeysVerifies(signature, text + u' ', publicKey));
    }

    void secondPairReplacesTheFirst()
    {
        const QString first = await(DeviceKeys::createPublicKey());
        const QString second = await(DeviceKeys::createPublicKey());
        QVERIFY(first != second);
        const QString signature = await(DeviceKeys::signToBase64Url(QStringLiteral("x")));
        QVERIFY(deviceKeysVerifies(signature, QStringLiteral("x"), second));
        QVERIFY(!deviceKeysVerifies(signature, QStringLiteral("x"), first));
    }

    void generatedPairIsKeptOnlyWhenStored()
    {
        const NewDeviceKeys keys = DeviceKeys::generateKeyPair();
        QVERIFY(!await(DeviceKeys::checkPosAvailable()));
        QCOMPARE(await(DeviceKeys::storeKeyPair(keys)), keys.publicKey);
        QVERIFY(await(DeviceKeys::checkPosAvailable()));
    }

    void missingPairCannotSign_data()
    {
        QTest::addColumn<bool>("keepPublic");
        QTest::addColumn<bool>("keepPrivate");
        QTest::newRow("both removed") << false << false;
        QTest::newRow("only the public key") << true << false;
        QTest::newRow("only the private key") << false << true;
    }
    void missingPairCannotSign()
    {
        QFETCH(bool, keepPublic);
        QFETCH(bool, keepPrivate);
        await(DeviceKeys::createPublicKey());
        const QMap<QString, QString> stored = m_store->values();
        await(DeviceKeys::removeDeviceKeys());
        QVERIFY(m_store->values().isEmpty());
        if (keepPublic)
            QCoro::waitFor(m_store->write(DeviceKeys::publicKeyEntry, stored.value(DeviceKeys::publicKeyEntry)));
        if (keepPrivate)
            QCoro::waitFor(m_store->write(DeviceKeys::privateKeyEntry, stored.value(DeviceKeys::privateKeyEntry)));
        QVERIFY(!await(DeviceKeys::checkPosAvailable()));
        QCOMPARE(deviceKeysFailure(DeviceKeys::signToBase64Url(QStringLiteral("x"))),
                 QStringLiteral("Device keypair not initialized"));
    }

    void storeFailuresAreReported()
    {
        setSecureKeyStore(std::make_shared<DeviceKeysForgetfulStore>());
        QCOMPARE(deviceKeysFailure(DeviceKeys::createPublicKey()),
                 QStringLiteral("Keypair konnte nicht gespeichert werden"));

        setSecureKeyStore(m_store);
        m_store->setFailure(QStringLiteral("gesperrt"));
        QVERIFY_THROWS_EXCEPTION(SecureKeyStoreError, await(DeviceKeys::createPublicKey()));
        m_store->setFailure(std::nullopt);

        QCoro::waitFor(m_store->write(DeviceKeys::privateKeyEntry, QStringLiteral("kein base64!")));
        QCoro::waitFor(m_store->write(DeviceKeys::publicKeyEntry, QStringLiteral("kein base64!")));
        QVERIFY_THROWS_EXCEPTION(DeviceKeysError, await(DeviceKeys::signToBase64Url(QStringLiteral("x"))));
    }

private:
    std::shared_ptr<InMemoryKeyStore> m_store;
};

MORVANTIS_GUILESS_TEST(DeviceKeysTest)
#include "device_keys_test.moc"
