// The master-data editors' holders against the test backend: renumbering, the status editor's
// references, the created-record hand-over, the device editor's price catalogue and the brand logos.

#include <QTest>

#include "branch_repository/api_branch_repository.h"
#include "condition_repository/api_condition_repository.h"
#include "core/bloc/text_controller.h"
#include "core/local_cache.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/master_data/blocs/add_device_bloc.h"
#include "features/master_data/blocs/add_process_bloc.h"
#include "features/master_data/blocs/add_status_bloc.h"
#include "features/master_data/blocs/add_storage_place_bloc.h"
#include "features/master_data/blocs/device_image_bloc.h"
#include "features/master_data/blocs/record_editor_bloc.h"
#include "process_repository/api_process_repository.h"
#include "status_repository/api_status_repository.h"
#include "storage_place_repository/api_storage_place_repository.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/started_requests.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace master_data;

namespace {

// The backend's form of a status. It agrees with editorStatus on the repeat time of 3 and on
// internal and external, so a seeded record and the bloc's record describe the same status.
Json editorStatusJson(int index, const char *name)
{
    return {{"name", name},           {"status_index", index},  {"type", 0},
            {"repeat_time", 3},       {"color", nullptr},       {"external", true},
            {"internal", true},       {"email_text", nullptr},  {"automatic_notification", false},
            {"clear_storage", false}, {"next_status", nullptr}, {"appointment_status", nullptr}};
}

// The client-side counterpart of editorStatusJson; fields not set here keep the defaults of
// Status.
Status editorStatus(int index, const QString &name)
{
    Status status;
    status.statusIndex = index;
    status.name = name;
    status.repeatTime = 3;
    status.internal = true;
    status.external = true;
    return status;
}

Json editorErrorJson(int index, const char *name)
{
    return {{"error_index", index}, {"name", name}, {"description", ""}};
}

Error editorError(int index, const QString &name)
{
    return Error{.errorIndex = index, .name = name, .description = QString()};
}

// An empty logo becomes a JSON null and not an empty string, which is how a manufacturer without a
// logo is stored here.
Json editorManufacturerJson(int id, const QString &logo)
{
    return {{"manufacturer_id", std::to_string(id)},
            {"name", "Marke " + std::to_string(id)},
            {"image_url", logo.isEmpty() ? Json() : Json(logo.toStdString())}};
}

} // namespace

// The tests drive a bloc through add() and judge it by its state and by the requests the backend
// recorded. Where a request is involved they wait with the QTRY macros; a plain comparison right
// after add() requires the state to have changed within that call.
class MasterDataEditorBlocsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;

    TestBackend &backend() { return m_env->backend(); }

    // Edits `record` against a backend that never answers, then asks for a create, another edit and a
    // delete while that edit runs; the editor ends in the failure of the released edit.
    template <typename Editor, typename Record> void sendEverythingWhileTheFirstEditHangs(Editor &bloc, Record record)
    {
        // The caller must have set the hanging answer for this PUT beforehand; otherwise the edit
        // would complete and the events below would no longer meet a running save.
        bloc.add(EditRecord<Record>{record});
        // The edit has to be held by the backend before the other events are sent, or they would
        // not overlap with it.
        QTRY_COMPARE(backend().hangingCount(), 1);
        bloc.add(AddRecord<Record>{record});
        bloc.add(EditRecord<Record>{record});
        bloc.add(DeleteRecord<Record>{record});
        // Gives a request wrongly started by one of the three events time to show up before the
        // held edit is released.
        runUntilIdle();
        // Ending the held edit lets the bloc leave its saving state. An event that had been queued
        // instead of dropped would start its request now and spoil the caller's counts.
        backend().releaseHanging();
        QTRY_COMPARE(bloc.state().status, RecordEditorStatus::error);
    }

