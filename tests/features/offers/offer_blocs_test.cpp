// The offers page's and the offer editor's holders over an in-memory repository: paging, reloads,
// deleting, the edited values, the picture and saving.

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include "api_repository/api_error.h"
#include "features/offers/blocs/add_offer_bloc.h"
#include "features/offers/blocs/offer_bloc.h"
#include "support/fakes/scripted_offer_repository.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace offers;

using namespace Qt::StringLiterals;

namespace {

// Both theme colours differ from each other and from the colours in storedOffer, so a swapped or
// wrongly sourced colour shows up in the editor tests.
constexpr quint32 themePrimary = 0xff1565c0;
constexpr quint32 themeSecondary = 0xffff8f00;

// The number decides id, first line and the enabled flag; everything else is fixed. A picture name
// brings its URL along, and without a name neither is set here.
Offer storedOffer(int number, std::optional<QString> picture = std::nullopt)
{
    OfferData data;
    data.offerId = QStringLiteral("o%1").arg(number);
    data.line1 = QStringLiteral("Angebot %1").arg(number);
    data.line2 = QStringLiteral("Zeile 2");
    data.color1 = 0xff2e7d32;
    data.color2 = 0xfff9a825;
    data.textColor = 0xffffffff;
    // Even numbers are enabled and odd ones are not: offer 3 gives false, offer 4 gives true. The
    // editor test relies on 3 being disabled, because a new offer starts enabled.
    data.enabled = number % 2 == 0;
    data.disableJobCount = true;
    data.backgroundImage = picture;
    if (picture)
        data.backgroundImageUrl = QStringLiteral("https://files.example/") + *picture;
    return Offer(data);
}

// Fills the list in ascending order from 1, so the offer at zero-based offset n has the id "o"
// followed by n + 1.
std::shared_ptr<ScriptedOfferRepository> repositoryWith(int count)
{
    auto repository = std::make_shared<ScriptedOfferRepository>();
    for (int number = 1; number <= count; ++number)
        repository->offers << storedOffer(number);
    return repository;
}

// A picture file as the picker would hand it over.
QString pictureFile(QTemporaryFile &file, const QByteArray &bytes)
{
    // A QTemporaryFile has no real name until it is opened. The caller owns it and must keep it
    // alive while the path is in use, because its destructor removes the file.
    file.open();
    file.write(bytes);
    // The bytes may still sit in the write buffer. Without the flush, a reader that opens the path
    // separately could find an empty file.
    file.flush();
    return file.fileName();
}

const QByteArray pngBytes = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452");

} // namespace

