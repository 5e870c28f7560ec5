// The estimate dialogs of the job editor on its state holder with in-memory repositories: drawing up,
// pairing and saving an estimate, the status question, the list of estimates with their prices, the
// customer's option choice and the outside workshop's estimate.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

#include "../blocs/add_job_fixture.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "components/option_component.h"
#include "features/jobs/dialogs/external_kva_dialog.h"
#include "features/jobs/dialogs/kva_dialog.h"
#include "features/jobs/dialogs/kva_select_option_dialog.h"
#include "features/jobs/dialogs/kva_selection_dialog.h"
#include "features/jobs/dialogs/kva_status_dialog.h"
#include "navigation/entry_points.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/whole_program.h"

using namespace jobs;

namespace {

// These tests drive the real dialog widgets by object name and compare what they show with what
// arrives in the bloc state. A test seeds the fixture, loads the job with openJob(), builds a
// dialog over context() and passes it to show(), after which child() can find widgets in it. That
// order matters, because the context carries a raw pointer to the bloc that the loaded job lives
// in. Effects that arrive through the event loop are awaited with the QTRY macros, while plain
// QCOMPARE and QVERIFY mark what must hold at once. Between tests, init() and cleanup() swap the
// fixture and the entry points, so nothing carries over.
KvaPosition kvaDialogsOption(const QString &name, double price, bool selected = false)
{
    return KvaPosition(QStringLiteral("p-") + name, 0, name, price, std::nullopt, selected);
}

Status kvaDialogsStatus(StatusType type, const QString &name)
{
    Status status;
    status.name = name;
    status.type = type;
    return status;
}

// Versions count from zero here, while the dialogs show one more, so version 0 reads "Version: 1".
// The id is stored in an optional, so even an empty QString counts as an id that is present. A
// test that needs an estimate without an id has to set kvaId to std::nullopt afterwards.
Kva kvaDialogsEstimate(const QString &id, StatusType type, qint64 version, KvaGroups required = {},
                       KvaGroups optional = {}, double price = 0)
{
    KvaData data;
    data.kvaId = id;
    data.jobNumber = QStringLiteral("4711");
    // Only kvaAsked gets the open name. Every other type, accepted or declined, is named as
    // answered, so a test should tell those apart by type and not by name.
    data.status =
        kvaDialogsStatus(type, type == StatusType::kvaAsked ? QStringLiteral("Offen") : QStringLiteral("Beantwortet"));
    data.version = version;
    data.requiredPositions = std::move(required);
    data.optionalPositions = std::move(optional);
    data.kvaPrice = price;
    return Kva(data);
}

} // namespace

class KvaDialogsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<AddJobFixture> m_fixture;
    // Declared after m_fixture, so that destruction in reverse order also drops the dialog before
    // the bloc it points to.
    std::unique_ptr<QWidget> m_dialog;
    // The entry points are shared by the whole program, so the values from before the test are
    // kept here and put back in cleanup().
    EntryPoints m_savedPoints;
    // Filled by the routeToInvoice replacement from init(), so a test can check what would have
    // been passed to the invoice page without opening it.
    QList<InvoiceRouteRequest> m_invoiceRequests;

    // Opens the saved job 4711 (status "In Reparatur") with these estimates.
    AddJobBloc &openJob(QList<Kva> estimates = {}, bool advanced = false)
    {
        // The flag and the estimates go into the fixture before openLoaded(), so that they are
        // already there while the job loads.
        m_fixture->shop.advancedKva = advanced;
        m_fixture->kvas->kvas = estimates;
        const Job job = m_fixture->storedJob(QStringLiteral("4711"));
        // A failed load only logs a warning. QVERIFY leaves the function with a bare return, which
        // a function returning a reference cannot do, so the failure shows up in the caller's own
        // checks.
        if (!m_fixture->openLoaded(job))
            qWarning() << QStringLiteral("the job did not load");
        return *m_fixture->bloc;
    }

    // The last member is the dialog service and stays empty here. The outside workshop's test
    // builds its own context, because it has to see which address gets opened.
    KvaDialogContext context() { return KvaDialogContext{m_fixture->bloc.get(), m_fixture->shop, {}}; }

    // Takes ownership of a dialog made with new and returns it under its own type, since m_dialog
    // knows it only as a QWidget. A second call in the same test deletes the first dialog, and
    // with it every widget found through child().
    template <typename T> T *show(T *dialog)
    {
        m_dialog.reset(dialog);
        dialog->show();
        return dialog;
    }

    // Returns null when no such widget exists, which the tests use to prove that a button was not
    // built at all. A null QString as the name matches any object name, so
    // child<OptionComponent>(QString()) gives the first option row. It needs a preceding show(),
    // because m_dialog is dereferenced unchecked.
    template <typename T = QWidget> T *child(const QString &name) { return m_dialog->findChild<T *>(name); }

    // Searches all widgets of the application instead of the dialog's children, so it does not
    // depend on where the bar is attached. It keeps events running for up to two seconds and needs
    // the complete message text, not a part of it.
    static bool flushBarShows(const QString &message)
    {
        return QTest::qWaitFor(
            [&] {
                for (QWidget *widget : QApplication::allWidgets()) {
                    if (auto *bar = qobject_cast<FlushBar *>(widget); bar && bar->message() == message)
                        return true;
                }
                return false;
            },
            2000);
    }

    // Flattens the groups into one string that can be compared: options of a group are joined by
    // "+", groups by " | ". Two groups {A, B} and {C} become "A+B | C". A single group whose only
    // option has no text gives an empty string, the same as no groups at all.
    QString groupShape(KVADialog *dialog, bool required)
    {
        QStringList shape;
        for (const QList<KvaPosition> &group : required ? dialog->requiredGroups() : dialog->optionalGroups()) {
            QStringList names;
            for (const KvaPosition &option : group)
                names << option.descriptionText;
            shape << names.join(u'+');
        }
        return shape.join(QStringLiteral(" | "));
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<AddJobFixture>();
        // The copy has to be taken before routeToInvoice is replaced below, otherwise cleanup()
        // would restore the replacement, whose captured pointer belongs to this test object.
        m_savedPoints = entryPoints();
        m_invoiceRequests.clear();
        // The co_return is what turns the lambda into a coroutine with the Task<void> result the
        // entry point has to deliver. It never suspends, so the request is recorded as soon as the
        // task runs.
        entryPoints().routeToInvoice = [this](QWidget *, InvoiceRouteRequest request) -> QCoro::Task<void> {
            m_invoiceRequests << request;
            co_return;
        };
    }

    // Qt Test also calls this after a failed check, when a status question may still be open. Such
    // dialogs are rejected first, while the bloc and the dialog that asked still exist.
    void cleanup()
    {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(top))
                dialog->reject();
        }
        // The dialog goes before the fixture, because it holds a raw pointer to the fixture's
        // bloc.
        m_dialog.reset();
        m_fixture.reset();
        entryPoints() = m_savedPoints;
    }

    // Follows one flat estimate through the whole save: the click raises the status question, its
    // answer lets the dialog emit done(true), and the editor then holds both the estimate and the
    // new status.
    void newFlatEstimateIsHandedOverAndTheStatusFollows()
    {
        AddJobBloc &bloc = openJob();
        auto *dialog = show(new KVADialog(context(), std::nullopt));
        QVERIFY(dialog->isSimpleMode());
        QCOMPARE(child<QLabel>(QStringLiteral("kvaVersionLabel"))->text(), QStringLiteral("Version: 1"));
        // The two buttons are absent in different ways: the delete button is built but hidden,
        // whereas the print button does not exist, so the lookup itself returns null.
        QVERIFY(!child<QWidget>(QStringLiteral("deleteKvaButton"))->isVisible());
        QVERIFY(!child<QWidget>(QStringLiteral("printKvaButton")));
        // The decimal comma is part of the test: "89,9" has to arrive as 89.9 in the estimate
        // further down.
        child<CustomTextField>(QStringLiteral("kvaPriceField"))->setText(QStringLiteral("89,9"));
        child<CustomTextField>(QStringLiteral("kvaDescriptionField"))->setText(QStringLiteral("Display tauschen"));
        child<QRadioButton>(QStringLiteral("netRadioButton"))->click();
        // The spy must be connected before the click, or a signal emitted during the click would
        // be missed.
        QSignalSpy done(dialog, &KVADialog::done);
        QTest::mouseClick(child<QWidget>(QStringLiteral("saveKvaButton")), Qt::LeftButton);

        // The job stands in "In Reparatur": the worker is asked about the status before the dialog ends.
        auto *question = wholeprogram::awaitDialogBody<KVAStatusDialog>(3000);
        QVERIFY(question);
        QVERIFY(done.isEmpty());
        QTest::mouseClick(question->findChild<QWidget *>(QStringLiteral("adjustStatusButton")), Qt::LeftButton);
        // The answer travels back to the dialog through the event loop, so done is awaited here
        // and not expected right after the click.
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), true);
        const Kva handed = *bloc.state().kvaData;
        // The stored version is 0 although the label showed "Version: 1"; the added one is for
        // display only and must not leak into the data.
        QCOMPARE(handed.version, 0);
        QCOMPARE(handed.kvaPrice, 89.9);
        QCOMPARE(handed.kvaDescription, std::optional<QString>(QStringLiteral("Display tauschen")));
        QVERIFY(handed.kvaNet);
        QCOMPARE(handed.status.type, StatusType::kvaAsked);
        QCOMPARE(handed.jobNumber, QStringLiteral("4711"));
        // The job's status is awaited separately, because done only promises that the estimate was
        // handed over.
        QTRY_COMPARE(bloc.state().statusElement->type, StatusType::kvaAsked);
    }

    void unreadablePriceIsRefusedNotStoredAsZero()
    {
        // Grouped estimates are switched on, so the price is typed into an option row and not into
        // the flat price field.
        AddJobBloc &bloc = openJob({}, true);
        auto *dialog = show(new KVADialog(context(), std::nullopt));
        auto *option = child<OptionComponent>(QString());
        QVERIFY(option);
        // Two commas make this no decimal number. Read as zero it would produce a free estimate,
        // so the field has to show an error and the bloc must stay without an estimate.
        option->priceField()->setText(QStringLiteral("1,2,3"));
        QTest::mouseClick(child<QWidget>(QStringLiteral("saveKvaButton")), Qt::LeftButton);
        QCOMPARE(option->priceField()->errorText(), QStringLiteral("Bitte eine gültige Dezimalzahl eingeben"));
        QVERIFY(!bloc.state().kvaData);
        Q_UNUSED(dialog)
    }

    void withoutTheShopsEstimateStatusNothingIsHandedOver()
    {
        m_fixture->statuses->statuses.removeAt(1); // the shop has no status of type kvaAsked
        AddJobBloc &bloc = openJob();
        // Confirms the starting condition, so that the refusal below can be put down to the absent
        // status.
        QVERIFY(!bloc.state().kvaStatus);
        auto *dialog = show(new KVADialog(context(), std::nullopt));
        QSignalSpy done(dialog, &KVADialog::done);
        child<CustomTextField>(QStringLiteral("kvaPriceField"))->setText(QStringLiteral("50"));
        QTest::mouseClick(child<QWidget>(QStringLiteral("saveKvaButton")), Qt::LeftButton);
        // Waiting for the message gives the save time to run. Only then do an empty spy and an
        // empty state prove a refusal, rather than a save still under way.
        QVERIFY(
            flushBarShows(QStringLiteral("Es konnte kein Status für \"Kostenvoranschlag angelegt\" gefunden werden.")));
        QVERIFY(done.isEmpty());
        QVERIFY(!bloc.state().kvaData);
    }

    // The flat description and price move into a single option: "Reinigung" at 30 becomes one
    // required group with one option at 30, and the total stays 30.
    void flatEstimateOpenedInAGroupedShopBecomesOneGroupAndKeepsItsPrice()
    {
        AddJobBloc &bloc = openJob({}, true);
        bloc.add(ChangeData{.status = m_fixture->statuses->statuses.at(1)}); // no status question
        Kva flat = kvaDialogsEstimate(QStringLiteral("k1"), StatusType::kvaAsked, 4, {}, {}, 30);
        flat.kvaDescription = QStringLiteral("Reinigung");
        auto *dialog = show(new KVADialog(context(), flat));
        QVERIFY(!dialog->isSimpleMode());
        QCOMPARE(groupShape(dialog, true), QStringLiteral("Reinigung"));
        QSignalSpy done(dialog, &KVADialog::done);
        QTest::mouseClick(child<QWidget>(QStringLiteral("saveKvaButton")), Qt::LeftButton);
        QTRY_COMPARE(done.size(), 1);
        const Kva saved = *bloc.state().kvaData;
        // Saving an existing estimate keeps its id and its version 4, so it is not taken for a new
        // one.
        QCOMPARE(saved.kvaId, std::optional<QString>(QStringLiteral("k1")));
        QCOMPARE(saved.version, 4);
        QCOMPARE(saved.kvaPrice, 30.0);
        QCOMPARE(saved.requiredPositions.size(), 1);
        QCOMPARE(saved.requiredPositions.first().first().optionPrice, 30.0);
    }

    void groupsArePairedSplitAndMovedWithTheirTexts()
    {
        openJob({}, true);
        auto *dialog = show(new KVADialog(context(), std::nullopt));
        // The empty string stands for one group with one option still without text. The row is
        // there already, as type(0, ...) below fills it before any group is added.
        QCOMPARE(groupShape(dialog, true), QString());
        // Focus arrives through the event loop once the window is shown, hence the wait before
        // other fields are filled.
        QTRY_VERIFY(child<OptionComponent>(QString())->descriptionField()->inputWidget()->hasFocus());
        // The rows are looked up anew on each call, because adding a group changes the list. The
        // index counts options across all groups, so it equals the group number only while each
        // group holds one option.
        const auto type = [&](int index, const QString &text) {
            child<QWidget>(QStringLiteral("requiredGroupList"))
                ->findChildren<OptionComponent *>()
                .at(index)
                ->descriptionField()
                ->setText(text);
        };
        type(0, QStringLiteral("A"));
        QTest::mouseClick(child<QWidget>(QStringLiteral("addRequiredGroupButton")), Qt::LeftButton);
        type(1, QStringLiteral("B"));
        QTest::mouseClick(child<QWidget>(QStringLiteral("addRequiredGroupButton")), Qt::LeftButton);
        type(2, QStringLiteral("C"));
        QCOMPARE(groupShape(dialog, true), QStringLiteral("A | B | C"));

        // The lookup returns the first merge button, which belongs to the groups A and B, so C
        // stays on its own.
        QTest::mouseClick(child<QToolButton>(QStringLiteral("mergeGroupButton")), Qt::LeftButton);
        QCOMPARE(groupShape(dialog, true), QStringLiteral("A+B | C"));
        // Reads one flag per group bar, in the order of the groups. After the merge that gives
        // true for A+B and false for C.
        const auto bars = [&] {
            QList<bool> paired;
            for (QWidget *bar : child<QWidget>(QStringLiteral("requiredGroupList"))
                                    ->findChildren<QWidget *>(QStringLiteral("groupBar"))) {
                paired << bar->property("paired").toBool();
            }
            return paired;
        };
        QCOMPARE(bars(), (QList<bool>{true, false}));

        // Target 2 is the position behind the last of the two groups, so A+B leaves position 0 and
        // ends up after C. Both options have to travel together and keep their texts.
        dialog->moveGroup(true, 0, 2);
        QCOMPARE(groupShape(dialog, true), QStringLiteral("C | A+B"));
        QTest::mouseClick(child<QToolButton>(QStringLiteral("splitGroupButton")), Qt::LeftButton);
        QCOMPARE(groupShape(dialog, true), QStringLiteral("C | A | B"));
    }

    void answeredEstimateOpensReadOnlyAndStillPrints()
    {
        // The option is built as selected, because the icon checked below marks the customer's
        // choice. The accepted status is what makes the dialog read-only.
        const Kva answered = kvaDialogsEstimate(QStringLiteral("k1"), StatusType::kvaAccepted, 0,
                                                {{kvaDialogsOption(QStringLiteral("Akku"), 40, true)}});
        AddJobBloc &bloc = openJob({answered});
        m_fixture->kvas->documentPath = QStringLiteral("/tmp/kva.pdf");
        auto *dialog = show(new KVADialog(context(), answered));
        QVERIFY(!dialog->isEditable());
        QVERIFY(!dialog->isSimpleMode()); // groups show even with grouped estimates switched off
        // Editing controls are disabled but still present, so these lookups must find them; a null
        // result would crash here instead of failing the check.
        QVERIFY(!child<QWidget>(QStringLiteral("saveKvaButton"))->isEnabled());
        QVERIFY(!child<QWidget>(QStringLiteral("addOptionalGroupButton"))->isEnabled());
        QVERIFY(!child<QRadioButton>(QStringLiteral("netRadioButton"))->isEnabled());
        QCOMPARE(child<QLabel>(QStringLiteral("optionSelectedIcon"))->toolTip(),
                 QStringLiteral("Option vom\nKunden ausgewählt"));
        QCOMPARE(child<QLabel>(QStringLiteral("kvaVersionLabel"))->text(), QStringLiteral("Version: 1"));
        QTest::mouseClick(child<QWidget>(QStringLiteral("printKvaLetterheadButton")), Qt::LeftButton);
        // The click starts the request and the repository's script records the call, so the test
        // waits for that entry and needs no real document.
        QTRY_VERIFY(m_fixture->kvas->script.calls.contains(QStringLiteral("getKvaPdf k1 1")));
        Q_UNUSED(bloc)
    }

    void pendingEstimateCanBeDiscarded()
    {
        AddJobBloc &bloc = openJob();
        Kva pending = kvaDialogsEstimate(QString(), StatusType::kvaAsked, 0);
        // Without an id the estimate counts as handed to the editor but not yet stored. Together
        // with its place in kvaData, that makes it the pending one.
        pending.kvaId = std::nullopt;
        bloc.add(ChangeData{.kvaData = pending});
        QTRY_VERIFY(bloc.state().kvaData.has_value());
        // Opening a simple estimate in a grouped shop turns it into one group; the dialog is editable.
        auto *dialog = show(new KVADialog(context(), pending));
        QVERIFY(dialog->isEditable());
        // Contrast this with a brand new estimate, where the same button stays hidden because
        // there is nothing to discard yet.
        QVERIFY(child<QWidget>(QStringLiteral("deleteKvaButton"))->isVisible());
        QSignalSpy done(dialog, &KVADialog::done);
        QTest::mouseClick(child<QWidget>(QStringLiteral("deleteKvaButton")), Qt::LeftButton);
        // The dialog ends within the click itself, while the bloc clears its estimate through the
        // event loop; that is why only the second check waits.
        QCOMPARE(done.size(), 1);
        QTRY_VERIFY(!bloc.state().kvaData.has_value());
    }

    void visibilityIsOfferedForCustomersWithAParent()
    {
        AddJobBloc &bloc = openJob();
        auto *dialog = show(new KVADialog(context(), std::nullopt));
        QVERIFY(!child<QWidget>(QStringLiteral("kvaVisibilitySection"))->isVisible());
        Customer withParent = m_fixture->customer;
        // One default customer is enough, as the section depends on there being a parent and not
        // on its contents.
        withParent.parentCustomers = {Customer()};
        bloc.add(ChangeData{.customer = withParent});
        // The dialog is already open when the customer changes, so this also proves that it
        // follows the bloc and does not decide just once on opening.
        QTRY_VERIFY(child<QWidget>(QStringLiteral("kvaVisibilitySection"))->isVisible());
        Q_UNUSED(dialog)
    }

    void statusAlreadyAskedSkipsTheQuestion()
    {
        AddJobBloc &bloc = openJob();
        bloc.add(ChangeData{.status = m_fixture->statuses->statuses.at(1)});
        // The status has to have arrived before the dialog is saved, otherwise the job would still
        // stand in repair and the question would come up.
        QTRY_COMPARE(bloc.state().statusElement->type, StatusType::kvaAsked);
        auto *dialog = show(new KVADialog(context(), std::nullopt));
        QSignalSpy done(dialog, &KVADialog::done);
        QTest::mouseClick(child<QWidget>(QStringLiteral("saveKvaButton")), Qt::LeftButton);
        QTRY_COMPARE(done.size(), 1);
        // Passes when no question turns up during the wait, or when the one found is not visible.
        QVERIFY(!wholeprogram::awaitDialogBody<KVAStatusDialog>(3000) ||
                !wholeprogram::awaitDialogBody<KVAStatusDialog>(3000)->isVisible());
    }

    void selectionListsThePendingEstimateFirstWithItsPrices()
    {
        const KvaPosition cheap = kvaDialogsOption(QStringLiteral("Nachbau"), 60);
        const KvaPosition dear = kvaDialogsOption(QStringLiteral("Original"), 120);
        // A flat estimate without groups has exactly one price, so its row shows a single total
        // box. The reason set below becomes the tooltip of its status cell.
        Kva older = kvaDialogsEstimate(QStringLiteral("k1"), StatusType::kvaDeclinedReturn, 0, {}, {}, 30);
        older.declineReason = QStringLiteral("zu teuer");
        // One of the two options must be chosen, so this estimate costs 60 at least and 120 at
        // most, and its row gets a box for each bound.
        const Kva latest = kvaDialogsEstimate(QStringLiteral("k2"), StatusType::kvaAsked, 1, {{cheap, dear}});
        AddJobBloc &bloc = openJob({latest, older});
        show(new KVASelectionDialog(context()));
        auto *add = child<QToolButton>(QStringLiteral("newKvaButton"));
        // The estimate k2 still waits for its answer, and a new one may only be started once all
        // earlier ones are answered.
        QVERIFY(!add->isEnabled());
        QCOMPARE(add->toolTip(), QStringLiteral("Nur verfügbar wenn alle\nbisherigen KVAs beantwortet sind"));
        QList<CustomDataCell *> rows =
            child<QWidget>(QStringLiteral("kvaRows"))->findChildren<CustomDataCell *>(QStringLiteral("kvaRow"));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0)->findChild<QLabel *>(QStringLiteral("kvaVersionLabel"))->text(),
                 QStringLiteral("Version 2"));
        QCOMPARE(rows.at(0)->findChild<QWidget *>(QStringLiteral("kvaMinPriceBox"))->toolTip(),
                 QStringLiteral("Minimaler Preis"));
        QCOMPARE(rows.at(0)->findChild<QWidget *>(QStringLiteral("kvaTopPriceBox"))->toolTip(),
                 QStringLiteral("Maximaler Preis"));
        // This estimate has no decline reason, so the tooltip falls back to a fixed text instead
        // of staying empty.
        QCOMPARE(rows.at(0)->findChild<QLabel *>(QStringLiteral("kvaStatusCell"))->toolTip(),
                 QStringLiteral("Kein Grund angegeben"));
        QCOMPARE(rows.at(1)->findChild<QWidget *>(QStringLiteral("kvaTotalPriceBox"))->toolTip(),
                 QStringLiteral("Gesamtpreis"));
        QCOMPARE(rows.at(1)->findChild<QLabel *>(QStringLiteral("kvaStatusCell"))->toolTip(),
                 QStringLiteral("zu teuer"));

        // With a single option, the lowest and the highest price are both 60. The row then uses
        // the minimum box alone and labels it as the estimate's price.
        Kva pending = kvaDialogsEstimate(QString(), StatusType::kvaAsked, 2, {{cheap}});
        pending.kvaId = std::nullopt;
        bloc.add(ChangeData{.kvaData = pending});
        QTRY_COMPARE(
            child<QWidget>(QStringLiteral("kvaRows"))->findChildren<CustomDataCell *>(QStringLiteral("kvaRow")).size(),
            3);
        // The rows are fetched again because the list has changed, and pointers from before may
        // belong to widgets that were replaced.
        rows = child<QWidget>(QStringLiteral("kvaRows"))->findChildren<CustomDataCell *>(QStringLiteral("kvaRow"));
        QCOMPARE(rows.first()->findChild<QLabel *>(QStringLiteral("kvaVersionLabel"))->text(),
                 QStringLiteral("Version 3"));
        QCOMPARE(rows.first()->findChild<QWidget *>(QStringLiteral("kvaMinPriceBox"))->toolTip(),
                 QStringLiteral("KVA Preis"));
    }

    void invoiceFromAnEstimateTakesItsLinesAndNetFlag()
    {
        Kva accepted = kvaDialogsEstimate(QStringLiteral("k1"), StatusType::kvaAccepted, 0,
                                          {{kvaDialogsOption(QStringLiteral("Akku"), 40, true)}});
        // The net flag of the estimate has to come out as b2b on the invoice request, checked
        // below.
        accepted.kvaNet = true;
        Tax tax;
        tax.taxRate = 19;
        // The tax rate is in the shop before the job and the dialog are opened, as the invoice
        // request is built from that shop.
        m_fixture->shop.taxRates = {tax};
        openJob({accepted});
        show(new KVASelectionDialog(context()));
        // The only estimate is accepted, so nothing is left unanswered and a new one may be
        // started.
        QVERIFY(child<QToolButton>(QStringLiteral("newKvaButton"))->isEnabled());
        QTest::mouseClick(child<QWidget>(QStringLiteral("kvaInvoiceButton")), Qt::LeftButton);
        QTRY_COMPARE(m_invoiceRequests.size(), 1);
        QCOMPARE(m_invoiceRequests.first().b2b, std::optional<bool>(true));
        QCOMPARE(m_invoiceRequests.first().jobs.first().jobNumber, QStringLiteral("4711"));
        QVERIFY(!m_invoiceRequests.first().positions.isEmpty());
    }

    void optionChoiceNeedsOneChoicePerRequiredGroup()
    {
        // Two required groups, one with two alternatives and one with a single option, plus one
        // optional group. A valid choice therefore needs exactly two required ticks, while the
        // optional one may stay empty.
        const Kva asked = kvaDialogsEstimate(
            QStringLiteral("k1"), StatusType::kvaAsked, 0,
            {{kvaDialogsOption(QStringLiteral("Nachbau"), 60), kvaDialogsOption(QStringLiteral("Original"), 120)},
             {kvaDialogsOption(QStringLiteral("Reinigung"), 10)}},
            {{kvaDialogsOption(QStringLiteral("Folie"), 5)}});
        AddJobBloc &bloc = openJob({asked}, true);
        Job accepted = *bloc.state().job;
        accepted.status = m_fixture->statuses->statuses.at(3);
        // Saving the job with this status makes the bloc stop at kvaSelectOptions. The dialog is
        // built only after that state is reached, because it works on the choice the bloc is
        // waiting for.
        bloc.add(EditJob{accepted, m_fixture->shop, QStringLiteral("Muster"), false, false});
        QVERIFY(m_fixture->settlesIn(AddJobStatus::kvaSelectOptions));
        auto *dialog = show(new KvaSelectOptionDialog(context()));
        // Looks the boxes up afresh each time, so no pointer is kept across a click that may
        // rebuild the rows. Indexes 0 and 1 are the pair, index 2 is the single option.
        const auto boxes = [&](const QString &rows) {
            QList<QCheckBox *> found;
            for (QWidget *row : child<QWidget>(QStringLiteral("kvaOptionGroups"))->findChildren<QWidget *>(rows))
                found << row->findChild<QCheckBox *>();
            return found;
        };
        QCOMPARE(boxes(QStringLiteral("requiredOptionRow")).size(), 3);
        QCOMPARE(boxes(QStringLiteral("optionalOptionRow")).size(), 1);
        QVERIFY(!dialog->confirm());
        QVERIFY(flushBarShows(QStringLiteral("Die Auswahl für die technisch notwendigen Reparaturen ist fehlerhaft")));

        boxes(QStringLiteral("requiredOptionRow")).at(0)->click();
        // The tick is awaited because it may reach the box only after the bloc has taken the
        // change.
        QTRY_VERIFY(boxes(QStringLiteral("requiredOptionRow")).at(0)->isChecked());
        // The second of the pair replaces the first.
        boxes(QStringLiteral("requiredOptionRow")).at(1)->click();
        QTRY_VERIFY(boxes(QStringLiteral("requiredOptionRow")).at(1)->isChecked());
        QVERIFY(!boxes(QStringLiteral("requiredOptionRow")).at(0)->isChecked());
        QVERIFY(!dialog->confirm()); // the single-option group still lacks its tick
        boxes(QStringLiteral("requiredOptionRow")).at(2)->click();
        QTRY_VERIFY(boxes(QStringLiteral("requiredOptionRow")).at(2)->isChecked());
        // Both required groups now have a tick, and the unticked optional group does not stand in
        // the way.
        QVERIFY(dialog->confirm());
        // Unticking a ticked option leaves its group without a choice again.
        boxes(QStringLiteral("requiredOptionRow")).at(2)->click();
        QTRY_VERIFY(!boxes(QStringLiteral("requiredOptionRow")).at(2)->isChecked());
        QVERIFY(!dialog->confirm());
    }

    // The two rows vary price kind and telephone together: an empty number must lead to no phone
    // line at all.
    void externalEstimateShowsItsContactAndPriceKind_data()
    {
        QTest::addColumn<bool>("net");
        QTest::addColumn<QString>("telephone");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("phoneLine");
        QTest::newRow("gross without phone")
            << false << QString() << QStringLiteral("(Der Preis ist als Bruttopreis zu verstehen)") << false;
        QTest::newRow("net with phone") << true << QStringLiteral("0301234")
                                        << QStringLiteral("(Der Preis ist als Nettopreis zu verstehen)") << true;
    }

    void externalEstimateShowsItsContactAndPriceKind()
    {
        QFETCH(bool, net);
        QFETCH(QString, telephone);
        QFETCH(QString, note);
        QFETCH(bool, phoneLine);
        openJob();
        ExternalKVA estimate;
        estimate.kvaPrice = 80;
        estimate.kvaNet = net;
        estimate.kvaDescription = QStringLiteral("Platine defekt");
        estimate.email = QStringLiteral("werkstatt@example.de");
        estimate.telephone = telephone;
        // The scripted service records the addresses it is asked to open, so no mail program is
        // started.
        auto dialogs = std::make_shared<ScriptedDialogService>();
        show(new ExternalKVADialog(KvaDialogContext{m_fixture->bloc.get(), m_fixture->shop, dialogs}, estimate));
        QCOMPARE(child<QLabel>(QStringLiteral("externalKvaPriceNote"))->text(), note);
        // The phone link is not built when there is no number, so the lookup returning null is the
        // expected result of the first row.
        QCOMPARE(child<QLabel>(QStringLiteral("externalKvaPhoneLink")) != nullptr, phoneLine);
        // The signal is emitted directly, which saves hitting the link's exact position in the
        // label. The "#" is not what gets opened: the mailto address comes from the estimate's
        // email.
        Q_EMIT child<QLabel>(QStringLiteral("externalKvaEmailLink"))->linkActivated(QStringLiteral("#"));
        QCOMPARE(dialogs->openedUrls, QList<QUrl>{QUrl(QStringLiteral("mailto:werkstatt@example.de"))});
        // The spy uses the string form of the signal, because m_dialog is held as a plain QWidget
        // and that class has no finished signal to take a pointer to.
        QSignalSpy finished(m_dialog.get(), SIGNAL(finished()));
        QTest::mouseClick(child<QWidget>(QStringLiteral("decideLaterButton")), Qt::LeftButton);
        QCOMPARE(finished.size(), 1);
    }
};

// The .moc include that follows has to come after the class, because it carries the meta-object
// code for a Q_OBJECT class declared in this source file.
MORVANTIS_TEST(KvaDialogsTest)
#include "kva_dialogs_test.moc"
