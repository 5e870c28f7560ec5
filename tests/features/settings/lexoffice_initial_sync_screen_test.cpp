// The first synchronisation's page on its real holder and the test backend: hidden equal rows that
// still count, selections in the filtered view, the confirmation naming what a sync writes, and
// notices that show once.

#include <QCheckBox>
#include <QLabel>
#include <QTest>

#include "components/container_icon_button.h"
#include "components/flush_bar.h"
#include "customer_repository/api_customer_repository.h"
#include "features/settings/screens/lexoffice_initial_sync_screen.h"
#include "file_handling_repository/api_file_handling_repository.h"
#include "invoice_repository/api_invoice_repository.h"
#include "lexoffice_sync_records.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace settings;

class LexofficeInitialSyncScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<LexofficeInitialSyncBloc> m_bloc;
    std::unique_ptr<LexofficeInitialSyncScreen> m_page;

    TestBackend &backend() { return m_env->backend(); }
    LexofficeSyncSection *customers() { return m_page->customerSection(); }
    QStringList notices()
    {
        QStringList texts;
        for (FlushBar *bar : m_page->window()->findChildren<FlushBar *>())
            texts << bar->title() + QStringLiteral(": ") + bar->message();
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        const auto api = m_env->api();
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_bloc = std::make_unique<LexofficeInitialSyncBloc>(std::make_shared<ApiCustomerRepository>(api),
                                                            std::make_shared<ApiFileHandlingRepository>(api),
                                                            std::make_shared<ApiInvoiceRepository>(api));
        m_page = std::make_unique<LexofficeInitialSyncScreen>(*m_bloc, m_dialogs, [] { return 1001; });
        m_page->resize(1200, 900);
        m_page->show();
        // One equal pair, then three new contacts.
        backend().seed(QStringLiteral("customers"),
                       syncCustomerJson(QStringLiteral("1"), QStringLiteral("Gleich 1"), "c-1"));
        backend().seedMany(QStringLiteral("lexware-office-contacts"),
                           {syncCustomerJson(QStringLiteral("1"), QStringLiteral("Gleich 1"), "c-1"),
                            syncCustomerJson(QStringLiteral("2"), QStringLiteral("Neu 2"), "c-2"),
                            syncCustomerJson(QStringLiteral("3"), QStringLiteral("Neu 3"), "c-3"),
                            syncCustomerJson(QStringLiteral("4"), QStringLiteral("Neu 4"), "c-4")});
    }
    void cleanup()
    {
        m_page.reset();
        m_bloc->close();
        m_bloc.reset();
        m_env.reset();
    }

    void equalRowsAreHiddenButCountedAndSelectionsFindTheirRow()
    {
        customers()->findChild<ContainerIconButton *>(QStringLiteral("loadButton"))->click();
        QTRY_COMPARE(m_bloc->state().customers.size(), 4);
        QCOMPARE(customers()->findChild<QLabel *>(QStringLiteral("sectionHeading"))->text(),
                 QStringLiteral("Kunden (4)"));
        QCOMPARE(customers()->visibleRows(), 3);
        QList<QCheckBox *> boxes = customers()->findChildren<QCheckBox *>(QStringLiteral("selectCheckBox"));
        QCOMPARE(boxes.size(), 3);
        // The second visible row is the third of the list.
        boxes[1]->click();
        QTRY_VERIFY(!m_bloc->state().customers[2].selected);
        QVERIFY(m_bloc->state().customers[1].selected && m_bloc->state().customers[3].selected);

        customers()->findChild<ContainerIconButton *>(QStringLiteral("toggleConflictButton"))->click();
        QTRY_COMPARE(customers()->visibleRows(), 4);
        QTRY_COMPARE(customers()->findChildren<QCheckBox *>(QStringLiteral("selectCheckBox")).size(), 4);
        QCheckBox *equal = nullptr;
        for (QCheckBox *box : customers()->findChildren<QCheckBox *>(QStringLiteral("selectCheckBox")))
            if (box->property("rowIndex").toInt() == 0)
                equal = box;
        QVERIFY(equal && !equal->isEnabled());
        QVERIFY(notices().isEmpty());
    }

    void aSyncNamesWhatItWritesAndWritesNothingUntilConfirmed()
    {
        customers()->findChild<ContainerIconButton *>(QStringLiteral("loadButton"))->click();
        QTRY_COMPARE(m_bloc->state().customers.size(), 4);
        customers()->findChild<ContainerIconButton *>(QStringLiteral("syncButton"))->click();
        QTRY_COMPARE(m_dialogs->deleteRequests.size(), 1);
        QCOMPARE(m_dialogs->deleteRequests.first().customMessage,
                 QStringLiteral("Es werden 3 Kunden hinzugefügt und 0 überschrieben."));
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("post"), QStringLiteral("/backup")), 0);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/backup")), 0);

        m_dialogs->deleteAnswers.enqueue(true);
        customers()->findChild<ContainerIconButton *>(QStringLiteral("syncButton"))->click();
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::successCustomer);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/backup")), 1);
        QTRY_COMPARE(notices(),
                     QStringList{QStringLiteral("Synchronisiert: Die Kunden wurden erfolgreich synchronisiert")});
        QTRY_VERIFY(customers()->findChild<ContainerIconButton *>(QStringLiteral("loadButton"))->isVisible());
    }

    void issuedInvoicesAreNamedAndLeftAloneByDefault()
    {
        std::vector<Json> local;
        std::vector<Json> lexware;
        for (int i = 1; i <= 7; ++i) {
            local.push_back(syncInvoiceJson(QStringLiteral("RE-%1").arg(i), 100, "lx"));
            lexware.push_back(syncInvoiceJson(QStringLiteral("RE-%1").arg(i), 120, "lx"));
        }
        backend().seedMany(QStringLiteral("invoices"), local);
        backend().seedMany(QStringLiteral("lexware-office-invoices"), lexware);
        LexofficeSyncSection *invoices = m_page->invoiceSection();
        invoices->findChild<ContainerIconButton *>(QStringLiteral("loadButton"))->click();
        QTRY_COMPARE(m_bloc->state().invoices.size(), 7);

        // Synchronise, but keep the issued ones: nothing is left to write.
        m_dialogs->deleteAnswers.enqueue(true);
        m_dialogs->deleteAnswers.enqueue(false);
        invoices->findChild<ContainerIconButton *>(QStringLiteral("syncButton"))->click();
        QTRY_COMPARE(m_dialogs->deleteRequests.size(), 2);
        QCOMPARE(m_dialogs->deleteRequests.first().customMessage,
                 QStringLiteral("Es werden 0 Rechnungen hinzugefügt und 7 überschrieben.\n\n7 davon sind bereits "
                                "ausgestellte Rechnungen (Nr. RE-1, RE-2, RE-3, RE-4, RE-5 und 2 weitere). Sie bleiben "
                                "unverändert, wenn Sie es nicht ausdrücklich wählen."));
        QCOMPARE(m_dialogs->deleteRequests.last().deleteReplacement, QStringLiteral("überschreiben"));
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::successInvoice);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/backup")), 0);
        for (const Json &invoice : backend().records(QStringLiteral("invoices")))
            QCOMPARE(invoice["sum_gross"].get<double>(), 100.0);
    }

    void aFailureShowsOnceAndKeepsTheRows()
    {
        customers()->findChild<ContainerIconButton *>(QStringLiteral("loadButton"))->click();
        QTRY_COMPARE(m_bloc->state().customers.size(), 4);
        backend().respond("POST", QStringLiteral("/backup"), BackendResponse::error(500, QStringLiteral("voll")));
        m_dialogs->deleteAnswers.enqueue(true);
        customers()->findChild<ContainerIconButton *>(QStringLiteral("syncButton"))->click();
        QTRY_COMPARE(m_bloc->state().status, LexofficeInitialSyncStatus::failure);
        QTRY_COMPARE(notices().size(), 1);
        QVERIFY(notices().first().startsWith(QStringLiteral("Fehler: Fehler beim Synchronisieren der Kunden (")));
        // A later choice keeps the failure status but is no new failure.
        customers()->findChildren<QCheckBox *>(QStringLiteral("selectCheckBox")).first()->click();
        QTRY_VERIFY(!m_bloc->state().customers[1].selected);
        runUntilIdle();
        QCOMPARE(notices().size(), 1);
        QCOMPARE(customers()->visibleRows(), 3);
    }
};

MORVANTIS_TEST(LexofficeInitialSyncScreenTest)
#include "lexoffice_initial_sync_screen_test.moc"
