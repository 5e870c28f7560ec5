// The real program against a backend with 10,000 jobs, customers, parts, invoices, purchased devices and
// loaners, measured by how long its UI thread stalls (an event-loop latency probe): signing in, opening
// each big list from the side bar, paging forward, scrolling and searching it, the till page and its
// catalogue, and a CSV import of 10,000 customers with the opening of its file picker. The figures are printed, one
// line a step, with the goal beside them: a frame (16 ms), and three for building a page on a side-bar switch (50 ms).
// They are a figure to watch, not a pass mark; the test fails only when a step does not finish.
//
// The backend answers on a thread of its own, so that its work is not counted as the program's. The
// waits here run the event loop without sleeping (QTRY_* sleeps between its checks, which the probe
// would count).

#include <algorithm>
#include <functional>

#include <QAbstractItemView>
#include <QDialog>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include "app_test_support.h"
#include "cash_register_repository/api_cash_register_repository.h"
#include "cash_register_repository/device_keys.h"
#include "components/container_icon_button.h"
#include "features/csv_import/blocs/csv_import_bloc.h"
#include "features/csv_import/screens/csv_import_screen.h"
#include "shell/home_side_bar.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/escpos_test_printer.h"
#include "support/event_loop_latency_probe.h"
#include "support/frame_budget.h"
#include "support/large_shop.h"
#include "support/list_paging_benchmark.h"
#include "support/routes/demo_shop_routes.h"
#include "support/routes/till_routes.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"

using namespace home;

using namespace Qt::StringLiterals;

namespace {

constexpr int latencyRecordCount = 10000;

// Runs the event loop until `done` holds or `timeoutMs` passed, checking every few milliseconds.
bool latencySettle(const std::function<bool()> &done, int timeoutMs = 30000)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(4);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(timeoutMs);
    loop.exec();
    return done();
}

// Time is what is measured: the redraws and deferred work right after a step count to it.
void latencyLinger(int ms = 150)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// 10,000 copies of the collection's first record that `fits`, numbered from `first` up, so that a
// search for a few digits finds some of them. False when the collection has no such record.
bool seedLatencyCopies(TestBackend &backend, const QString &collection, const char *idKey, qint64 first,
                       const std::function<bool(const Json &)> &fits = {})
{
    return seedRecordCopies(backend, collection, idKey, first, latencyRecordCount, fits);
}

} // namespace

class ListLatencyBenchmark : public QObject {
    Q_OBJECT

    std::unique_ptr<AppHarness> m_harness;
    std::unique_ptr<EventLoopLatencyProbe> m_probe;
    std::unique_ptr<EscPosTestPrinter> m_printer;
    DemoSignIn m_demo;

    HomeScreen *home() const { return qobject_cast<HomeScreen *>(m_harness->morvantis()->currentScreen()); }

    void note(const QString &step, int goalMs)
    {
        reportFigure(step, m_probe->longestMs(), goalMs, m_probe->longestCpuMs());
        m_probe->reset();
    }

    // Switches pages as a click on the side bar does; the figure covers building the page and drawing it.
    QWidget *switchTo(HomeStatus target, const QString &pageName)
    {
        SideBarButton *button = sideBarButton(home(), target);
        if (!button)
            return nullptr;
        m_probe->reset();
        button->click();
        QWidget *page = nullptr;
        if (!latencySettle([&] { return (page = home()->currentPage()) && page->objectName() == pageName; }))
            return nullptr;
        return page;
    }

    // A list page settled: not loading, with its first records drawn.
    static bool listShown(QWidget *page)
    {
        auto *counter = page->findChild<QToolButton *>(u"pageCounterButton"_s);
        auto *table = page->findChild<QAbstractItemView *>(u"recordsTable"_s);
        return counter && table && counter->isEnabled() && table->model() && table->model()->rowCount() > 0;
    }

