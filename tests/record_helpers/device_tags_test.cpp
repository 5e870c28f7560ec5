#include <QTest>

#include "record_helpers/device_tags.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

namespace {

Device taggedDevice(const QString &id, const QStringList &tags, const QString &group = u"Smartphone"_s,
                    const QString &manufacturer = u"Apple"_s)
{
    Device device;
    device.deviceId = id;
    device.group = group;
    device.manufacturer.name = manufacturer;
    device.tags = tags;
    return device;
}

const QList<Device> catalogue{
    taggedDevice(u"i12"_s, {u"iPhone"_s, u"12"_s}),
    taggedDevice(u"i13"_s, {u"iPhone"_s, u"13"_s}),
    taggedDevice(u"pad"_s, {u"iPad"_s}),
    taggedDevice(u"bare"_s, {}),
    taggedDevice(u"iphone"_s, {u"iPhone"_s}),
    taggedDevice(u"tablet"_s, {u"iPhone"_s, u"X"_s}, u"Tablet"_s),
    taggedDevice(u"galaxy"_s, {u"Galaxy"_s}, u"Smartphone"_s, u"Samsung"_s),
};

} // namespace

class DeviceTagsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void devicesAlongThePath_data()
    {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("group and manufacturer only")
            << QStringList{} << QStringList{u"i12"_s, u"i13"_s, u"pad"_s, u"bare"_s, u"iphone"_s};
        QTest::newRow("first level") << QStringList{u"iPhone"_s} << QStringList{u"i12"_s, u"i13"_s, u"iphone"_s};
        QTest::newRow("second level") << QStringList{u"iPhone"_s, u"13"_s} << QStringList{u"i13"_s};
        QTest::newRow("star keeps the paths that end there")
            << QStringList{u"iPhone"_s, u"*"_s} << QStringList{u"iphone"_s};
        QTest::newRow("star at the first level") << QStringList{u"*"_s} << QStringList{u"bare"_s};
        QTest::newRow("unknown tag") << QStringList{u"Pixel"_s} << QStringList{};
    }
    void devicesAlongThePath()
    {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, ids);
        QStringList found;
        for (const Device &match : validateDevicesByTags(catalogue, u"Smartphone"_s, u"Apple"_s, chosen))
            found << match.deviceId;
        QCOMPARE(found, ids);
    }

    void nextChoices_data()
    {
        QTest::addColumn<QList<Device>>("devices");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("choices");
        QTest::newRow("first level, star last")
            << catalogue << QStringList{} << QStringList{u"iPad"_s, u"iPhone"_s, u"*"_s};
        QTest::newRow("second level") << catalogue << QStringList{u"iPhone"_s} << QStringList{u"12"_s, u"13"_s, u"*"_s};
        QTest::newRow("path holding a star is complete") << catalogue << QStringList{u"*"_s} << QStringList{};
        QTest::newRow("every remaining path ends here")
            << catalogue << QStringList{u"iPhone"_s, u"12"_s} << QStringList{};
        QTest::newRow("B, star and A sort as A, B, star")
            << QList{taggedDevice(u"b"_s, {u"B"_s}), taggedDevice(u"s"_s, {}), taggedDevice(u"a"_s, {u"A"_s})}
            << QStringList{} << QStringList{u"A"_s, u"B"_s, u"*"_s};
        QTest::newRow("code-unit order puts capitals first")
            << QList{taggedDevice(u"a"_s, {u"apple"_s}), taggedDevice(u"z"_s, {u"Zebra"_s})} << QStringList{}
            << QStringList{u"Zebra"_s, u"apple"_s};
        QTest::newRow("a lone empty tag leaves nothing to choose")
            << QList{taggedDevice(u"e"_s, {u"x"_s, QString()})} << QStringList{u"x"_s} << QStringList{};
        QTest::newRow("no candidates") << QList<Device>{} << QStringList{} << QStringList{};
    }
    void nextChoices()
    {
        QFETCH(QList<Device>, devices);
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, choices);
        QCOMPARE(validateTags(devices, u"Smartphone"_s, u"Apple"_s, chosen), choices);
    }
};

MORVANTIS_GUILESS_TEST(DeviceTagsTest)
#include "device_tags_test.moc"
