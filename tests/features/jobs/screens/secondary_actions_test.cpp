// The job's tools below the editor's form: which are offered, the down payment through the till, the
// repair price, the invoice without device and the hand-over to the till.

#include <QDialog>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "../blocs/add_job_fixture.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/theme.h"
#include "features/jobs/dialogs/down_payment_dialogs.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/pos/blocs/receipt_positions_collector.h"
#include "navigation/entry_points.h"
#include "support/legibility.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/whole_program.h"

using namespace jobs;
using namespace pos;

// Opens the job editor on in-memory repositories and works its tools by clicking them, then checks
// what was saved, what the till was asked and which lines were left for it. openScreen() builds
// the screen around the fixture's bloc, and openSavedJob() first stores a job, so that the tools
// of a saved job appear. The till is a recorder that answers with m_tillAnswer, where an empty
// answer means cancelled. Receipt lines pass through a process-wide collector, which is emptied
// before and after each test so that no lines leak into the next.
class JobSecondaryActionsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AddJobFixture> m_fixture;
    // Uses the fixture's repositories through its bloc, so it has to be destroyed before
    // m_fixture. Both the member order and cleanup() see to that.
    std::unique_ptr<AddJobScreen> m_screen;
    EntryPoints m_savedPoints;
    QList<QList<ReceiptPosition>> m_tillCalls;
    // Read when the till is called, not when it is installed, so a test can set it at any point
    // before its click.
    std::optional<PosDialogResult> m_tillAnswer;

    // Opens the editor on the given job, or on a new one when there is none.
    AddJobScreen &openScreen(std::optional<Job> job)
    {
        // Asked before the next line moves the job away.
        const bool existing = job.has_value();
        m_fixture->open(std::move(job), std::nullopt, true, false);
        // The fixture gives up the bloc and the screen takes it over. From here on reach it
        // through bloc(), as the fixture's pointer is empty.
        AddJobBloc *bloc = m_fixture->bloc.release();
        AddJobScreenServices services;
        services.dialogs = std::make_shared<ScriptedDialogService>();
        m_screen = std::make_unique<AddJobScreen>(bloc, existing, services);
        m_screen->resize(1000, 800);
        m_screen->show();
        // Sent once the screen is there, so that it sees the loading from its start.
        bloc->add(LoadData{std::nullopt, true, false});
        return *m_screen;
    }

    // Valid only after openScreen(), since it goes through the screen.
    AddJobBloc &bloc() { return *m_screen->bloc(); }

    // Stores job 4711 and opens it. The adjust function changes the job before it is stored and
    // opened, so the repository and the editor start from the same data.
    AddJobBloc &openSavedJob(std::function<void(Job &)> adjust = {})
    {
        Job job = m_fixture->storedJob(QStringLiteral("4711"));
        job.process = m_fixture->processes->mainProcess;
        if (adjust)
            adjust(job);
        m_fixture->jobs->jobs.insert(job.jobNumber, job);
        openScreen(job);
        (void)QTest::qWaitFor([&] { return bloc().state().status == AddJobStatus::loaded && bloc().state().job; });
        return bloc();
    }

    // The labels of the tools in the order of the grid's children. A grid that isn't built yet
    // gives an empty list, which lets the callers poll until the tools are there.
    QStringList actionTexts()
    {
        QStringList texts;
        auto *grid = m_screen->findChild<QWidget *>(QStringLiteral("secondaryActionsGrid"));
        if (!grid)
            return texts;
        for (auto *button : grid->findChildren<ContainerIconButton *>(Qt::FindDirectChildrenOnly))
            texts << button->label();
        return texts;
    }

    // Waits for the button to exist and to be visible, as the tools appear only after the job has
    // loaded. A click on a hidden widget would tell nothing about what a user can reach.
    void click(const QString &name)
    {
        QWidget *button = nullptr;
        QVERIFY(QTest::qWaitFor([&] {
            button = m_screen->findChild<QWidget *>(name);
            return button && button->isVisible();
        }));
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Walks up from a dialog's body to the QDialog around it, beginning with the body itself.
    // Returns null when there is none.
    static QDialog *frameOf(QWidget *body)
    {
        for (QWidget *up = body; up; up = up->parentWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(up))
                return dialog;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<AddJobFixture>();
        // Copied before the till is replaced below, so that cleanup() can restore the real one.
        m_savedPoints = entryPoints();
        m_tillCalls.clear();
        m_tillAnswer.reset();
        (void)ReceiptPositionCollector::consumeReceiptPositions();
        entryPoints().showPosDialog =
            [this](QWidget *, QList<ReceiptPosition> positions) -> QCoro::Task<std::optional<PosDialogResult>> {
            // Each call adds one list, so the outer size counts the calls and the inner lists hold
            // the lines handed over.
            m_tillCalls << positions;
            co_return m_tillAnswer;
        };
    }

    void cleanup()
    {
        // A test that fails halfway can leave its dialog open. It is rejected here while the
        // screen it belongs to still exists.
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
        }
        m_screen.reset();
        m_fixture.reset();
        entryPoints() = m_savedPoints;
        (void)ReceiptPositionCollector::consumeReceiptPositions();
    }

    void theToolsOfferedFollowTheSavedJobAndTheShop_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<QStringList>("expected");
        // The nine tools that each saved job offers. The rows below append to them in the order of
        // the screen, so the way to the till stays last.
        const QStringList savedTools{QStringLiteral("Wareneingangs- / Ausgangsprüfung"),
                                     QStringLiteral("Anzahlung hinzufügen"),
                                     QStringLiteral("Kostenvoranschlag"),
                                     QStringLiteral("Leihgerät"),
                                     QStringLiteral("Gerät einsenden"),
                                     QStringLiteral("Bestellung hinzufügen"),
                                     QStringLiteral("Termin erstellen"),
                                     QStringLiteral("Rechnung anlegen"),
                                     QStringLiteral("Auftrag kopieren")};
        // Maintenance is switched on here and still isn't offered: it needs a saved job as well.
        QTest::newRow("never saved") << false << true
                                     << QStringList{QStringLiteral("Wareneingangs- / Ausgangsprüfung")};
        QTest::newRow("saved, maintenance off")
            << true << false << (savedTools + QStringList{QStringLiteral("Zur Kasse gehen")});
        QTest::newRow("saved, maintenance on")
            << true << true
            << (savedTools + QStringList{QStringLiteral("Wartung konfigurieren"), QStringLiteral("Zur Kasse gehen")});
    }

    void theToolsOfferedFollowTheSavedJobAndTheShop()
    {
        QFETCH(bool, saved);
        QFETCH(bool, maintenance);
        QFETCH(QStringList, expected);
        ShopDetails details;
        details.enableMaintenance = maintenance;
        // Set before the screen is opened, so the tools are built from these details.
        m_fixture->shop.shopDetails = details;
        if (saved)
            openSavedJob();
        else
            openScreen(std::nullopt);
        QTRY_COMPARE(actionTexts(), expected);
    }

    // Each tool's label and icon read on its colour (4.5 to 1 at least), on the light amber and cyan as on
    // the dark purple, and on a light shop colour when the shop asked for fewer colours.
    void everyToolsLabelReadsOnItsColour_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::addColumn<QColor>("shopColour");
        // An invalid colour means that the shop has chosen none.
        QTest::newRow("the tools' own colours") << false << QColor();
        QTest::newRow("fewer colours, a light shop colour") << true << QColor(0xff, 0xca, 0x28);
        QTest::newRow("fewer colours, a dark shop colour") << true << QColor(0x1a, 0x23, 0x7e);
    }
    void everyToolsLabelReadsOnItsColour()
    {
        QFETCH(bool, reduced);
        QFETCH(QColor, shopColour);
        // The theme is shared by the whole process. The guard resets it even when a check ends the
        // test early, otherwise the shop's colour would reach the tests that follow.
        Theme::instance().setShopColors(shopColour, QColor());
        const auto restore = qScopeGuard([] { Theme::instance().reset(); });
        ShopDetails details;
        details.enableMaintenance = true;
        details.reducedColor = reduced;
        m_fixture->shop.shopDetails = details;
        openSavedJob();
        // Nine tools, maintenance and the till. Waiting for all 11 keeps the loop below from
        // passing on a grid that is empty or half built.
        QTRY_COMPARE(actionTexts().size(), 11);
        auto *grid = m_screen->findChild<QWidget *>(QStringLiteral("secondaryActionsGrid"));
        // Gathers the failures instead of stopping at the first, so one run names each tool that
        // can't be read along with its colour and contrast.
        QStringList unreadable;
        for (auto *button : grid->findChildren<ContainerIconButton *>(Qt::FindDirectChildrenOnly)) {
            // Leaves out 8 pixels at the sides and 6 at the top and bottom, so that the button's
            // edge isn't measured as its label.
            const auto [fill, contrast] = inkOnFill(button->grab().toImage(), button->rect().adjusted(8, 6, -8, -6));
            if (contrast < 4.5)
                unreadable << QStringLiteral("%1 on %2: %3").arg(button->label(), fill.name()).arg(contrast, 0, 'f', 1);
        }
        QVERIFY2(unreadable.isEmpty(), qPrintable(unreadable.join(u'\n')));
    }

    void theHandOverCollectsRepairLinesAndTheDownPaymentAndClosesTheEditor()
    {
        Error display = addJobError(QStringLiteral("Display"));
        display.errorIndex = 1;
        Error akku = addJobError(QStringLiteral("Akku"));
        akku.errorIndex = 2;
        // One error has a price and one has none, and 50 euros are already paid. The till should
        // get 89, 0 and -50, which leaves 39 to pay.
        openSavedJob([&](Job &job) {
            ErrorPrice price;
            price.error = display;
            price.priceB2c = 89.0;
            job.device->errorPrices = {price};
            job.errors = {display, akku};
            job.downPaymentDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
            job.downPaymentSum = 50.0;
            Receipt receipt;
            receipt.receiptNumber = QStringLiteral("B-12");
            job.downPaymentReceipt = receipt;
        });
        QSignalSpy closed(m_screen.get(), &AddJobScreen::closeRequested);
        click(QStringLiteral("toTillActionButton"));
        // Compared without waiting: the editor has to ask to be closed within the click itself.
        QCOMPARE(closed.size(), 1);
        // Taking the lines also empties the collector, so they can be read just once and are kept
        // in a list for the checks.
        const QList<ReceiptPosition> lines = ReceiptPositionCollector::consumeReceiptPositions();
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).name, QStringLiteral("Reparatur des Fehlers: Display"));
        QCOMPARE(lines.at(0).totalPrice, 89.0);
        QCOMPARE(lines.at(1).name, QStringLiteral("Reparatur des Fehlers: Akku"));
        // An error without a price still gets its line, at zero, so the repair isn't missing at
        // the till.
        QCOMPARE(lines.at(1).totalPrice, 0.0);
        QCOMPARE(lines.at(1).referenceDomain, std::optional<ReferenceDomain>(ReferenceDomain::job));
        // The down payment is taken off as a negative line and names the receipt it was booked on.
        QCOMPARE(lines.at(2).totalPrice, -50.0);
        QCOMPARE(lines.at(2).reference, std::optional<QString>(QStringLiteral("B-12")));
    }

    void aJobWithNothingToSellStillGoesToTheTill()
    {
        // No errors and no down payment, so no lines are collected. The editor has to close all
        // the same.
        openSavedJob([](Job &job) { job.errors.clear(); });
        QSignalSpy closed(m_screen.get(), &AddJobScreen::closeRequested);
        click(QStringLiteral("toTillActionButton"));
        QCOMPARE(closed.size(), 1);
        QVERIFY(ReceiptPositionCollector::consumeReceiptPositions().isEmpty());
    }

    void aDownPaymentIsBookedOnlyWithAReadableAmountAndAPaidTill_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("tillPays");
        QTest::addColumn<int>("tillCalls");
        QTest::addColumn<std::optional<double>>("booked");
        QTest::addColumn<QString>("receipt");
        QTest::addColumn<QString>("message"); // under the field when refused
        // The comma is the decimal sign, so 12,5 is booked as 12.5, together with the receipt the
        // till returns.
        QTest::newRow("paid at the till") << QStringLiteral("12,5") << QStringLiteral("toTillButton") << true << 1
                                          << std::optional<double>(12.5) << QStringLiteral("B-1") << QString();
        // The till is opened, but its empty answer must leave the job without a down payment.
        QTest::newRow("till cancelled") << QStringLiteral("50") << QStringLiteral("toTillButton") << false << 1
                                        << std::optional<double>() << QString() << QString();
        // With a comma present the point separates thousands, so this reads as 1234.56. Payment
        // outside never opens the till and so brings no receipt.
        QTest::newRow("paid outside") << QStringLiteral("1.234,56") << QStringLiteral("paidExternallyButton") << true
                                      << 0 << std::optional<double>(1234.56) << QString() << QString();
        // A single point counts as the decimal sign here, even with three digits after it. Read as
        // a thousands separator it would book 500 euros instead of half a euro.
        QTest::newRow("half a euro with a point") << QStringLiteral("0.500") << QStringLiteral("paidExternallyButton")
                                                  << true << 0 << std::optional<double>(0.5) << QString() << QString();
        QTest::newRow("empty amount refused")
            << QString() << QStringLiteral("paidExternallyButton") << true << 0 << std::optional<double>() << QString()
            << QStringLiteral("Anzahlungsbetrag kann nicht leer sein");
        // Refused with the till never called, although the button leads there: the amount is
        // checked first.
        QTest::newRow("a fraction of a cent refused")
            << QStringLiteral("12,505") << QStringLiteral("toTillButton") << true << 0 << std::optional<double>()
            << QString() << QStringLiteral("Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben");
        QTest::newRow("an exponent refused")
            << QStringLiteral("1e3") << QStringLiteral("paidExternallyButton") << true << 0 << std::optional<double>()
            << QString() << QStringLiteral("Bitte eine gültige Dezimalzahl eingeben");
    }

    void aDownPaymentIsBookedOnlyWithAReadableAmountAndAPaidTill()
    {
        QFETCH(QString, typed);
        QFETCH(QString, button);
        QFETCH(bool, tillPays);
        QFETCH(int, tillCalls);
        QFETCH(std::optional<double>, booked);
        QFETCH(QString, receipt);
        QFETCH(QString, message);
        // Also set for the rows paid outside, where the expected count of 0 shows that the till
        // isn't asked although it would have paid.
        if (tillPays) {
            PosDialogResult result;
            result.receipt.receiptNumber = QStringLiteral("B-1");
            m_tillAnswer = result;
        }
        openSavedJob();
        click(QStringLiteral("downPaymentActionButton"));
        auto *dialog = wholeprogram::awaitDialogBody<DownPaymentDialog>(3000);
        QVERIFY(dialog);
        auto *amount = dialog->findChild<CustomTextField *>(QStringLiteral("downPaymentAmountField"));
        // Typed key by key like a user's input, so whatever the field does while typing takes part
        // in the test.
        amount->focusInput();
        QTest::keyClicks(amount->inputWidget(), typed);
        QTest::mouseClick(dialog->findChild<QWidget *>(button), Qt::LeftButton);
        // The field must not drop or rewrite characters: 1e3 has to be refused as it stands and
        // not be turned into 13.
        QCOMPARE(amount->text(), typed);
        // Three endings, each with its own sign to wait for: a message under the field, a saved
        // job or a call to the till. Where nothing may be saved, the event loop runs dry first, so
        // that a late update would still be caught below.
        if (!message.isEmpty()) {
            QCOMPARE(amount->errorText(), message);
            QVERIFY(dialog->isVisible());
            runUntilIdle();
        } else if (booked) {
            QTRY_COMPARE(m_fixture->jobs->updates.size(), 1);
        } else {
            QTRY_COMPARE(m_tillCalls.size(), tillCalls);
            runUntilIdle();
        }
        QCOMPARE(m_tillCalls.size(), tillCalls);
        if (tillCalls) {
            QCOMPARE(m_tillCalls.first().size(), 1);
            QCOMPARE(m_tillCalls.first().first().name, QStringLiteral("Anzahlung"));
            QCOMPARE(m_tillCalls.first().first().referenceDomain,
                     std::optional<ReferenceDomain>(ReferenceDomain::downPayment));
        }
        // Neither the repository nor the open editor may hold an amount after a refusal or a
        // cancelled till.
        if (!booked) {
            QVERIFY(m_fixture->jobs->updates.isEmpty());
            QCOMPARE(bloc().state().downPaymentSum, std::nullopt);
            return;
        }
        const Job &saved = m_fixture->jobs->updates.first().edited;
        QCOMPARE(saved.downPaymentSum, booked);
        QVERIFY(saved.downPaymentDate.has_value());
        // The date is set for both ways of paying, but a receipt exists only where the till has
        // issued one.
        QCOMPARE(saved.downPaymentReceipt.has_value(), !receipt.isEmpty());
        if (!receipt.isEmpty())
            QCOMPARE(saved.downPaymentReceipt->receiptNumber, receipt);
    }

    void aRecordedDownPaymentIsShownReadOnlyWithoutButtons()
    {
        openSavedJob([](Job &job) {
            job.downPaymentDate = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
            job.downPaymentSum = 50.0;
        });
        click(QStringLiteral("downPaymentActionButton"));
        auto *dialog = wholeprogram::awaitDialogBody<DownPaymentDialog>(3000);
        QVERIFY(dialog);
        auto *amount = dialog->findChild<CustomTextField *>(QStringLiteral("downPaymentAmountField"));
        // The stored 50.0 is shown with a decimal comma and two places.
        QCOMPARE(amount->text(), QStringLiteral("50,00"));
        QVERIFY(!amount->inputWidget()->isEnabled());
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("toTillButton"))->isVisible());
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("paidExternallyButton"))->isVisible());
        // The found widget is just the body, so closing goes through the frame around it. Leaving
        // this way must not book anything either.
        frameOf(dialog)->reject();
        runUntilIdle();
        QVERIFY(m_tillCalls.isEmpty());
        QVERIFY(m_fixture->jobs->updates.isEmpty());
    }

    void theRepairPriceIsSetReadOrRemoved_data()
    {
        QTest::addColumn<std::optional<double>>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<std::optional<double>>("expected");
        // The price is shown with two places, and applying that text unchanged has to give the
        // same number, 149.9, again.
        QTest::newRow("opens as German amount, kept") << std::optional<double>(149.9) << QStringLiteral("149,90")
                                                      << QStringLiteral("149,90") << std::optional<double>(149.9);
        QTest::newRow("decimal comma") << std::optional<double>() << QString() << QStringLiteral("12,5")
                                       << std::optional<double>(12.5);
        QTest::newRow("thousands separator")
            << std::optional<double>() << QString() << QStringLiteral("1.234,56") << std::optional<double>(1234.56);
        // An empty field is a valid entry here and takes the price away, unlike the down payment,
        // where it is refused.
        QTest::newRow("emptied removes the price")
            << std::optional<double>(80.0) << QStringLiteral("80,00") << QString() << std::optional<double>();
    }

    void theRepairPriceIsSetReadOrRemoved()
    {
        QFETCH(std::optional<double>, stored);
        QFETCH(QString, shown);
        QFETCH(QString, typed);
        QFETCH(std::optional<double>, expected);
        AddJobBloc &editor = openSavedJob([&](Job &job) { job.jobSum = stored; });
        // The field's text is compared below without waiting, so the stored price has to be in the
        // state before the dialog is created.
        QTRY_COMPARE(editor.state().jobSum, stored);
        JobSumDialog dialog(&editor);
        dialog.show();
        auto *sum = dialog.findChild<CustomTextField *>(QStringLiteral("jobSumField"));
        QCOMPARE(sum->text(), shown);
        QSignalSpy applied(&dialog, &JobSumDialog::applied);
        // Replaces the whole text, the price already shown included, which is also how the empty
        // case is entered.
        sum->setText(typed);
        QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("adjustJobSumButton")), Qt::LeftButton);
        // The dialog reports within the click, while the bloc handles the change as an event. That
        // is why the state is polled on the next line and the signal isn't.
        QCOMPARE(applied.size(), 1);
        QTRY_COMPARE(editor.state().jobSum, expected);
    }

    void anUnreadableRepairPriceIsRefused()
    {
        AddJobBloc &editor = openSavedJob([](Job &job) { job.jobSum = 80.0; });
        JobSumDialog dialog(&editor);
        dialog.show();
        auto *sum = dialog.findChild<CustomTextField *>(QStringLiteral("jobSumField"));
        QSignalSpy applied(&dialog, &JobSumDialog::applied);
        // A second comma leaves no single decimal sign, so the text can't be read as a number.
        sum->setText(QStringLiteral("1,2,3"));
        QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("adjustJobSumButton")), Qt::LeftButton);
        QCOMPARE(applied.size(), 0);
        QCOMPARE(sum->errorText(), QStringLiteral("Bitte eine gültige Dezimalzahl eingeben"));
        // Gives a change sent by mistake the time to arrive. Without it the old price would be
        // found simply because the event hadn't been handled yet.
        runUntilIdle();
        QCOMPARE(editor.state().jobSum, std::optional<double>(80.0));
    }

    void anInvoiceWithoutDeviceDoesNothing()
    {
        int targetDialogs = 0;
        // Counts how often the invoice target is asked for. cleanup() restores this entry point
        // too, because all of them were saved together.
        entryPoints().showInvoiceTargetDialog = [&](QWidget *) -> QCoro::Task<bool> {
            ++targetDialogs;
            co_return false;
        };
        openSavedJob();
        // Passes an explicit cleared value, so the device is removed from the open job. The job
        // was saved with one, so the invoice tool stays on offer.
        bloc().add(ChangeData{.device = OptionalChange<Device>(cleared)});
        QTRY_VERIFY(!bloc().state().device);
        // Opening the job may already have used the invoice repository, so the count is compared
        // with this one and not with zero.
        const int callsBefore = m_fixture->invoices->script.calls.size();
        const AddJobState before = bloc().state();
        click(QStringLiteral("invoiceActionButton"));
        runUntilIdle();
        QCOMPARE(targetDialogs, 0);
        QCOMPARE(m_fixture->invoices->script.calls.size(), callsBefore);
        // The click may not leave the editor loading or in an error either, so its status has to
        // be the one from before.
        QCOMPARE(bloc().state().status, before.status);
    }
};

MORVANTIS_TEST(JobSecondaryActionsTest)
#include "secondary_actions_test.moc"