    // Five pages forward with the pager, as a click does; each must give the list the next page's rows
    // (the copies of a record may all read alike, so the rows' texts do not tell). Each step is measured
    // by itself, from the click until the page is drawn and the event loop at rest. A function of its
    // own, so that a profile can be taken of this step alone
    // (valgrind --tool=callgrind --toggle-collect='*pageForward*').
    Q_NEVER_INLINE QList<PagingStep> pageForward(QWidget *page, const QString &name)
    {
        auto *counter = page->findChild<QToolButton *>(u"pageCounterButton"_s);
        auto *next = page->findChild<QToolButton *>(u"nextPageButton"_s);
        auto *table = page->findChild<QAbstractItemView *>(u"recordsTable"_s);
        QList<PagingStep> steps;
        for (int step = 0; step < 5; ++step) {
            const QString before = counter->text();
            if (!next->isEnabled()) {
                QTest::qFail("the pager goes on", __FILE__, __LINE__);
                return steps;
            }
            int newRows = 0;
            // The table takes a page's rows in, or resets when its columns change.
            const QMetaObject::Connection inserted =
                connect(table->model(), &QAbstractItemModel::rowsInserted, this, [&] { ++newRows; });
            const QMetaObject::Connection reset =
                connect(table->model(), &QAbstractItemModel::modelReset, this, [&] { ++newRows; });
            m_probe->reset();
            QTest::mouseClick(next, Qt::LeftButton);
            const bool shown = latencySettle([&] { return counter->isEnabled() && counter->text() != before; });
            const bool rested = restEventLoop();
            steps.append({m_probe->longestMs(), m_probe->longestCpuMs()});
            disconnect(inserted);
            disconnect(reset);
            // A page step that left the rows in view as they were measured nothing.
            if (!shown || !rested || newRows == 0 || table->model()->rowCount() == 0) {
                QTest::qFail(qPrintable(name + u": die nächste Seite zeigt neue Zeilen"_s), __FILE__, __LINE__);
                return steps;
            }
        }
        m_probe->reset();
        return steps;
    }

    void measureList(QWidget *page, const QString &name)
    {
        QVERIFY2(latencySettle([page] { return listShown(page); }), qPrintable(name));
        latencyLinger();
        note(name + u": Seite öffnen"_s, 50);

        auto *counter = page->findChild<QToolButton *>(u"pageCounterButton"_s);
        auto *table = page->findChild<QAbstractItemView *>(u"recordsTable"_s);
        const QList<PagingStep> steps = pageForward(page, name);
        if (QTest::currentTestFailed())
            return;
        reportPagingSteps(name + u": Seite weiter"_s, steps, 16);
        latencyLinger();
        m_probe->reset();

        // The wheel over the rows, fifteen notches down and back up; a figure only for a list that moved.
        QWidget *viewport = table->viewport();
        QScrollBar *bar = table->verticalScrollBar();
        const auto firstRowTop = [table, viewport] {
            return viewport->mapToGlobal(table->visualRect(table->model()->index(0, 0)).topLeft()).y();
        };
        const int startValue = bar->value();
        const int startTop = firstRowTop();
        int lowestValue = startValue;
        int highestTop = startTop;
        for (int turn = 0; turn < 30; ++turn) {
            turnWheelAt(viewport->window(), viewport->mapToGlobal(viewport->rect().center()), turn < 15 ? -1 : 1);
            latencyLinger(16);
            if (turn == 14) {
                lowestValue = bar->value();
                highestTop = firstRowTop();
            }
        }
        latencyLinger();
        QVERIFY2(lowestValue > startValue && highestTop < startTop,
                 qPrintable(name +
                            u": the wheel did not move the list (bar %1 -> %2, first row at %3 -> %4)"_s.arg(startValue)
                                .arg(lowestValue)
                                .arg(startTop)
                                .arg(highestTop)));
        note(name + u": Scrollen"_s, 16);

        auto *search = page->findChild<CustomTextField *>(u"searchField"_s);
        auto *count = page->findChild<QLabel *>(u"countLabel"_s);
        QVERIFY2(search && count, qPrintable(name + u": Suchfeld"_s));
        const QString before = count->text();
        search->inputWidget()->setFocus();
        QTest::keyClicks(search->inputWidget(), u"4711"_s);
        QVERIFY2(latencySettle([&] { return counter->isEnabled() && count->text() != before; }),
                 qPrintable(name + u": Suchen"_s));
        latencyLinger();
        note(name + u": Suchen"_s, 16);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_harness = std::make_unique<AppHarness>(BackendThread::own);
        bool seeded = false;
        m_harness->env().onBackendThread([this, &seeded](TestBackend &backend) {
            m_demo = seedDemoData(backend, u"Werkstatt!2024"_s);
            completeDemoShops(backend);
            const auto open = [](const char *key) {
                return [key](const Json &record) {
                    return !record.contains(key) || record[key].is_null();
                };
            };
            seeded = seedLatencyCopies(backend, u"jobs"_s, "job_number", 500000, open("closed_at")) &&
                     seedLatencyCopies(backend, u"customers"_s, "customer_number", 500000) &&
                     seedLatencyCopies(backend, u"parts"_s, "part_number", 500000) &&
                     seedLatencyCopies(backend, u"invoices"_s, "invoice_number", 500000) &&
                     seedLatencyCopies(backend, u"bought-devices"_s, "bought_device_id", 500000, open("sold_device")) &&
                     seedLatencyCopies(backend, u"loaners"_s, "loaner_id", 500000);
        });
        QVERIFY2(seeded, "every big list has a demo record to copy");
        // This workstation is a till of the demo shop, with the receipt printer double and no terminal.
        m_printer = std::make_unique<EscPosTestPrinter>();
        QVERIFY(m_printer->listenOnLoopback());
        QCoro::waitFor(m_harness->env().keyStore().write(ApiCashRegisterRepository::deviceIdentifierKey, u"pc-1"_s));
        const QString publicKey = await(DeviceKeys::createPublicKey());
        const int printerPort = m_printer->serverPort();
        m_harness->env().onBackendThread([&publicKey, printerPort](TestBackend &backend) {
            seedTill(backend, u"pc-1"_s, publicKey);
            backend.updateRecord(u"cash-register-clients"_s, u"kasse-1"_s, Json{{"printer_port", printerPort}});
        });
        m_probe = std::make_unique<EventLoopLatencyProbe>();
    }

