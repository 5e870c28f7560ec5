// The bought-device list over 10,000 purchases: paging redraws one page of 25 at a time, device
// pictures load in the background, and no redraw holds the UI thread longer than a frame.

#include <QTest>

#include "components/page_stack.h"
#include "features/bought_devices/blocs/bought_device_bloc.h"
#include "features/bought_devices/fake_bought_device_repository.h"
#include "features/bought_devices/screens/bought_devices_screen.h"
#include "support/list_paging_benchmark.h"
#include "support/test_main.h"

using namespace bought_devices;

// Fills an in-memory repository, shows the real screen in a window and lets reportListPaging()
// page through it. The two lambdas are its only link to the list: one asks for an offset, the
// other tells when that page is there.
class BoughtDeviceListBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pagingThroughTenThousandPurchasesStaysWithinAFrame()
    {
        auto repository = std::make_shared<FakeBoughtDeviceRepository>();
        repository->devices.reserve(10000);
        for (int i = 0; i < 10000; ++i) {
            BoughtDevice device;
            device.boughtDeviceId = QStringLiteral("bd-%1").arg(i);
            device.number = QStringLiteral("%1-25").arg(i);
            // Padded to eight digits so that each IMEI has 15: i = 42 gives 356712100000042.
            device.imei = QStringLiteral("3567121%1").arg(i, 8, 10, QLatin1Char('0'));
            device.purchasePrice = 100 + i % 50;
            // Every fourth purchase has no projected price, so both kinds of price cell get drawn.
            device.projectedSalePrice = i % 4 == 0 ? 0 : 180;
            device.device.model = QStringLiteral("Galaxy S%1").arg(i % 30);
            // Addresses that never answer: the pictures must not hold the redraw.
            device.device.imageUrl = QStringLiteral("http://127.0.0.1:9/device-%1.png").arg(i % 40);
            device.seller.firstName = QStringLiteral("Kunde %1").arg(i);
            device.isB2b = i % 5 == 0;
            repository->devices.append(device);
        }
        // Declared before the window, so it is destroyed after it and the screen never outlives
        // its bloc.
        BoughtDeviceBloc bloc(repository);
        PageStack window;
        window.resize(1400, 900);
        auto *page = new BoughtDevicesScreen(bloc, {}, nullptr, nullptr, true, false);
        window.setRoot(page);
        window.show();
        reportListPaging(
            QStringLiteral("BoughtDeviceListBenchmark"),
            [&](int offset) { bloc.add(LoadBoughtDevices{.offset = offset}); },
            [&](int offset) {
                // All three must hold, since the offset or the status alone could match before the
                // rows are in place. 10,000 divides evenly by 25, so even the last page is full.
                return bloc.state().offset == offset && bloc.state().status == BoughtDeviceStatus::loaded &&
                       page->recordCount() == 25;
            });
    }
};

MORVANTIS_TEST(BoughtDeviceListBenchmark)
#include "bought_device_list_benchmark.moc"
