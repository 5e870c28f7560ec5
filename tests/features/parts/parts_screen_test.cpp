// The parts list page on the real holder and repositories against the test backend: the cells of a
// row, hiding and showing products, the filters, the home screen's hand-over and the exports.

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/flush_bar.h"
#include "device_repository/api_device_repository.h"
#include "features/parts/blocs/part_bloc.h"
#include "features/parts/screens/parts_screen.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_lookups.h"
#include "part_repository/api_part_repository.h"
#include "parts_test_records.h"
#include "support/api_test_environment.h"
#include "support/no_home_lookups.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace home;
using namespace parts;

// Runs the list page end to end: init() signs in to a fresh test backend and seeds five products,
// build() puts a PartBloc and a PartsScreen on top of it, and the tests then drive the bloc or the
// widgets. Results are read in three places: the bloc's state, the requests the backend counted,
// and the two lists filled by the screen's actions. Loading is asynchronous, so a check on a
// changed state waits with QTRY, and a check that nothing happened first calls runUntilIdle().
class PartsScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    // Shared with the screen, so a test can queue an answer in dialogResults before the dialog
    // opens and count the opened dialogs in shownDialogs afterwards.
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<HomeBloc> m_home;
    std::unique_ptr<PartBloc> m_bloc;
    // Declared after the bloc and the home holder it is built on. Members are destroyed in reverse
    // order, so the screen goes first even when cleanup() has not run.
    std::unique_ptr<PartsScreen> m_screen;
    QStringList m_openedNotes;
    // One entry per CSV the screen handed over: the file prefix and the number of rows. Nothing is
    // written to disk.
    QList<QPair<QString, int>> m_written;

    // May be called more than once in a test: the bloc and screen are replaced, while m_home, the
    // dialogs and the backend stay. That is how a return to the list is played through.
    void build()
    {
        // The old screen works on the old bloc, which the next assignment destroys, so the screen
        // has to go first.
        m_screen.reset();
        m_bloc = std::make_unique<PartBloc>(std::make_shared<ApiPartRepository>(m_env->api()),
                                            std::make_shared<ApiDeviceRepository>(m_env->api()));
        PartsScreenActions actions;
        // Awaits nothing, so the number is recorded during the call itself.
        actions.openDeliveryNote = [this](QWidget *, std::optional<QString> number) -> QCoro::Task<void> {
            m_openedNotes << number.value_or(QStringLiteral("<none>"));
            co_return;
        };
        actions.writeCsv = [this](QString prefix, QList<QVariantList> rows) -> QCoro::Task<void> {
            m_written.append({prefix, int(rows.size())});
            co_return;
        };
        m_screen = std::make_unique<PartsScreen>(*m_bloc, m_home.get(), m_dialogs, actions, true, false);
        m_screen->resize(1280, 800);
        m_screen->show();
        m_bloc->add(LoadPart{});
        // rowOf() and the tests dereference data, so it must be there before build() returns. The
        // second wait lets the first load leave the loading status.
        QTRY_VERIFY(m_bloc->state().data);
        QTRY_VERIFY(m_bloc->state().status != PartStatus::loading);
    }

    // Gives the index that cells() takes, or -1 when the product is not among the loaded ones. The
    // data must be loaded, and a row is only good until the next load, so look it up again after
    // one.
    int rowOf(const QString &number) const
    {
        for (int i = 0; i < m_bloc->state().data->size(); ++i)
            if (m_bloc->state().data->at(i).partNumber == number)
                return i;
        return -1;
    }

    // Searches from the window down, not just below the screen, so a bar attached to the window
    // itself is found too.
    QStringList flushMessages() const
    {
        QStringList messages;
        for (FlushBar *bar : m_screen->window()->findChildren<FlushBar *>())
            messages << bar->message();
        return messages;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_home = std::make_unique<HomeBloc>(std::make_shared<NoHomeLookups>(), std::make_shared<RememberedVersion>());
        m_openedNotes.clear();
        m_written.clear();
        // One piece in stock would give part_status 0 from the record builder, which knows only 0
        // and 2, so the warning status 1 is set by hand. The service needs the same: its stock of
        // 0 would give 2.
        Json warning = partsTestPartJson("WARN", "Knapp", 1);
        warning["part_status"] = 1;
        Json service = partsTestPartJson("SRV", "Diagnose", 0, false);
        service["service"] = true;
        service["part_status"] = 0;
        Json coloured = partsTestPartJson("COL", "Cover", 4);
        coloured["color"] = "Blau";
        // LEER and WEG both have no stock and differ in the hidden flag, the last argument of WEG.
        // A test can therefore tell an empty product from a hidden one.
        m_env->backend().seedMany(QStringLiteral("parts"),
                                  {warning, service, coloured, partsTestPartJson("LEER", "Leer", 0),
                                   partsTestPartJson("WEG", "Versteckt", 0, true, true)});
    }
    // Takes things down from the top: screen, bloc, home holder, then the environment whose api()
    // the repositories were built on.
    void cleanup()
    {
        m_screen.reset();
        m_bloc.reset();
        m_home.reset();
        m_env.reset();
    }

    void rowsShowStockColourAndTheVisibilityButtonOnlyWhenOutOfStock()
    {
        build();
        QCOMPARE(m_screen->dataColumns().size(), 10);
        QCOMPARE(m_screen->dataColumns().at(6), QStringLiteral("Verfügbar"));
        const QList<TableCell> warning = m_screen->cells(rowOf(QStringLiteral("WARN")));
        QCOMPARE(warning[0].toolTip, QStringLiteral("Nicht genügend Teile\nauf Lager"));
        // The widget of a cell is a function that makes the button on demand, so testing it for
        // empty builds nothing. WARN still has one piece and gets no button.
        QVERIFY(!warning[8].widget);
        QCOMPARE(warning[3].text, QStringLiteral("-"));
        QCOMPARE(warning[6].text, QStringLiteral("1"));
        const QList<TableCell> service = m_screen->cells(rowOf(QStringLiteral("SRV")));
        // A service has no stock to show: the cell stays without text and carries a tooltip, so
        // its available_count of 0 does not appear.
        QCOMPARE(service[6].toolTip, QStringLiteral("Dienstleistung"));
        QVERIFY(service[6].text.isEmpty());
        QCOMPARE(m_screen->cells(rowOf(QStringLiteral("COL")))[3].text, QStringLiteral("Blau"));
        QCOMPARE(m_screen->cells(rowOf(QStringLiteral("LEER")))[0].toolTip, QStringLiteral("Keine Teile\nauf Lager"));
        QVERIFY(m_screen->cells(rowOf(QStringLiteral("LEER")))[8].widget);
        // Hidden products are left out until asked for.
        QCOMPARE(rowOf(QStringLiteral("WEG")), -1);
    }

    void aHiddenProductIsShownAtOnceAShownOneOnlyAfterConfirming()
    {
        build();
        m_bloc->add(LoadPart{.showHidden = true});
        QTRY_VERIFY(rowOf(QStringLiteral("WEG")) >= 0);
        QTRY_COMPARE(m_bloc->state().status, PartStatus::loaded);
        // Called without a parent, the function returns a button nobody else owns, hence the
        // unique_ptr.
        std::unique_ptr<QWidget> button(m_screen->cells(rowOf(QStringLiteral("WEG")))[8].widget(nullptr));
        QCOMPARE(button->toolTip(), QStringLiteral("Produkt einblenden"));
        QTest::mouseClick(qobject_cast<QAbstractButton *>(button.get()), Qt::LeftButton);
        QTRY_COMPARE(m_env->backend().requestCount("PUT", QStringLiteral("/parts/WEG")), 1);
        // No dialog was opened and no scripted answer was waiting, so the request went out without
        // a question.
        QVERIFY(m_dialogs->shownDialogs.isEmpty() && m_dialogs->dialogResults.isEmpty());

        QTRY_COMPARE(m_bloc->state().status, PartStatus::loaded);
        // A copy, as the state's list may be replaced by a later load while both toggles below
        // still need the product.
        const Part shown = m_bloc->state().data->at(rowOf(QStringLiteral("LEER")));
        m_dialogs->dialogResults.enqueue(QDialog::Rejected);
        m_screen->toggleVisibility(shown);
        QTRY_COMPARE(m_dialogs->shownDialogs.size(), 1);
        // A zero count proves something only once pending work has run; without this a late
        // request would slip past both checks.
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("put"), QStringLiteral("/parts/LEER")), 0);
        QCOMPARE(m_env->backend().requestCount("PUT", QStringLiteral("/parts/LEER")), 0);
        m_dialogs->dialogResults.enqueue(QDialog::Accepted);
        m_screen->toggleVisibility(shown);
        QTRY_COMPARE(m_env->backend().requestCount("PUT", QStringLiteral("/parts/LEER")), 1);
    }

    void theConfirmationAddsNothingWhenCancelled()
    {
        ToggleVisibilityDialog dialog;
        QSignalSpy confirmed(&dialog, &ToggleVisibilityDialog::confirmed);
        QSignalSpy dismissed(&dialog, &ToggleVisibilityDialog::dismissed);
        QCOMPARE(dialog.heading(), QStringLiteral("Produkt wirklich ausblenden?"));
        // Clicks the real button of a dialog that needs neither screen nor backend; both signals
        // are watched, so a cancel that also confirmed would fail.
        QTest::mouseClick(dialog.findChild<ContainerIconButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QCOMPARE(dismissed.count(), 1);
        QCOMPARE(confirmed.count(), 0);
    }

    void theFilterButtonsLoadTheFirstPageAndGreyOut()
    {
        build();
        auto *available = m_screen->findChild<ContainerIconButton *>(QStringLiteral("showNotAvailableButton"));
        QTest::mouseClick(available, Qt::LeftButton);
        QTRY_VERIFY(m_bloc->state().showOnlyAvailable);
        QTRY_COMPARE(m_bloc->state().status, PartStatus::loaded);
        // build() has already sent one GET for the unfiltered list, so the newest request is the
        // one the click caused.
        const BackendRequest last = m_env->backend().requests("GET", QStringLiteral("/parts")).last();
        QCOMPARE(last.queryValue(QStringLiteral("available_count_inverted")), QStringLiteral("0"));
        QCOMPARE(last.queryValue(QStringLiteral("skip")), QStringLiteral("0"));
    }

    void aScannedPieceHandedOverOpensItsDeliveryNoteOnce()
    {
        const Json part = partsTestPartJson("DSP-1", "Display");
        m_env->backend().seed(QStringLiteral("individual-parts"),
                              partsTestPieceJson("S-NOTE", part, partsTestNoteJson("LS-9")));
        // Handed over before the screen exists. Waiting for the id in the home state makes sure
        // the new screen finds it there.
        m_home->add(HomeChangeMenu{.status = HomeStatus::inventory, .individualPartId = QStringLiteral("S-NOTE")});
        QTRY_VERIFY(m_home->state().individualPartId);
        build();
        QTRY_COMPARE(m_openedNotes, QStringList{QStringLiteral("LS-9")});
        // Taking the target clears it in the shared home holder, which is what keeps the second
        // build() from opening the note again.
        QVERIFY(!m_home->state().individualPartId);
        // Back on the list: the target was taken, nothing opens again.
        build();
        runUntilIdle();
        QCOMPARE(m_openedNotes.size(), 1);
    }

    void theProductExportWritesTwoFilesTheInventoryExportNone()
    {
        build();
        m_bloc->add(ExportCsvPart{});
        QTRY_COMPARE(m_written.size(), 2);
        QCOMPARE(m_written[0].first, QStringLiteral("Produkte"));
        QCOMPARE(m_written[1].first, QStringLiteral("Produkte_Einzelteile"));
        QTRY_VERIFY(flushMessages().contains(QStringLiteral("Die CSV Dateien wurden im Downloads Ordner gespeichert")));
        m_bloc->add(ExportCsvInventory{});
        QTRY_COMPARE(m_bloc->state().status, PartStatus::csvSuccess);
        // Success alone does not show that the writer was left out; the count must still be the
        // two files of the product export.
        runUntilIdle();
        QCOMPARE(m_written.size(), 2);
    }
};

MORVANTIS_TEST(PartsScreenTest)
#include "parts_screen_test.moc"