    void cleanupTestCase()
    {
        m_probe.reset();
        m_harness.reset();
        m_printer.reset();
    }

    void signingIn()
    {
        m_harness->start(QSize(1400, 900));
        QVERIFY(latencySettle([this] { return m_harness->screen() == RootScreen::welcome; }));
        QWidget *screen = m_harness->morvantis()->currentScreen();
        auto *email = screen->findChild<CustomTextField *>(u"emailTextField"_s);
        auto *password = screen->findChild<CustomTextField *>(u"passwordTextField"_s);
        QVERIFY(email && password);
        email->setText(m_demo.email);
        password->setText(m_demo.password);
        latencyLinger();
        m_probe->reset();
        screen->findChild<QAbstractButton *>(u"signInButton"_s)->click();
        QVERIFY(latencySettle(
            [this] { return m_harness->screen() == RootScreen::home && home()->versionOverlay() != nullptr; }));
        latencyLinger(300);
        note(u"Anmelden bis zur Startseite"_s, 50);
        home()->versionOverlay()->findChild<QToolButton *>(u"versionCloseButton"_s)->click();
        QVERIFY(latencySettle([this] { return home()->versionOverlay() == nullptr; }));
        latencyLinger();
    }

    void theBigLists_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("pageName");
        QTest::newRow("Aufträge") << int(HomeStatus::jobs) << u"jobsScreen"_s;
        QTest::newRow("Kunden") << int(HomeStatus::customers) << u"customersScreen"_s;
        QTest::newRow("Lager") << int(HomeStatus::inventory) << u"partsScreen"_s;
        QTest::newRow("Rechnungen") << int(HomeStatus::invoices) << u"invoicesScreen"_s;
        QTest::newRow("Ankauf") << int(HomeStatus::boughtDevices) << u"boughtDevicesScreen"_s;
    }

    void theBigLists()
    {
        QFETCH(int, page);
        QFETCH(QString, pageName);
        QVERIFY(home());
        QWidget *shown = switchTo(HomeStatus(page), pageName);
        QVERIFY2(shown, qPrintable(pageName));
        measureList(shown, QString::fromUtf8(QTest::currentDataTag()));
    }

    void theLoanersFromTheSettings()
    {
        sideBarButton(home(), HomeStatus::settings)->click();
        QWidget *tile = nullptr;
        QVERIFY(latencySettle([&] {
            for (QLabel *label : home()->findChildren<QLabel *>(u"tileTitle"_s)) {
                if (label->text() == u"Leihgeräte"_s && label->isVisible())
                    tile = label->parentWidget();
            }
            return tile != nullptr;
        }));
        latencyLinger();
        m_probe->reset();
        QTest::mouseClick(tile, Qt::LeftButton);
        QWidget *page = nullptr;
        QVERIFY(
            latencySettle([&] { return (page = home()->currentPage()) && page->objectName() == u"loanersScreen"_s; }));
        measureList(page, u"Leihgeräte"_s);
    }

    void theTillAndItsCatalogue()
    {
        QWidget *page = switchTo(HomeStatus::pos, u"posScreen"_s);
        QVERIFY(page);
        // No session yet: the till asks for the day's opening cash first.
        QWidget *opening = nullptr;
        QVERIFY(latencySettle([&] {
            return (opening = page->findChild<QWidget *>(u"cashDrawerOpeningDialog"_s)) && opening->isVisible();
        }));
        latencyLinger();
        note(u"Kasse: Seite öffnen"_s, 50);
        opening->findChild<CustomTextField *>(u"openingCashField"_s)->setText(u"100,00"_s);
        QTest::mouseClick(opening->findChild<QAbstractButton *>(u"saveButton"_s), Qt::LeftButton);
        auto *list = page->findChild<QScrollArea *>(u"catalogueList"_s);
        QVERIFY(list);
        const auto tiles = [list] {
            return list->widget()->findChildren<QWidget *>(u"partTile"_s).size();
        };
        QVERIFY(latencySettle([&] { return tiles() > 0; }));
        latencyLinger();
        note(u"Kasse: Katalog nach dem Kassenstart"_s, 50);

        scrollThroughTheCatalogue(list);
        if (QTest::currentTestFailed())
            return;
        latencyLinger();
        note(u"Kasse: Katalog scrollen"_s, 16);
    }

    // Eight pages of the till's catalogue, its scroll bar dragged to the end 40 pixels a frame; each step
    // must move the tiles in view, and each end of the list must bring the next page's tiles. A function of
    // its own for a profile of this step alone
    // (valgrind --tool=callgrind --toggle-collect='*scrollThroughTheCatalogue*').
    Q_NEVER_INLINE void scrollThroughTheCatalogue(QScrollArea *list)
    {
        const auto tiles = [list] {
            return list->widget()->findChildren<QWidget *>(u"partTile"_s).size();
        };
        const auto firstTileTop = [list] {
            return list->widget()->findChild<QWidget *>(u"partTile"_s)->mapTo(list->viewport(), QPoint()).y();
        };
        // A page's tiles come in a few at a time: the list's end is where it stays once they are all in.
        const auto allTilesIn = [&] {
            qsizetype shown = -1;
            while (shown != tiles()) {
                shown = tiles();
                latencyLinger(100);
            }
        };
        QScrollBar *bar = list->verticalScrollBar();
        allTilesIn();
        for (int page = 0; page < 8; ++page) {
            const qsizetype before = tiles();
            const int end = bar->maximum();
            for (int value = bar->value() + 40; value < end + 40; value += 40) {
                const int top = firstTileTop();
                bar->setValue(qMin(value, end));
                QVERIFY2(firstTileTop() < top, "the catalogue moved with its scroll bar");
                latencyLinger(16);
            }
            // The next page's tiles, laid out: the list can be scrolled further.
            QVERIFY2(latencySettle([&] { return tiles() > before && bar->maximum() > end; }),
                     "the catalogue's next page");
            allTilesIn();
        }
    }

    void importingTenThousandCustomers()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"kunden.csv"_s);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Kundennummer;Anrede;Titel;Vorname;Nachname;Firma;Straße;PLZ;Stadt\n");
        for (int i = 0; i < latencyRecordCount; ++i)
            file.write(u"%1;Herr;;Max;Müller %1;;Torstraße %1;10119;Berlin\n"_s.arg(900000 + i).toUtf8());
        file.close();

        QWidget *page = switchTo(HomeStatus::customers, u"customersScreen"_s);
        QVERIFY(page);
        QVERIFY(latencySettle([page] { return listShown(page); }));
        auto *importButton = page->findChild<ContainerIconButton *>(u"importButton"_s);
        QVERIFY(importButton && importButton->isVisible());
        importButton->click();
        csv_import::CsvImportScreen *import = nullptr;
        QVERIFY(latencySettle(
            [&] { return (import = m_harness->view().findChild<csv_import::CsvImportScreen *>()) != nullptr; }));
        auto *csv = import->findChild<csv_import::CsvImportBloc *>();
        QVERIFY(csv);
        // The page as a user first looks at it, then the file picker opened from it, on its own.
        latencyLinger(500);
        m_probe->reset();
        import->findChild<QToolButton *>(u"fileButton"_s)->click();
        QFileDialog *picker = nullptr;
        QVERIFY(latencySettle([&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QFileDialog *>(top); dialog && dialog->isVisible())
                    picker = dialog;
            }
            return picker != nullptr;
        }));
        latencyLinger();
        note(u"CSV-Import: Dateiauswahl öffnen"_s, 16);
        // Typed into the name field, which has the focus by now (selectFile leaves a focused field alone).
        auto *name = picker->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(name && name->hasFocus());
        name->setText(path);
        latencyLinger();
        m_probe->reset();
        static_cast<QDialog *>(picker)->accept();
        QVERIFY(latencySettle([csv] { return csv->state().status == csv_import::CsvImportStatus::loaded; }));
        QCOMPARE(csv->state().csvRows->size(), latencyRecordCount);
        latencyLinger();
        import->findChild<ContainerIconButton *>(u"importButton"_s)->click();
        QWidget *confirmation = nullptr;
        QVERIFY(latencySettle(
            [&] { return (confirmation = wholeprogram::openDialogWith(u"confirmButton"_s)) != nullptr; }));
        confirmation->findChild<ContainerIconButton *>(u"confirmButton"_s)->click();
        QVERIFY(latencySettle([csv] { return csv->state().status == csv_import::CsvImportStatus::success; }, 60000));
        latencyLinger();
        note(u"CSV-Import von 10.000 Kunden"_s, 16);
    }
};

MORVANTIS_TEST(ListLatencyBenchmark)
#include "list_latency_benchmark.moc"
