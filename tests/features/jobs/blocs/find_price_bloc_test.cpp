// The price finder's holder: the price of one error on one device, and what a failed device load does.

#include <QTest>

#include "features/jobs/blocs/find_price_bloc.h"
#include "features/jobs/job_list_fakes.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace jobs;

using namespace Qt::StringLiterals;

namespace {

Error findPriceError(int index, const QString &name)
{
    Error error;
    error.errorIndex = index;
    error.name = name;
    return error;
}

} // namespace

class FindPriceBlocTest : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<JobListFakeDeviceRepository> m_devices;
    std::unique_ptr<FindPriceBloc> m_bloc;
    Error m_display = findPriceError(1, u"Displaybruch"_s);
    Error m_battery = findPriceError(2, u"Akku"_s);
    Error m_water = findPriceError(3, u"Wasserschaden"_s);

    Device device()
    {
        Device phone;
        phone.deviceId = u"1"_s;
        phone.model = u"iPhone 13"_s;
        phone.errorPrices = {ErrorPrice{m_display, 79.0, 66.39, true}, ErrorPrice{m_battery, 89.0, 74.0, false},
                             ErrorPrice{m_water, std::nullopt, std::nullopt, true}};
        return phone;
    }

private Q_SLOTS:
    void init()
    {
        m_devices = std::make_shared<JobListFakeDeviceRepository>();
        m_devices->devices = {device()};
        m_bloc = std::make_unique<FindPriceBloc>(m_devices, std::make_shared<JobListFakeErrorRepository>());
    }

    void cleanup()
    {
        m_bloc->close();
        runUntilIdle();
        m_bloc.reset();
    }

    void thePriceOfAnError_data()
    {
        QTest::addColumn<Error>("error");
        QTest::addColumn<double>("price");
        QTest::newRow("enabled 79,00") << m_display << 79.0;
        QTest::newRow("disabled") << m_battery << 0.0;
        QTest::newRow("without B2C price") << m_water << 0.0;
        QTest::newRow("not listed") << findPriceError(9, u"Kamera"_s) << 0.0;
        QTest::newRow("same index, other name") << findPriceError(1, u"Display"_s) << 0.0;
    }
    void thePriceOfAnError()
    {
        QFETCH(Error, error);
        QFETCH(double, price);
        m_bloc->add(SelectDevice{device()});
        QTRY_VERIFY(m_bloc->state().device.has_value());
        m_bloc->add(SelectError{error});
        QCOMPARE(m_bloc->state().status, FindPriceStatus::gotPrice);
        QCOMPARE(m_bloc->state().price, std::optional(price));
    }

    void anotherDeviceClearsTheError()
    {
        m_bloc->add(SelectDevice{device()});
        QTRY_VERIFY(m_bloc->state().device.has_value());
        m_bloc->add(SelectError{m_display});
        m_bloc->add(SelectDevice{});
        QCOMPARE(m_bloc->state().device, std::nullopt);
        QCOMPARE(m_bloc->state().error, std::nullopt);
        QCOMPARE(m_devices->script.calls, QStringList{u"getDeviceById 1"_s});
    }

    void aFailedDeviceLoadIsAnErrorAndAChoiceRetries()
    {
        m_devices->script.failWith(u"getDeviceById"_s, std::runtime_error("nicht erreichbar"));
        m_bloc->add(SelectDevice{device()});
        QTRY_COMPARE(m_bloc->state().status, FindPriceStatus::error);
        QCOMPARE(m_bloc->state().message, std::optional(u"nicht erreichbar"_s));
        QCOMPARE(m_bloc->state().device, std::nullopt);
        m_devices->script.succeed(u"getDeviceById"_s);
        m_bloc->add(SelectDevice{device()});
        QTRY_VERIFY(m_bloc->state().device.has_value());
        QCOMPARE(m_devices->script.calls.size(), 2);
    }

    void aLateDeviceAnswerDoesNotReplaceALaterChoice()
    {
        m_devices->script.stall(u"getDeviceById"_s);
        m_bloc->add(SelectDevice{device()});
        QTRY_COMPARE(m_devices->script.waitingCount(), 1);
        m_bloc->add(SelectDevice{});
        m_devices->script.release();
        runUntilIdle();
        QCOMPARE(m_bloc->state().device, std::nullopt);
    }
};

MORVANTIS_GUILESS_TEST(FindPriceBlocTest)
#include "find_price_bloc_test.moc"
