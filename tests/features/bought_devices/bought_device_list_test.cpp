// The bought-device list: its holder's paging, search, sold filter and export, the cells of its rows
// and the export dialog, over an in-memory repository.

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "components/custom_data_table.h"
#include "components/hover_price_box.h"
#include "features/bought_devices/blocs/bought_device_bloc.h"
#include "features/bought_devices/dialogs/export_bought_devices_dialog.h"
#include "features/bought_devices/fake_bought_device_repository.h"
#include "features/bought_devices/screens/bought_devices_screen.h"
#include "support/rebound_cell.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace bought_devices;

using namespace Qt::StringLiterals;

namespace {

// The index shows up in the id, the number and the IMEI, so a test can tell rows apart: i = 3
// gives bd-3, 3-25 and 356712110000003. A projected price of 0 stands for none.
BoughtDevice listDevice(int i, double purchase = 180.5, double projected = 0)
{
    BoughtDevice device;
    device.boughtDeviceId = QStringLiteral("bd-%1").arg(i);
    device.number = QStringLiteral("%1-25").arg(i);
    device.imei = QStringLiteral("35671211%1").arg(i, 7, 10, QLatin1Char('0'));
    device.purchasePrice = purchase;
    device.projectedSalePrice = projected;
    device.device.model = u"iPhone 13"_s;
    device.seller.customerNumber = u"K-1"_s;
    device.seller.firstName = u"Erika"_s;
    device.seller.lastName = u"Mustermann"_s;
    return device;
}

// The ids run from bd-0 to one below the count, in list order.
std::shared_ptr<FakeBoughtDeviceRepository> listRepository(int count)
{
    auto repository = std::make_shared<FakeBoughtDeviceRepository>();
    for (int i = 0; i < count; ++i)
        repository->devices << listDevice(i);
    return repository;
}

} // namespace