// Each test builds its own repository and holder, so data rows share nothing. Events go in through
// add; results are read from the state and from what the repository recorded. Answers may arrive
// later, so the QTRY macros run the event loop until the value fits. A stall or failure has to be
// scripted before the event that triggers the call.
class OfferBlocsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paging_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<QList<int>>("steps"); // +1 forward, -1 back, 0 the page button
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("page");
        // Without offers there are zero pages, but the page number still starts at 1.
        QTest::newRow("no offers") << 0 << QList<int>{} << 0 << QStringLiteral("1 / 0");
        QTest::newRow("no offers, forward") << 0 << QList<int>{1} << 0 << QStringLiteral("1 / 0");
        QTest::newRow("back on the first page") << 30 << QList<int>{-1} << 0 << QStringLiteral("1 / 2");
        // 25 offers fill exactly one page. The step asks for offset 25, where nothing is left, and
        // the holder has to end up at 0 again.
        QTest::newRow("25 offers, forward stays on page 1") << 25 << QList<int>{1} << 0 << QStringLiteral("1 / 1");
        QTest::newRow("forward to the last page") << 30 << QList<int>{1} << 25 << QStringLiteral("2 / 2");
        // The steps ask for 25, 50 and 50, because each one starts from the offset in the state,
        // which stays at 25 after the second request.
        QTest::newRow("forward past the last page stays") << 30 << QList<int>{1, 1, 1} << 25 << QStringLiteral("2 / 2");
        QTest::newRow("forward, back") << 60 << QList<int>{1, 1, -1} << 25 << QStringLiteral("2 / 3");
        QTest::newRow("the page button goes to the first page")
            << 60 << QList<int>{1, 1, 0} << 0 << QStringLiteral("1 / 3");
    }

    void paging()
    {
        QFETCH(int, total);
        QFETCH(QList<int>, steps);
        QFETCH(int, offset);
        QFETCH(QString, page);
        auto repository = repositoryWith(total);
        OfferBloc bloc(repository);
        bloc.add(LoadOffers{});
        QTRY_COMPARE(bloc.state().status, OfferStatus::loaded);
        for (const int step : steps) {
            // The state is already loaded before the step, so waiting for the status alone could
            // succeed with the old page. The number of list calls shows that the new request was
            // really made.
            const int calls = int(repository->listedOffsets.size());
            // A forward step from 25 asks for 50, a backward step from 0 asks for -25. The test
            // doesn't limit the offset itself; keeping it in range is left to the code under test.
            bloc.add(LoadOffers{step == 0 ? 0 : bloc.state().offset + step * 25});
            QTRY_COMPARE(repository->listedOffsets.size(), calls + 1);
            QTRY_COMPARE(bloc.state().status, OfferStatus::loaded);
        }
        QCOMPARE(bloc.state().offset, offset);
        QCOMPARE(QStringLiteral("%1 / %2").arg(bloc.state().pageNumber()).arg(bloc.state().pageCount()), page);
        // The last page may be short: 30 offers at offset 25 leave 5, and no offers leave 0.
        QCOMPARE(bloc.state().data->size(), std::min(25, total - offset));
        QVERIFY(total == 0 || !bloc.state().data->isEmpty());
    }

    // The message arrives while the second page is showing, so the return to offset 0 is a visible
    // change. A reconnect of the stream counts like a message and lists again.
    void anyTopicMessageShowsTheFirstPage()
    {
        auto repository = repositoryWith(40);
        OfferBloc bloc(repository);
        bloc.add(OfferSubscribe{});
        bloc.add(LoadOffers{25});
        QTRY_COMPARE(bloc.state().status, OfferStatus::loaded);
        bloc.add(LoadOffers{25});
        QTRY_COMPARE(bloc.state().offset, 25);
        repository->publish(storedOffer(3), QStringLiteral("delete"));
        QTRY_COMPARE(bloc.state().offset, 0);
        QTRY_COMPARE(bloc.state().status, OfferStatus::loaded);
        repository->stream.announceReconnect();
        // Two explicit loads, one for the message and one for the reconnect.
        QTRY_COMPARE(repository->listedOffsets.size(), 4);
    }

    // An older request is answered after a newer one. Its late answer must not replace the page
    // that was asked for last.
    void theNewestLoadDecidesThePage()
    {
        auto repository = repositoryWith(60);
        OfferBloc bloc(repository);
        bloc.add(LoadOffers{});
        QTRY_COMPARE(bloc.state().status, OfferStatus::loaded);
        repository->script.stall(QStringLiteral("listOffers"));
        bloc.add(LoadOffers{25});
        // Only later calls pass again; the request for offset 25 keeps waiting until the release
        // below.
        repository->script.resume(QStringLiteral("listOffers"));
        bloc.add(LoadOffers{50});
        QTRY_COMPARE(bloc.state().offset, 50);
        repository->script.release();
        // The expected result is that nothing changes, so there is no value to wait for. The late
        // answer needs its chance to arrive before the state is compared.
        runUntilIdle();
        QCOMPARE(bloc.state().offset, 50);
        // Offset 50 is zero-based while the ids start at 1, hence o51.
        QCOMPARE(bloc.state().data->first().offerId, QStringLiteral("o51"));
    }

    void aDeletionIsAwaitedBeforeTheFirstPageLoads()
    {
        auto repository = repositoryWith(3);
        OfferBloc bloc(repository);
        bloc.add(LoadOffers{});
        QTRY_COMPARE(bloc.state().status, OfferStatus::loaded);
        // Holding the deletion makes the time between request and answer observable: the status is
        // loading, and the only list call is still the first one.
        repository->script.stall(QStringLiteral("deleteOffer"));
        bloc.add(DeleteOfferOverview{storedOffer(2)});
        QTRY_COMPARE(repository->script.waitingCount(), 1);
        QCOMPARE(bloc.state().status, OfferStatus::loading);
        QCOMPARE(repository->listedOffsets.size(), 1);
        repository->script.release();
        QTRY_COMPARE(bloc.state().status, OfferStatus::loaded);
        // The list was fetched again after the deletion, so both the page and the total have
        // dropped from 3 to 2.
        QCOMPARE(bloc.state().data->size(), 2);
        QCOMPARE(bloc.state().totalDocumentCount, 2);
    }

    void aFailedDeletionShowsItsErrorAndKeepsThePage()
    {
        auto repository = repositoryWith(3);
        OfferBloc bloc(repository);
        bloc.add(LoadOffers{});
        QTRY_COMPARE(bloc.state().status, OfferStatus::loaded);
        repository->script.failWith(QStringLiteral("deleteOffer"), NetworkError("offline"));
        bloc.add(DeleteOfferOverview{storedOffer(2)});
        QTRY_COMPARE(bloc.state().status, OfferStatus::error);
        // The state carries the German text for the user, not the "offline" given to the error.
        QCOMPARE(bloc.state().message,
                 QStringLiteral(
                     "Der Server ist nicht erreichbar. Bitte prüfen Sie die Verbindung und versuchen Sie es erneut."));
        QCOMPARE(bloc.state().data->size(), 3);
        // A failed deletion doesn't list again; the three offers are those of the first load.
        QCOMPARE(repository->listedOffsets.size(), 1);
    }

    void closingCancelsTheTopic()
    {
        auto repository = repositoryWith(1);
        OfferBloc bloc(repository);
        bloc.add(OfferSubscribe{});
        bloc.close();
        QTRY_VERIFY(repository->script.calls.contains(QStringLiteral("cancelSubscription")));
        // No load event was sent in this test, so a recorded list call could only come from this
        // message reaching the closed holder.
        repository->publish(storedOffer(1));
        runUntilIdle();
        QCOMPARE(repository->listedOffsets.size(), 0);
    }

    void editorStartsWithTheOffersOrTheThemesValues()
    {
        auto repository = repositoryWith(0);
        // The state is complete once the constructor returns, so nothing here has to wait. Without
        // an offer the colours come from the theme and the text is opaque black.
        const AddOfferBloc fresh(themePrimary, themeSecondary, repository);
        QCOMPARE(fresh.state().status, AddOfferStatus::initial);
        QCOMPARE(fresh.state().firstColor, themePrimary);
        QCOMPARE(fresh.state().secondColor, themeSecondary);
        QCOMPARE(fresh.state().textColor, 0xff000000u);
        QVERIFY(fresh.state().enabled);
        QVERIFY(!fresh.state().disableJobCount);
        QVERIFY(fresh.state().line1.isEmpty());

        // Offer 3 is disabled and hides the job count, the opposite of both defaults above. The
        // repository is empty, so these values can only come from the offer passed in.
        const Offer offer = storedOffer(3, QStringLiteral("bg.png"));
        const AddOfferBloc editing(themePrimary, themeSecondary, repository, offer);
        QCOMPARE(editing.state().firstColor, offer.color1);
        QCOMPARE(editing.state().textColor, offer.textColor);
        QCOMPARE(editing.state().enabled, false);
        QCOMPARE(editing.state().disableJobCount, true);
        QCOMPARE(editing.state().line1, offer.line1);
        QCOMPARE(editing.state().imageName, QStringLiteral("bg.png"));
        QCOMPARE(editing.state().imageUrl, offer.backgroundImageUrl);
    }

    // What a save carries of the picture, after what the user did with it.
    void theSavedPicture_data()
    {
        // Name and bytes together describe three outcomes: a name without bytes keeps the stored
        // picture, neither leaves none, and bytes without a name send a new one.
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<std::optional<QString>>("sentName");
        QTest::addColumn<bool>("sentBytes");
        QTest::newRow("untouched keeps the stored picture")
            << QStringList{} << std::optional<QString>(u"bg.png"_s) << false;
        QTest::newRow("removed") << QStringList{u"remove"_s} << std::optional<QString>() << false;
        QTest::newRow("a new picture replaces it") << QStringList{u"pick"_s} << std::optional<QString>() << true;
        QTest::newRow("a new picture removed again leaves none")
            << QStringList{u"pick"_s, u"remove"_s} << std::optional<QString>() << false;
        QTest::newRow("a cancelled picker changes nothing")
            << QStringList{u"cancel"_s} << std::optional<QString>(u"bg.png"_s) << false;
    }

    void theSavedPicture()
    {
        QFETCH(QStringList, actions);
        QFETCH(std::optional<QString>, sentName);
        QFETCH(bool, sentBytes);
        auto repository = repositoryWith(0);
        AddOfferBloc bloc(themePrimary, themeSecondary, repository, storedOffer(4, QStringLiteral("bg.png")));
        QTemporaryFile file;
        const QString path = pictureFile(file, pngBytes);
        // The events follow each other without waiting in between, so picking and then removing
        // has to take effect in exactly that order.
        for (const QString &action : actions) {
            if (action == QLatin1String("pick"))
                bloc.add(UploadImage{path});
            else if (action == QLatin1String("cancel"))
                bloc.add(UploadImage{QString()});
            else
                bloc.add(RemoveImage{});
        }
        // The submitted offer carries neither name nor URL. If "bg.png" is sent nevertheless, it
        // was taken from the editor's state, which is what the untouched and cancelled rows
        // expect.
        Offer edited = storedOffer(4);
        edited.backgroundImage.reset();
        edited.backgroundImageUrl.reset();
        bloc.add(EditOffer{edited});
        QTRY_COMPARE(repository->saves.size(), 1);
        QCOMPARE(repository->saves.first().id, QStringLiteral("o4"));
        QCOMPARE(repository->saves.first().offer.backgroundImage, sentName);
        QCOMPARE(repository->saves.first().picture.has_value(), sentBytes);
        // In the other rows the optional is empty and must not be dereferenced.
        if (sentBytes)
            QCOMPARE(*repository->saves.first().picture, pngBytes);
        QTRY_COMPARE(bloc.state().status, AddOfferStatus::saved);
    }

    void anUnusablePictureIsReportedAndChangesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing picked")
            << QString()
            << QStringLiteral("Ausgewähltes Bild kann nicht verwendet werden (Es wurde keine Datei ausgewählt.)");
        // Qt's reason ("No such file or directory") goes to the log only.
        QTest::newRow("a file that is not there")
            << QStringLiteral("/nicht/vorhanden.png")
            << QStringLiteral("Ausgewähltes Bild kann nicht verwendet werden (Die Datei konnte nicht gelesen werden)");
    }

    void anUnusablePictureIsReportedAndChangesNothing()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        auto repository = repositoryWith(0);
        AddOfferBloc bloc(themePrimary, themeSecondary, repository, storedOffer(4, QStringLiteral("bg.png")));
        // A copy, not a reference, so that it keeps the values from before the event.
        const AddOfferState before = bloc.state();
        bloc.add(UploadImage{path});
        // Compared without waiting: the error has to be in the state by the time add returns.
        QCOMPARE(bloc.state().status, AddOfferStatus::error);
        // The flag marks a message that is complete as it stands. A failed save leaves it unset,
        // and the editor page then puts its own sentence around the text.
        QVERIFY(bloc.state().messageOverride);
        QCOMPARE(*bloc.state().message, message);
        QCOMPARE(bloc.state().image, before.image);
        QCOMPARE(bloc.state().imageName, before.imageName);
        QCOMPARE(bloc.state().imageUrl, before.imageUrl);
    }

    // The first save creates the offer and puts the returned id into the state. The local offer
    // never receives that id, so the second save can only find it there and becomes a change
    // instead of another creation.
    void aCreatedOfferIsChangedByTheNextSave()
    {
        auto repository = repositoryWith(0);
        AddOfferBloc bloc(themePrimary, themeSecondary, repository);
        Offer offer;
        offer.line1 = QStringLiteral("Neu");
        bloc.add(AddOffer{offer});
        QTRY_COMPARE(bloc.state().status, AddOfferStatus::saved);
        QCOMPARE(bloc.state().offer->offerId, QStringLiteral("offer-1"));
        offer.line1 = QStringLiteral("Geändert");
        bloc.add(AddOffer{offer});
        QTRY_COMPARE(repository->saves.size(), 2);
        QCOMPARE(repository->saves.at(1).id, QStringLiteral("offer-1"));
        QCOMPARE(repository->saves.at(1).offer.line1, QStringLiteral("Geändert"));
    }

    void aSecondSaveWhileOneRunsIsIgnored()
    {
        auto repository = repositoryWith(0);
        AddOfferBloc bloc(themePrimary, themeSecondary, repository);
        // The first save is held so that the second event surely arrives while it is running. One
        // waiting call and, after the release, one recorded save show that the second event was
        // dropped, not queued.
        repository->script.stall(QStringLiteral("createOffer"));
        bloc.add(AddOffer{Offer()});
        bloc.add(AddOffer{Offer()});
        QTRY_COMPARE(repository->script.waitingCount(), 1);
        repository->script.release();
        QTRY_COMPARE(bloc.state().status, AddOfferStatus::saved);
        QCOMPARE(repository->saves.size(), 1);
    }

    void aFailedSaveKeepsTheInput()
    {
        auto repository = repositoryWith(0);
        AddOfferBloc bloc(themePrimary, themeSecondary, repository);
        // The text goes into the state only; the offer submitted below is empty. The line must
        // survive the failure, and the state must hold no offer, since none was created.
        bloc.add(offer_editor::ChangeData{.line1 = QStringLiteral("Sommer")});
        repository->script.failWith(QStringLiteral("createOffer"), NetworkError("offline"));
        bloc.add(AddOffer{Offer()});
        QTRY_COMPARE(bloc.state().status, AddOfferStatus::error);
        QCOMPARE(bloc.state().message,
                 QStringLiteral(
                     "Der Server ist nicht erreichbar. Bitte prüfen Sie die Verbindung und versuchen Sie es erneut."));
        QVERIFY(!bloc.state().messageOverride);
        QCOMPARE(bloc.state().line1, QStringLiteral("Sommer"));
        QVERIFY(!bloc.state().offer);
    }

    void deletingReportsOnlyAConfirmedDeletion_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("confirmed") << false;
        QTest::newRow("failed") << true;
    }

    void deletingReportsOnlyAConfirmedDeletion()
    {
        QFETCH(bool, fails);
        auto repository = repositoryWith(2);
        AddOfferBloc bloc(themePrimary, themeSecondary, repository, storedOffer(2));
        // The spy has to be connected before the event, or it could miss the signal.
        QSignalSpy deleted(&bloc, &AddOfferBloc::deleted);
        if (fails)
            repository->script.failWith(QStringLiteral("deleteOffer"), NetworkError("offline"));
        bloc.add(DeleteOffer{storedOffer(2)});
        if (fails) {
            QTRY_COMPARE(bloc.state().status, AddOfferStatus::error);
            QVERIFY(bloc.state().messageOverride);
            QCOMPARE(bloc.state().message,
                     QStringLiteral("Beim Löschen des Angebots ist ein Fehler aufgetreten (Der Server ist nicht "
                                    "erreichbar. Bitte prüfen Sie die Verbindung und versuchen Sie es erneut.)"));
        }
        // On failure the error status was awaited first, so the count of 0 is taken after the
        // answer. On success the signal may still be on its way, which is why this waits.
        QTRY_COMPARE(deleted.count(), fails ? 0 : 1);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below;
// otherwise the meta-object code is missing at link time.
MORVANTIS_GUILESS_TEST(OfferBlocsTest)
#include "offer_blocs_test.moc"