private Q_SLOTS:
    // Each test gets a new environment with the eight collections emptied, so the indexes and
    // record counts it checks come from its own seeds.
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        for (const char *collection :
             {"errors", "devices", "status", "storages", "branches", "conditions", "processes", "manufacturers"})
            backend().clearCollection(QString::fromLatin1(collection));
        // The cache outlives a single test, so it is emptied here; a createdError or createdDevice
        // left by an earlier test could otherwise pass for a new hand-over.
        cache() = QVariantMap();
    }
    void cleanup() { m_env.reset(); }

    // The value in each row serves both as the collection's name and as its URL path, so it must
    // be spelled as the backend spells it: the storage place row, for example, uses storages.
    void aRenumberedRecordIsSentToItsOldIndexWithTheNewOne_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("status") << QStringLiteral("status");
        QTest::newRow("condition") << QStringLiteral("conditions");
        QTest::newRow("process") << QStringLiteral("processes");
        QTest::newRow("storage place") << QStringLiteral("storages");
    }
    // Each branch stores a record under index 4, opens its editor with that record and saves it
    // with index 7. The branches differ in the bloc's type and in the JSON key of the index, which
    // is kept for the common check at the end.
    void aRenumberedRecordIsSentToItsOldIndexWithTheNewOne()
    {
        QFETCH(QString, kind);
        const auto api = m_env->api();
        QString indexKey;
        if (kind == u"status") {
            backend().seed(kind, editorStatusJson(4, "Fertig"));
            // The bloc is opened with the old record, since that is where it gets the index 4 for
            // the request's path; the event below carries just the new index.
            AddStatusBloc bloc(std::make_shared<ApiStatusRepository>(api), editorStatus(4, QStringLiteral("Fertig")));
            bloc.add(EditStatus{editorStatus(7, QStringLiteral("Fertig"))});
            QTRY_COMPARE(bloc.state().status, AddStatusStatus::saved);
            // After the save the state holds the new index, so a following save would start from 7
            // and no longer from 4.
            QCOMPARE(bloc.state().statusElement->statusIndex, 7);
            indexKey = QStringLiteral("status_index");
        } else if (kind == u"conditions") {
            backend().seed(kind, {{"condition_index", 4}, {"name", "Neu"}});
            AddConditionBloc bloc(Condition{4, QStringLiteral("Neu")}, std::make_shared<ApiConditionRepository>(api));
            bloc.add(EditCondition{Condition{7, QStringLiteral("Neu")}});
            QTRY_COMPARE(bloc.state().status, AddConditionStatus::saved);
            indexKey = QStringLiteral("condition_index");
        } else if (kind == u"processes") {
            backend().seed(kind, {{"process_index", 4}, {"name", "Werkstatt"}, {"main", false}, {"important", false}});
            AddProcessBloc bloc(std::make_shared<ApiProcessRepository>(api), Process{4, QStringLiteral("Werkstatt")});
            bloc.add(EditProcess{Process{7, QStringLiteral("Werkstatt")}});
            QTRY_COMPARE(bloc.state().status, AddProcessStatus::saved);
            indexKey = QStringLiteral("process_index");
        } else {
            backend().seed(
                kind,
                {{"storage_index", 4}, {"name", "A4"}, {"allowed_categories", Json::array()}, {"branch_number", 1}});
            const StoragePlace place{.storageIndex = 4,
                                     .name = QStringLiteral("A4"),
                                     .jobNumber = std::nullopt,
                                     .allowedCategories = {},
                                     .branchNumber = 1};
            AddStoragePlaceBloc bloc(std::make_shared<ApiBranchRepository>(api),
                                     std::make_shared<ApiDeviceRepository>(api),
                                     std::make_shared<ApiStoragePlaceRepository>(api), place);
            // The groups must be loaded before the edit, because this editor refuses to save
            // without them; aStoragePlaceIsNotSavedBeforeItsGroupsArrived checks that refusal.
            bloc.add(ListDeviceGroups{});
            QTRY_VERIFY(bloc.state().groups);
            StoragePlace renumbered = place;
            renumbered.storageIndex = 7;
            bloc.add(EditStoragePlace{renumbered});
            QTRY_COMPARE(bloc.state().status, AddStoragePlaceStatus::saved);
            indexKey = QStringLiteral("storage_index");
        }
        // The path names the record as the backend still knows it, while the body carries the new
        // number: PUT /status/4 with status_index 7. A request to /status/7 would address a record
        // that does not exist yet.
        const QList<BackendRequest> puts = backend().requests("PUT", u'/' + kind + QStringLiteral("/4"));
        QCOMPARE(puts.size(), 1);
        QCOMPARE(puts.first().json()[indexKey.toStdString()].get<int>(), 7);
    }

    void aSaveOrDeleteWhileASaveRunsIsIgnored_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("error") << QStringLiteral("errors");
        QTest::newRow("condition") << QStringLiteral("conditions");
        QTest::newRow("process") << QStringLiteral("processes");
        QTest::newRow("status") << QStringLiteral("status");
    }
    void aSaveOrDeleteWhileASaveRunsIsIgnored()
    {
        QFETCH(QString, kind);
        const auto api = m_env->api();
        // Set before the bloc exists, so that the very first PUT hangs. No record is seeded, as
        // the backend never gets to look one up.
        backend().respond("PUT", u'/' + kind + QStringLiteral("/4"), BackendResponse::hang());
        if (kind == u"errors") {
            AddErrorBloc bloc(editorError(4, QStringLiteral("Akku")), std::make_shared<ApiErrorRepository>(api));
            // The record comes from the bloc's own state, so the helper edits and deletes exactly
            // what the editor has open. The process and status editors keep theirs under other
            // member names, hence the different arguments below.
            sendEverythingWhileTheFirstEditHangs(bloc, *bloc.state().record);
        } else if (kind == u"conditions") {
            AddConditionBloc bloc(Condition{4, QStringLiteral("Neu")}, std::make_shared<ApiConditionRepository>(api));
            sendEverythingWhileTheFirstEditHangs(bloc, *bloc.state().record);
        } else if (kind == u"processes") {
            AddProcessBloc bloc(std::make_shared<ApiProcessRepository>(api), Process{4, QStringLiteral("Werkstatt")});
            sendEverythingWhileTheFirstEditHangs(bloc, *bloc.state().process);
        } else {
            AddStatusBloc bloc(std::make_shared<ApiStatusRepository>(api), editorStatus(4, QStringLiteral("Fertig")));
            sendEverythingWhileTheFirstEditHangs(bloc, *bloc.state().statusElement);
        }
        // The helper asked for two edits, a create and a delete. One PUT and no POST or DELETE
        // shows that the three later events were dropped and not merely postponed.
        QCOMPARE(startedRequests(*m_env, QStringLiteral("put"), u'/' + kind + QStringLiteral("/4")), 1);
        QCOMPARE(startedRequests(*m_env, QStringLiteral("post"), u'/' + kind), 0);
        QCOMPARE(startedRequests(*m_env, QStringLiteral("delete"), u'/' + kind + QStringLiteral("/4")), 0);
    }

    // Without a record the bloc starts from its defaults, which a user would save unchanged. The
    // test needs no waiting because the constructor alone sets them.
    void aNewStatusStartsAsAGeneralStatusAvailableEverywhere()
    {
        AddStatusBloc bloc(std::make_shared<ApiStatusRepository>(m_env->api()), std::nullopt);
        const AddStatusState &state = bloc.state();
        QCOMPARE(state.type, StatusType::defaultStatus);
        // The enum's number is used as the position in statusTypes(), so the order of the
        // enumerators and of the texts must stay the same.
        QCOMPARE(statusTypes().at(int(state.type)), QStringLiteral("Allgemeiner Status - 0"));
        QVERIFY(state.internal && state.external);
        QVERIFY(!state.automaticNotification && !state.clearStorage);
        QVERIFY(!state.color && !state.nextStatusElement && !state.appointmentStatusElement && !state.statusElement);
    }

    // A ChangeValue names just the fields to change. A reference left out keeps its value, so
    // removing one needs the explicit `cleared`; an unset field could not express it.
    void clearingOneReferenceKeepsTheOther()
    {
        AddStatusBloc bloc(std::make_shared<ApiStatusRepository>(m_env->api()), std::nullopt);
        bloc.add(ChangeValue{.nextStatusElement = editorStatus(2, QStringLiteral("B")),
                             .appointmentStatusElement = editorStatus(3, QStringLiteral("C"))});
        // This event mentions neither reference, so both must survive it; the next line checks
        // status 2 and the later one status 3.
        bloc.add(ChangeValue{.clearStorage = true});
        QCOMPARE(bloc.state().nextStatusElement->statusIndex, 2);
        bloc.add(ChangeValue{.nextStatusElement = cleared});
        QVERIFY(!bloc.state().nextStatusElement);
        QCOMPARE(bloc.state().appointmentStatusElement->statusIndex, 3);
        QVERIFY(bloc.state().clearStorage);
        QCOMPARE(bloc.state().status, AddStatusStatus::loaded);
    }

    void aCreatedErrorIsHandedOverAndAnUpdateLeavesTheHandOver()
    {
        auto repository = std::make_shared<ApiErrorRepository>(m_env->api());
        // Opened without a record, so this editor creates; after the save it holds record 12 and
        // the second half of the test uses it as an editor of that record.
        AddErrorBloc created(std::nullopt, repository);
        created.add(AddError{editorError(12, QStringLiteral("Kamera"))});
        QTRY_COMPARE(created.state().status, AddErrorStatus::saved);
        QCOMPARE(cache().value(QStringLiteral("createdError")).value<Error>().errorIndex, 12);
        QCOMPARE(created.state().record->errorIndex, 12);

        // Puts a marker in place of the hand-over. If the update wrote to createdError as the
        // create did, the marker would be gone at the end.
        cache().insert(QStringLiteral("createdError"), QStringLiteral("unchanged"));
        created.add(EditError{editorError(12, QStringLiteral("Kamera hinten"))});
        // The status is still saved from the create, so waiting for it alone could succeed before
        // the update has even been sent. The PUT is awaited first.
        QTRY_COMPARE(backend().requestCount("PUT", QStringLiteral("/errors/12")), 1);
        QTRY_COMPARE(created.state().status, AddErrorStatus::saved);
        QCOMPARE(cache().value(QStringLiteral("createdError")).toString(), QStringLiteral("unchanged"));
    }

    void aDeleteIsReportedOnlyOnceTheBackendConfirmedIt()
    {
        backend().seed(QStringLiteral("conditions"), {{"condition_index", 3}, {"name", "Alt"}});
        auto repository = std::make_shared<ApiConditionRepository>(m_env->api());
        AddConditionBloc bloc(Condition{3, QStringLiteral("Alt")}, repository);
        // The last argument limits the failure to one request, so the second delete below reaches
        // the backend's normal handling.
        backend().respond("DELETE", QStringLiteral("/conditions/3"),
                          BackendResponse::error(500, QStringLiteral("nein")), 1);
        bloc.add(DeleteCondition{*bloc.state().record});
        QTRY_COMPARE(bloc.state().status, AddConditionStatus::error);
        QVERIFY(m_env->logText().contains(QStringLiteral("Fehler beim Löschen eines Zustands ")));
        // The failed delete must leave the record in the state, since this second attempt reads it
        // from there.
        bloc.add(DeleteCondition{*bloc.state().record});
        QTRY_COMPARE(bloc.state().status, AddConditionStatus::deleted);
        // The backend's own record is checked as well, so the deleted status is not taken on the
        // bloc's word.
        QVERIFY(!backend().record(QStringLiteral("conditions"), QStringLiteral("3")));
    }

    // A new device has no stored prices, so the list is built from the catalogue alone: 30 errors
    // give 30 entries, each enabled and at zero for both prices.
    void aNewDeviceGetsOneEnabledZeroEntryPerCatalogueError()
    {
        std::vector<Json> errors;
        for (int i = 1; i <= 30; ++i)
            errors.push_back(editorErrorJson(i, "Fehler"));
        backend().seedMany(QStringLiteral("errors"), errors);
        AddDeviceBloc bloc(std::nullopt, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        bloc.add(LoadDevice{});
        QTRY_VERIFY(bloc.state().errors);
        QCOMPARE(bloc.state().status, AddDeviceStatus::loaded);
        QCOMPARE(bloc.state().errorPrices.size(), 30);
        for (const ErrorPrice &price : bloc.state().errorPrices)
            QVERIFY(price.enabled && price.priceB2c == 0.0 && price.priceB2b == 0.0);
        QCOMPARE(backend().requests().size(), 1); // no device fetch for a new device
        // Without a `take` parameter the request asks for the whole catalogue and not for one page
        // of it, which would leave errors without a price entry.
        QVERIFY(
            !backend().requests("GET", QStringLiteral("/errors")).first().query.hasQueryItem(QStringLiteral("take")));
    }

    // The price list is put together from the catalogue, so a save after a failed catalogue
    // request would send a list that was never matched against it. The editor has to refuse and
    // say why.
    void aDeviceIsNotSavedWithoutItsErrorCatalogue()
    {
        backend().seed(QStringLiteral("devices"), {{"device_id", "d1"},
                                                   {"group_name", "Smartphone"},
                                                   {"model", "X"},
                                                   {"manufacturer", {{"name", "Acme"}, {"manufacturer_id", "m1"}}},
                                                   {"error_prices", Json::array()}});
        Device device;
        device.deviceId = QStringLiteral("d1");
        device.model = QStringLiteral("X");
        device.group = QStringLiteral("Smartphone");
        device.manufacturer.name = QStringLiteral("Acme");
        device.errorPrices << ErrorPrice{
            .error = editorError(1, QStringLiteral("Display")), .priceB2c = 99.0, .priceB2b = 80.0, .enabled = true};
        // Fails the first catalogue request only, which is the one LoadDevice sends.
        backend().respond("GET", QStringLiteral("/errors"), BackendResponse::error(500, QStringLiteral("weg")), 1);
        AddDeviceBloc bloc(device, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        bloc.add(LoadDevice{});
        QTRY_COMPARE(backend().requestCount("GET", QStringLiteral("/errors")), 1);
        QTRY_COMPARE(bloc.state().status, AddDeviceStatus::error);
        // The status is already error from the failed load, so it cannot show the refusal by
        // itself; the message is what tells the two apart.
        bloc.add(EditDevice{device});
        QCOMPARE(bloc.state().status, AddDeviceStatus::error);
        QCOMPARE(bloc.state().message, AddDeviceBloc::catalogueMissingText());
        // Checking that something did not happen needs time for it to happen: pending work is run
        // first, then both the started and the received requests are counted.
        runUntilIdle();
        QCOMPARE(startedRequests(*m_env, QStringLiteral("put"), QStringLiteral("/devices/d1")), 0);
        QCOMPARE(backend().requestCount("PUT", QStringLiteral("/devices/d1")), 0);
    }

    // Stored prices are matched to the catalogue by error index, not by name. The catalogue has
    // errors 1 and 2, the device has prices for 1 and 9.
    void storedPricesFollowTheirErrorIndexThroughARename()
    {
        backend().seedMany(QStringLiteral("errors"), {editorErrorJson(1, "Display neu"), editorErrorJson(2, "Akku")});
        Device device;
        device.deviceId = QStringLiteral("d1");
        device.errorPrices << ErrorPrice{.error = editorError(1, QStringLiteral("Display alt")),
                                         .priceB2c = 99.0,
                                         .priceB2b = 80.0,
                                         .enabled = true}
                           << ErrorPrice{.error = editorError(9, QStringLiteral("Weg")),
                                         .priceB2c = 5.0,
                                         .priceB2b = 4.0,
                                         .enabled = true};
        // The device cannot be fetched again, so the prices have to come from the device passed to
        // the bloc.
        backend().respond("GET", QStringLiteral("/devices/d1"),
                          BackendResponse::error(404, QStringLiteral("nicht da")));
        AddDeviceBloc bloc(device, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        bloc.add(LoadDevice{});
        QTRY_VERIFY(bloc.state().errors);
        const QList<ErrorPrice> &prices = bloc.state().errorPrices;
        // One entry per catalogue error: error 1 keeps its 99.0 under the new name, error 2 has no
        // stored price and gets 0.0, and the stored entry for error 9 is dropped.
        QCOMPARE(prices.size(), 2);
        QCOMPARE(prices[0].error.name, QStringLiteral("Display neu"));
        QCOMPARE(prices[0].priceB2c, 99.0);
        QCOMPARE(prices[1].priceB2c, 0.0);
    }

    void afterACreateTheNextSaveUpdatesTheCreatedDevice()
    {
        backend().seed(QStringLiteral("errors"), editorErrorJson(1, "Display"));
        AddDeviceBloc bloc(std::nullopt, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        bloc.add(LoadDevice{});
        QTRY_VERIFY(bloc.state().errors);
        ErrorPrice price = bloc.state().errorPrices.first();
        price.priceB2c = 12.5;
        // Replaces the entry of the same error in the state, which is then copied into the device
        // to be saved.
        bloc.add(UpdateErrorPrice{price});
        Device device;
        device.group = QStringLiteral("Smartphone");
        device.model = QStringLiteral("Neu 1");
        device.manufacturer.name = QStringLiteral("Acme");
        device.errorPrices = bloc.state().errorPrices;
        bloc.add(AddDevice{device});
        QTRY_COMPARE(bloc.state().status, AddDeviceStatus::saved);
        // The id is assigned in the course of the create; the hand-over in the cache and the
        // bloc's state must both carry it.
        const Device created = cache().value(QStringLiteral("createdDevice")).value<Device>();
        QVERIFY(!created.deviceId.isEmpty());
        QCOMPARE(bloc.state().device->deviceId, created.deviceId);
        QCOMPARE(created.errorPrices.size(), 1);
        // This local device still has an empty id. The save can reach the right address only if
        // the bloc takes the id from the device it created.
        device.model = QStringLiteral("Neu 2");
        bloc.add(EditDevice{device});
        QTRY_COMPARE(backend().requestCount("PUT", QStringLiteral("/devices/") + created.deviceId), 1);
        // Still the single POST of the create: the second save did not make another device.
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/devices")), 1);
    }

    // The business price is the consumer price times 0.84: 19.99 gives 16.7916. For 59 the product
    // in doubles is 49.559999999999995 and not exactly 49.56; QCOMPARE compares doubles with a
    // tolerance, so either spelling would match.
    void syncingPricesTakesEightyFourPercent_data()
    {
        QTest::addColumn<std::optional<double>>("b2c");
        QTest::addColumn<double>("b2b");
        QTest::newRow("19.99") << std::optional<double>(19.99) << 16.7916;
        QTest::newRow("59") << std::optional<double>(59.0) << 49.559999999999995;
        QTest::newRow("0") << std::optional<double>(0.0) << 0.0;
        QTest::newRow("no price keeps") << std::optional<double>() << 7.0;
    }
    void syncingPricesTakesEightyFourPercent()
    {
        QFETCH(std::optional<double>, b2c);
        QFETCH(double, b2b);
        backend().seed(QStringLiteral("errors"), editorErrorJson(1, "Display"));
        AddDeviceBloc bloc(std::nullopt, std::make_shared<ApiDeviceRepository>(m_env->api()),
                           std::make_shared<ApiErrorRepository>(m_env->api()));
        bloc.add(LoadDevice{});
        QTRY_VERIFY(bloc.state().errors);
        ErrorPrice price = bloc.state().errorPrices.first();
        price.priceB2c = b2c;
        // Starts from a value that no calculated row yields, so a price left alone is
        // recognisable. A consumer price of 0 is a price and turns the 7.0 into 0.0, whereas a
        // missing one leaves the 7.0.
        price.priceB2b = 7.0;
        bloc.add(UpdateErrorPrice{price});
        bloc.add(SyncPrices{});
        QCOMPARE(bloc.state().errorPrices.first().priceB2b, b2b);
        bloc.add(DeactivateAllOptions{});
        QVERIFY(!bloc.state().errorPrices.first().enabled);
        // The event toggles, so sending it twice ends where it began, outside edit mode.
        bloc.add(EditMode{});
        bloc.add(EditMode{});
        QVERIFY(!bloc.state().editing);
    }

    void onlyChangedLogosAreSavedAndAFailureIsReported()
    {
        // Manufacturers with an odd id have a logo and those with an even id have none, so both
        // adding and removing one can be tried below.
        std::vector<Json> manufacturers;
        for (int i = 1; i <= 10; ++i)
            manufacturers.push_back(
                editorManufacturerJson(i, i % 2 ? QStringLiteral("https://logo.example/%1.png").arg(i) : QString()));
        backend().seedMany(QStringLiteral("manufacturers"), manufacturers);
        DeviceImageBloc bloc(std::make_shared<ApiDeviceRepository>(m_env->api()));
        bloc.add(LoadManufacturers{});
        QTRY_COMPARE(bloc.state().controllers.size(), 10);
        QVERIFY(!backend()
                     .requests("GET", QStringLiteral("/manufacturers"))
                     .first()
                     .query.hasQueryItem(QStringLiteral("take")));
        // Nothing was typed yet, so saving has nothing to send. An empty input has to count as
        // equal to a missing logo, or the five even manufacturers would be sent.
        bloc.add(EditManufacturers{});
        QTRY_COMPARE(bloc.state().status, DeviceImageStatus::loaded);
        QCOMPARE(backend().requests("PUT", QStringLiteral("/manufacturers/*")).size(), 0);
        QVERIFY(std::none_of(backend().requests().cbegin(), backend().requests().cend(),
                             [](const BackendRequest &request) { return request.method == "PUT"; }));

        // Positions count from 0 and ids from 1: position 1 is manufacturer 2, which gains a logo,
        // and position 6 is manufacturer 7, which loses its own.
        bloc.state().controllers.at(1)->setText(QStringLiteral("https://logo.example/neu2.png"));
        bloc.state().controllers.at(6)->setText(QString());
        // Forgets the requests so far, so that the PUTs collected below belong to this save alone.
        backend().clearRequests();
        bloc.add(EditManufacturers{});
        QTRY_COMPARE(bloc.state().status, DeviceImageStatus::loaded);
        QList<QString> puts;
        for (const BackendRequest &request : backend().requests())
            if (request.method == "PUT")
                puts << request.path;
        // Lists are compared in order, so the changed logos must also arrive in the order of the
        // manufacturers.
        QCOMPARE(puts, (QList<QString>{QStringLiteral("/manufacturers/2"), QStringLiteral("/manufacturers/7")}));

        bloc.state().controllers.at(2)->setText(QStringLiteral("https://logo.example/neu3.png"));
        backend().respond("PUT", QStringLiteral("/manufacturers/3"), BackendResponse::error(500, QStringLiteral("x")),
                          1);
        // Created before the save, as the error may be followed by another state. The check
        // therefore searches all recorded states and not just the current one.
        StateRecorder recorder(bloc);
        bloc.add(EditManufacturers{});
        QTRY_VERIFY(std::any_of(recorder.states.cbegin(), recorder.states.cend(), [](const DeviceImageState &state) {
            return state.status == DeviceImageStatus::error &&
                   state.message == QStringLiteral("Mindestens ein Bild konnte nicht gespeichert werden");
        }));
    }

    void logoInputsFollowTheirManufacturerThroughAReorderedReload()
    {
        backend().seedMany(QStringLiteral("manufacturers"),
                           {editorManufacturerJson(1, QStringLiteral("https://a.example/1.png")),
                            editorManufacturerJson(2, QStringLiteral("https://a.example/2.png"))});
        DeviceImageBloc bloc(std::make_shared<ApiDeviceRepository>(m_env->api()));
        bloc.add(LoadManufacturers{});
        QTRY_COMPARE(bloc.state().controllers.size(), 2);
        // An unsaved input for manufacturer 1, which the reload must neither lose nor give to
        // another manufacturer.
        bloc.state().controllers.at(0)->setText(QStringLiteral("https://a.example/getippt.png"));
        // Answers one reload with the same two manufacturers in reverse order; their stored logos
        // are unchanged.
        backend().respond(
            "GET", QStringLiteral("/manufacturers"),
            BackendResponse::json({{"entities",
                                    {editorManufacturerJson(2, QStringLiteral("https://a.example/2.png")),
                                     editorManufacturerJson(1, QStringLiteral("https://a.example/1.png"))}},
                                   {"count", 2}}),
            1);
        bloc.add(LoadManufacturers{});
        // Two inputs exist already, so their number would not show that the reload is done. The
        // first manufacturer's id does, as it changes from 1 to 2.
        QTRY_COMPARE(bloc.state().changedManufactures.first().manufacturerId, QStringLiteral("2"));
        // Position 0 now belongs to manufacturer 2 and shows its stored logo, while the typed text
        // has moved along with manufacturer 1 to position 1.
        QCOMPARE(bloc.state().controllers.at(0)->text(), QStringLiteral("https://a.example/2.png"));
        QCOMPARE(bloc.state().controllers.at(1)->text(), QStringLiteral("https://a.example/getippt.png"));
    }

    void aStoragePlaceIsNotSavedBeforeItsGroupsArrived()
    {
        backend().seed(QStringLiteral("storages"), {{"storage_index", 4},
                                                    {"name", "A4"},
                                                    {"allowed_categories", {"Smartphone", "Weg"}},
                                                    {"branch_number", 1}});
        // The groups come from the devices, and this single device makes Smartphone the one known
        // group; the storage place also allows Weg, which no device has.
        backend().seed(QStringLiteral("devices"), {{"device_id", "d1"},
                                                   {"group_name", "Smartphone"},
                                                   {"model", "X"},
                                                   {"manufacturer", {{"name", "Acme"}}},
                                                   {"error_prices", Json::array()}});
        const StoragePlace place{.storageIndex = 4,
                                 .name = QStringLiteral("A4"),
                                 .jobNumber = std::nullopt,
                                 .allowedCategories = {QStringLiteral("Smartphone"), QStringLiteral("Weg")},
                                 .branchNumber = 1};
        const auto api = m_env->api();
        AddStoragePlaceBloc bloc(std::make_shared<ApiBranchRepository>(api), std::make_shared<ApiDeviceRepository>(api),
                                 std::make_shared<ApiStoragePlaceRepository>(api), place);
        // Sent before the groups were requested. The refusal is expected within this call, so the
        // checks below do not wait.
        bloc.add(EditStoragePlace{place});
        QCOMPARE(bloc.state().status, AddStoragePlaceStatus::error);
        QVERIFY(bloc.state().messageOverride);
        QCOMPARE(bloc.state().message, AddStoragePlaceBloc::groupsMissingText());
        bloc.add(ListDeviceGroups{});
        QTRY_VERIFY(bloc.state().groups);
        // Once the groups are there, the selection keeps those that still exist: Smartphone stays
        // and Weg is dropped.
        QCOMPARE(bloc.state().selectedGroups, QStringList{QStringLiteral("Smartphone")});
        StoragePlace edited = place;
        edited.allowedCategories = bloc.state().selectedGroups;
        bloc.add(EditStoragePlace{edited});
        QTRY_COMPARE(bloc.state().status, AddStoragePlaceStatus::saved);
        // Counts both attempts, so one PUT also proves that the refused save sent nothing.
        QCOMPARE(backend().requestCount("PUT", QStringLiteral("/storages/4")), 1);
    }
};

MORVANTIS_GUILESS_TEST(MasterDataEditorBlocsTest)
#include "master_data_editor_blocs_test.moc"
