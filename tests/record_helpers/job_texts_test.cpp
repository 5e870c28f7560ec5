#include <QTest>

#include "record_helpers/job_texts.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

namespace {

ShopNotice notice(const QString &message, const QStringList &groups, bool errorBased)
{
    return ShopNotice(QString(), 1001, groups, message, errorBased);
}

Device device(const QString &model, const QString &id)
{
    Device device;
    device.model = model;
    device.deviceId = id;
    return device;
}

} // namespace

class JobTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorPhrase_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("phrase");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("one") << QStringList{u"Akku"_s} << u"des Fehlers: \"Akku\""_s;
        QTest::newRow("two") << QStringList{u"Akku"_s, u"Display"_s} << u"der Fehler: \"Akku\", \"Display\""_s;
        QTest::newRow("three") << QStringList{u"Akku"_s, u"Display"_s, u"Kamera"_s}
                               << u"der Fehler: \"Akku\", \"Display\", \"Kamera\""_s;
    }
    void errorPhrase()
    {
        QFETCH(QStringList, names);
        QFETCH(QString, phrase);
        QList<Error> errors;
        for (const QString &name : names)
            errors << Error{int(errors.size()), name, std::nullopt};
        QCOMPARE(errorListToString(errors), phrase);
    }

    void referenceLabels_data()
    {
        QTest::addColumn<std::optional<ReferenceDomain>>("domain");
        QTest::addColumn<QString>("label");
        QTest::newRow("part") << std::optional(ReferenceDomain::part) << u"Teil: "_s;
        QTest::newRow("job") << std::optional(ReferenceDomain::job) << u"Auftrag: "_s;
        QTest::newRow("device") << std::optional(ReferenceDomain::device) << u"IMEI / SN: "_s;
        QTest::newRow("down payment") << std::optional(ReferenceDomain::downPayment) << u"für Auftrag: "_s;
        QTest::newRow("receipt") << std::optional(ReferenceDomain::receipt) << u"Belegnummer: "_s;
        QTest::newRow("invoice") << std::optional(ReferenceDomain::invoice) << QString();
        QTest::newRow("other") << std::optional(ReferenceDomain::other) << QString();
        QTest::newRow("none") << std::optional<ReferenceDomain>() << QString();
    }
    void referenceLabels()
    {
        QFETCH(std::optional<ReferenceDomain>, domain);
        QFETCH(QString, label);
        QCOMPARE(renderReferenceDomain(domain), label);
    }

    void noticesForAJob_data()
    {
        QTest::addColumn<std::optional<Device>>("jobDevice");
        QTest::addColumn<QList<Error>>("errors");
        QTest::addColumn<QStringList>("messages");
        const Error akku{3, u"Akku"_s, std::nullopt};
        const Error display{12, u"Display"_s, std::nullopt};
        QTest::newRow("no device, no errors")
            << std::optional<Device>() << QList<Error>{} << QStringList{u"always"_s, u"empty group"_s};
        QTest::newRow("error by its index in text form")
            << std::optional<Device>() << QList{display} << QStringList{u"always"_s, u"index 12"_s, u"empty group"_s};
        QTest::newRow("error by name, device by model and by id")
            << std::optional(device(u"iPhone 12"_s, u"dev-7"_s)) << QList{akku}
            << QStringList{u"always"_s, u"name Akku"_s, u"model"_s, u"device id"_s};
        QTest::newRow("device that no notice names")
            << std::optional(device(u"Pixel 8"_s, u"dev-9"_s)) << QList<Error>{} << QStringList{u"always"_s};
        QTest::newRow("error-based notices ignore the device")
            << std::optional(device(u"12"_s, u"Akku"_s)) << QList<Error>{} << QStringList{u"always"_s};
    }
    void noticesForAJob()
    {
        QFETCH(std::optional<Device>, jobDevice);
        QFETCH(QList<Error>, errors);
        QFETCH(QStringList, messages);
        const QList<ShopNotice> notices{
            notice(u"always"_s, {}, false),
            notice(u"index 12"_s, {u"12"_s}, true),
            notice(u"name Akku"_s, {u"Akku"_s}, true),
            notice(u"model"_s, {u"iPhone 12"_s}, false),
            notice(u"device id"_s, {u"dev-7"_s}, false),
            notice(u"empty group"_s, {QString()}, false),
        };
        QStringList applying;
        for (const ShopNotice &applies : processNotices(notices, jobDevice, errors))
            applying << applies.message();
        QCOMPARE(applying, messages);
    }
};

MORVANTIS_GUILESS_TEST(JobTextsTest)
#include "job_texts_test.moc"