// The tests send events to a bloc over the in-memory repository and read its recorded queries and
// exports. Where a screen or dialog is involved, its methods are called directly, and scripted
// routes and pickers take the place of other pages and user input.
class BoughtDeviceListTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Counts the repository's queries to prove that each action loads exactly once, and reads from
    // the latest one which offset, search text and filter it carried.
    void loadsKeepOrResetOffsetSearchAndFilter()
    {
        auto repository = listRepository(80);
        BoughtDeviceBloc bloc(repository);
        BoughtDevicesScreen screen(bloc, {}, nullptr, nullptr, true, false);
        bloc.add(LoadBoughtDevices{});
        QTRY_COMPARE(bloc.state().status, BoughtDeviceStatus::loaded);
        // With 25 rows a page, offset 50 is the third page, and 80 purchases are enough to fill
        // it.
        screen.changePage(50, QString());
        QTRY_COMPARE(bloc.state().offset, 50);
        QTRY_COMPARE(bloc.state().status, BoughtDeviceStatus::loaded);

        // The sold filter on page three keeps the offset and the search text.
        screen.queryData(u"iPhone"_s, false);
        // The third query, after the first load and the page change. The false passed above keeps
        // the offset at 50; the true further down resets it to 0.
        QTRY_COMPARE(repository->queries.size(), 3);
        QCOMPARE(repository->queries.last().offset, 50);
        // Each action starts from a finished load, so its query is built from a settled state.
        QTRY_COMPARE(bloc.state().status, BoughtDeviceStatus::loaded);
        screen.toggleSold();
        QTRY_COMPARE(repository->queries.size(), 4);
        QCOMPARE(repository->queries.last().offset, 50);
        QCOMPARE(repository->queries.last().search, u"iPhone"_s);
        QVERIFY(repository->queries.last().showSold);
        QTRY_COMPARE(bloc.state().status, BoughtDeviceStatus::loaded);

        // "Zurücksetzen": first page, no search, the sold filter stays.
        screen.queryData(QString(), true);
        QTRY_COMPARE(repository->queries.size(), 5);
        QCOMPARE(repository->queries.last().offset, 0);
        QCOMPARE(repository->queries.last().search, QString());
        QVERIFY(repository->queries.last().showSold);
        QTRY_COMPARE(bloc.state().status, BoughtDeviceStatus::loaded);
        // The filter has to survive in the state too, not just in the query, as the next load
        // takes it from there.
        QVERIFY(bloc.state().showSold);
    }

    // The step back is worked out from the total of the previous load, before anything is asked of
    // the repository.
    void aSearchBeyondTheTotalStepsBackExactlyOnePage()
    {
        auto repository = listRepository(60);
        BoughtDeviceBloc bloc(repository);
        bloc.add(LoadBoughtDevices{.offset = 50});
        QTRY_COMPARE(bloc.state().status, BoughtDeviceStatus::loaded);
        // The repository shrinks without the bloc knowing: its last known total is still 60.
        repository->devices = repository->devices.mid(0, 30);
        bloc.add(LoadBoughtDevices{.offset = 75});
        QTRY_COMPARE(repository->queries.size(), 2);
        // 75 lies beyond the known 60, so one page of 25 is taken off and 50 is queried. It goes
        // no further back, although only 30 purchases are left by now.
        QCOMPARE(repository->queries.last().offset, 50);
    }

    void aFailedLoadKeepsOnlyTheMessageAndAnExportKeepsThePage()
    {
        auto repository = listRepository(3);
        BoughtDeviceBloc bloc(repository);
        // Without the subscription the update published further down would not reach the bloc.
        bloc.add(BoughtDeviceSubscribe{});
        bloc.add(LoadBoughtDevices{.showSold = true});
        QTRY_COMPARE(bloc.state().status, BoughtDeviceStatus::loaded);
        // A copy taken before the export, to compare the whole state with afterwards.
        const BoughtDeviceState shown = bloc.state();
        bloc.add(ExportCsvBoughtDevice{.filter = BoughtDeviceExportFilter::all,
                                       .start = QDateTime(QDate(2025, 1, 1), QTime(0, 0))});
        QTRY_COMPARE(bloc.state().status, BoughtDeviceStatus::csvSuccess);
        // A start was given, but the filter `all` has no date range, so it is dropped on the way
        // to the repository.
        QCOMPARE(repository->exports.last().start, std::nullopt);
        // With the status set back, the state equals the earlier copy, so the export has changed
        // nothing else.
        QCOMPARE(bloc.state().copyWith(BoughtDeviceStatus::loaded), shown);
        repository->stream.publish(TopicMessage{u"update"_s, {}});
        // The update message reloads the list with the filter that was in use, here including sold
        // devices.
        QTRY_COMPARE(repository->queries.size(), 2);
        QVERIFY(repository->queries.last().showSold);

        repository->script.failWith(u"downloadCsv"_s, std::runtime_error("keine Verbindung"));
        bloc.add(ExportCsvBoughtDevice{});
        QTRY_COMPARE(bloc.state().status, BoughtDeviceStatus::error);
        QCOMPARE(bloc.state().message, u"CSV Datei konnte nicht erstellt werden (keine Verbindung)"_s);
        // A failed export leaves the rows on the page, unlike the failed load below.
        QVERIFY(bloc.state().data);

        repository->script.failWith(u"queryBoughtDevices"_s, std::runtime_error("Zeitüberschreitung"));
        bloc.add(LoadBoughtDevices{});
        // The status is still error from the export, so waiting for it alone would pass at once;
        // the missing data marks the failed load.
        QTRY_VERIFY(bloc.state().status == BoughtDeviceStatus::error && !bloc.state().data);
        // Starts from a default state, so anything not set here must be back at its default too,
        // the sold filter included.
        BoughtDeviceState expected;
        expected.status = BoughtDeviceStatus::error;
        expected.totalDocumentCount = std::nullopt;
        expected.offset = std::nullopt;
        expected.message = u"Zeitüberschreitung"_s;
        QCOMPARE(bloc.state(), expected);
    }

    void rowsTellBuyerAndPrices()
    {
        BoughtDevice plain = listDevice(1, 180.5, 0);
        QCOMPARE(BoughtDevicesScreen::salePriceToolTip(plain), u"Kein Verkaufspreis verfügbar"_s);
        QCOMPARE(BoughtDevicesScreen::buyerText(plain), u"-"_s);
        BoughtDevice projected = listDevice(2, 180.5, 150);
        // Sale price minus purchase price: 150 - 180.50 = -30.50, written with a decimal comma.
        QCOMPARE(BoughtDevicesScreen::salePriceToolTip(projected), u"Differenz: -30,50 €"_s);

        BoughtDevice tillSale = listDevice(3, 100);
        SoldDevice sale;
        // Once sold, the real price counts: 130 - 100 = 30.
        sale.price = 130;
        ReceiptPosition line;
        line.receiptNumber = u"R-77"_s;
        sale.receiptPosition = std::make_shared<const ReceiptPosition>(line);
        tillSale.soldDevice = sale;
        QCOMPARE(BoughtDevicesScreen::buyerText(tillSale), u"#R-77"_s);
        QCOMPARE(BoughtDevicesScreen::salePriceToolTip(tillSale), u"Differenz: 30,00 €"_s);
        // A sale with neither a buyer nor a receipt line shows the same dash as an unsold device.
        BoughtDevice neither = tillSale;
        SoldDevice bare;
        neither.soldDevice = bare;
        QCOMPARE(BoughtDevicesScreen::buyerText(neither), u"-"_s);

        auto repository = std::make_shared<FakeBoughtDeviceRepository>();
        repository->devices = {plain, tillSale};
        BoughtDeviceBloc bloc(repository);
        QList<QString> opened;
        BoughtDevicesScreen::Routes routes;
        // Records the id instead of opening a page, and finishes at once, so the screen goes on as
        // if the editor had been closed.
        routes.openPurchase = [&opened](QWidget *, std::optional<BoughtDevice> device) -> QCoro::Task<void> {
            opened << (device ? device->boughtDeviceId : u"neu"_s);
            co_return;
        };
        BoughtDevicesScreen screen(bloc, routes, nullptr, nullptr, true, false);
        bloc.add(LoadBoughtDevices{});
        QTRY_COMPARE(screen.recordCount(), 2);
        QCOMPARE(screen.cells(1)[1].text, u"3-25"_s);
        QWidget host;
        // Column 10 holds the sell button. The pointer is declared after the host and so deletes
        // the button first, which takes it off its parent before the host would delete it again.
        std::unique_ptr<QWidget> sell(screen.cells(1)[10].widget(&host));
        QVERIFY(!sell->isEnabled());
        std::unique_ptr<QWidget> sellAvailable(screen.cells(0)[10].widget(&host));
        QVERIFY(sellAvailable->isEnabled());
        // Opens the purchase in row 1, which is bd-3. When the route has finished, the screen
        // loads the list again, hence the second query.
        screen.addElement(1);
        QTRY_COMPARE(opened, QList<QString>{u"bd-3"_s});
        QTRY_COMPARE(repository->queries.size(), 2);
    }

    // The next page takes over a page's price boxes and buttons: one built for another device and given
    // this one is the one built for it, and acts on it; so is an available device's sell button given a
    // sold one, and back.
    void rowWidgetsTakenOverFromAnotherDeviceAreItsOwn_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("available to sold") << 0 << 1;
        QTest::newRow("sold to available") << 1 << 0;
    }

    // Builds the widgets of one row, hands them the cells of the other, and checks that they look
    // and act as if made for the second row. Both directions are run, because a button has to be
    // enabled as well as disabled.
    void rowWidgetsTakenOverFromAnotherDeviceAreItsOwn()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        BoughtDevice available = listDevice(1, 180.5, 220);
        BoughtDevice sold = listDevice(2, 99.9);
        sold.soldDevice = SoldDevice{};
        sold.soldDevice->price = 140;
        auto repository = std::make_shared<FakeBoughtDeviceRepository>();
        repository->devices = {available, sold};
        BoughtDeviceBloc bloc(repository);
        QStringList opened;
        QStringList selling;
        BoughtDevicesScreen::Routes routes;
        routes.openPurchase = [&opened](QWidget *, std::optional<BoughtDevice> device) -> QCoro::Task<void> {
            opened << (device ? device->boughtDeviceId : u"neu"_s);
            co_return;
        };
        routes.sell = [&selling](QWidget *, BoughtDevice device) -> QCoro::Task<bool> {
            selling << device.boughtDeviceId;
            co_return false;
        };
        BoughtDevicesScreen screen(bloc, routes, nullptr, nullptr, true, false);
        bloc.add(LoadBoughtDevices{});
        QTRY_COMPARE(screen.recordCount(), 2);
        QWidget host;
        host.show();
        const bool targetSold = to == 1;
        const QString target = targetSold ? u"bd-2"_s : u"bd-1"_s;
        QCOMPARE(screen.cells(to)[1].text, targetSold ? u"2-25"_s : u"1-25"_s);
        // Read before any click: leaving the editor loads the first page again.
        const QList<TableCell> fromCells = screen.cells(from);
        // These cells are what the widgets are rebound to, so the target's id must come out of
        // each click.
        const QList<TableCell> toCells = screen.cells(to);
        // The sell button before the edit button, which opens (and in this test leaves) the editor.
        for (const int column : {7, 10, 9}) {
            // Carries the rebound widget and a description of how it differs from one built fresh
            // for the target; an empty text means no difference.
            const ReboundCell cell = reboundCell(fromCells[column], toCells[column], &host);
            QVERIFY2(cell.difference.isEmpty(), qPrintable(u"column %1: %2"_s.arg(column).arg(cell.difference)));
            // Column 7 is a price box, which is only compared; there is no button to click.
            if (column == 7)
                continue;
            auto *button = qobject_cast<QAbstractButton *>(cell.rebound.get());
            QVERIFY(button);
            // click() does nothing on a disabled button, so for a sold target the list of sales
            // has to stay empty.
            button->click();
        }
        // Exactly one entry: a button still tied to its first device as well would add a second
        // id.
        QTRY_COMPARE(opened, QStringList{target});
        // Only an available device can be sold, and a click sells no other.
        if (!targetSold)
            QTRY_COMPARE(selling, QStringList{target});
        QCOMPARE(selling, targetSold ? QStringList() : QStringList{target});
    }

    void theExportDialogSendsTheRangeOnlyForSoldDevicesWithItsEndDay()
    {
        auto repository = listRepository(1);
        BoughtDeviceBloc bloc(repository);
        auto pickers = std::make_shared<ScriptedDateTimePickers>();
        // The current time is passed in, so the preset range doesn't depend on the day the test
        // runs: 14 March gives a start of 1 March at midnight.
        ExportBoughtDevicesDialog dialog(bloc, pickers, QDateTime(QDate(2025, 3, 14), QTime(15, 30)));
        QCOMPARE(dialog.start(), QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        // The dialog is never shown, so isVisible() would be false in any case. isVisibleTo()
        // tells whether the label would appear along with the dialog.
        QVERIFY(!dialog.findChild<QLabel *>(u"rangeStartLabel"_s)->isVisibleTo(&dialog));
        dialog.chooseFilter(BoughtDeviceExportFilter::sold);
        QVERIFY(dialog.findChild<QLabel *>(u"rangeStartLabel"_s)->isVisibleTo(&dialog));
        QCOMPARE(dialog.findChild<QLabel *>(u"rangeStartLabel"_s)->text(), u"01.03.2025"_s);
        // Queued before the click, as the picker takes its answer from this list when it is
        // opened.
        pickers->dates.enqueue(QDate(2025, 3, 10));
        dialog.findChild<QToolButton *>(u"rangeEndButton"_s)->click();
        // The dialog keeps the end at midnight; only the export stretches it to 23:59:59.999.
        QTRY_COMPARE(dialog.end(), QDateTime(QDate(2025, 3, 10), QTime(0, 0)));
        dialog.exportCsv();
        QTRY_COMPARE(repository->exports.size(), 1);
        QCOMPARE(repository->exports[0].filter, BoughtDeviceExportFilter::sold);
        QCOMPARE(repository->exports[0].start, QDateTime(QDate(2025, 3, 1), QTime(0, 0)));
        // The picked end day is part of the range.
        QCOMPARE(repository->exports[0].end, QDateTime(QDate(2025, 3, 10), QTime(23, 59, 59, 999)));

        // The dialog still holds the dates chosen before, but for available devices neither of
        // them may be sent.
        dialog.chooseFilter(BoughtDeviceExportFilter::available);
        dialog.exportCsv();
        QTRY_COMPARE(repository->exports.size(), 2);
        QCOMPARE(repository->exports[1].start, std::nullopt);
        QCOMPARE(repository->exports[1].end, std::nullopt);
    }
};

MORVANTIS_TEST(BoughtDeviceListTest)
#include "bought_device_list_test.moc"
