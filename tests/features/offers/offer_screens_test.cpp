// The offers page and the offer editor over holders with an in-memory repository: tiles, paging,
// deleting, and the editor's preview, pickers, saving and deleting.

#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/offers/blocs/add_offer_bloc.h"
#include "features/offers/blocs/offer_bloc.h"
#include "features/offers/screens/add_offer_screen.h"
#include "features/offers/screens/offers_screen.h"
#include "offer_components/offer_card.h"
#include "support/fakes/scripted_offer_repository.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace offers;

using namespace Qt::StringLiterals;

namespace {

// Unlike a mix of states, each offer here is enabled, so the preview starts at full opacity and
// one click on the check box disables it.
Offer pageOffer(int number, std::optional<QString> picture = std::nullopt)
{
    OfferData data;
    data.offerId = u"o%1"_s.arg(number);
    data.line1 = u"Angebot %1"_s.arg(number);
    data.line2 = u"-20 %"_s;
    data.color1 = 0xff2e7d32;
    data.color2 = 0xfff9a825;
    data.textColor = 0xffffffff;
    data.enabled = true;
    data.backgroundImage = picture;
    if (picture)
        data.backgroundImageUrl = u"https://files.example/"_s + *picture;
    return Offer(data);
}

// Joins title and message of each bar anywhere below the window, since findChildren searches
// recursively. Comparing the whole list also shows that no further bar appeared.
QList<QString> flushBarMessages(QWidget *window)
{
    QList<QString> messages;
    for (FlushBar *bar : window->findChildren<FlushBar *>())
        messages << bar->title() + u": "_s + bar->message();
    return messages;
}

// Encodes a real image, because the preview has to be able to decode it. The picture test calls
// this twice, once for the file and once for the expected value, and relies on both results being
// equal.
QByteArray editorPicture()
{
    QImage image(32, 18, QImage::Format_RGB32);
    image.fill(QColor(0x26, 0x32, 0x38));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The offers page in a window of the given width, with `count` offers loaded.
struct OffersPageFixture {
    // The order of the members matters. The holder needs the repository when it is built, and
    // destruction runs backwards: the window goes first and takes the screen with it, while the
    // holder and the list of opened offers that the screen uses still exist.
    std::shared_ptr<ScriptedOfferRepository> repository = std::make_shared<ScriptedOfferRepository>();
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    OfferBloc bloc{repository};
    // What the page asked to open, in order of the clicks. An empty entry stands for a new offer.
    QList<std::optional<Offer>> opened;
    QWidget window;
    // Not owned here; the window is its parent and deletes it.
    OffersScreen *screen = nullptr;

    OffersPageFixture(int count, int width = 1100)
    {
        for (int number = 1; number <= count; ++number)
            repository->offers << pageOffer(number);
        // The callback takes the place of opening the editor: it records the offer and finishes at
        // once. It captures this, so the fixture has to stay where it was built.
        screen = new OffersScreen(
            bloc,
            [this](QWidget *, std::optional<Offer> offer) -> QCoro::Task<void> {
                opened << offer;
                co_return;
            },
            dialogs, {}, &window);
        window.resize(width, 800);
        // The window has no layout that would pass its size on, so the screen is sized by hand.
        // The column tests depend on this width.
        screen->resize(window.size());
        window.show();
        // Sent last, when the repository is filled and the screen exists. The offers arrive later,
        // so the tests have to wait for them.
        bloc.add(LoadOffers{});
    }
};

// The editor in a window wider than 1200 or not.
struct OfferEditorFixture {
    std::shared_ptr<ScriptedOfferRepository> repository = std::make_shared<ScriptedOfferRepository>();
    std::shared_ptr<ScriptedDialogService> dialogs = std::make_shared<ScriptedDialogService>();
    // Built in the constructor's initialiser list from the repository, which therefore has to be
    // declared before it. The window comes after it, so the screen is gone before the holder it
    // works on.
    AddOfferBloc bloc;
    QWidget window;
    AddOfferScreen *screen = nullptr;

    explicit OfferEditorFixture(std::optional<Offer> offer, int width = 1000)
        : bloc(0xff1565c0, 0xffff8f00, repository, std::move(offer))
    {
        screen = new AddOfferScreen(bloc, dialogs, {}, &window);
        window.resize(width, 900);
        screen->resize(window.size());
        window.show();
    }
    // Looks a widget up by object name and type. It returns null if either doesn't match, and the
    // callers use the result unchecked, so a renamed widget ends the test in a crash.
    template <typename T> T *child(const QString &name) const { return screen->findChild<T *>(name); }
    // Goes through the button instead of the holder, so the page's own handling of a save is
    // covered as well.
    void save() const { QTest::mouseClick(child<ContainerIconButton>(u"saveButton"_s), Qt::LeftButton); }
};

} // namespace

// The clicks go to real widgets, and the scripted dialogs give the answers. An answer has to be
// queued before the click that asks for it; a colour or file picker without one behaves as
// cancelled. Texts are compared as the user reads them, in German.
class OfferScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutOffersThePageReadsOneOfZero()
    {
        OffersPageFixture fixture(0);
        QTRY_COMPARE(fixture.bloc.state().status, OfferStatus::loaded);
        QCOMPARE(fixture.screen->pageText(), u"1 / 0"_s);
        QCOMPARE(fixture.screen->tiles().size(), 0);
    }

    void pagingForwardOnTheOnlyPageStaysThere()
    {
        OffersPageFixture fixture(25);
        QTRY_COMPARE(fixture.screen->tiles().size(), 25);
        // The button still sends a request on the only page. The second list call proves that the
        // click had an effect, although page text and tiles stay the same.
        QTest::mouseClick(fixture.screen->findChild<QToolButton *>(u"nextPageButton"_s), Qt::LeftButton);
        QTRY_COMPARE(fixture.repository->listedOffsets.size(), 2);
        QTRY_COMPARE(fixture.bloc.state().status, OfferStatus::loaded);
        QCOMPARE(fixture.screen->pageText(), u"1 / 1"_s);
        QCOMPARE(fixture.screen->tiles().size(), 25);
    }

    // Both borders are checked on each side: 999 and 1000 for the second column, 1499 and 1500 for
    // the third.
    void theWindowWidthGivesTheColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrow") << 999 << 1;
        QTest::newRow("1000") << 1000 << 2;
        QTest::newRow("1499") << 1499 << 2;
        QTest::newRow("1500") << 1500 << 3;
    }

    void theWindowWidthGivesTheColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Four offers are more than the widest row holds, so even with three columns one tile has
        // to wrap.
        OffersPageFixture fixture(4, width);
        QTRY_COMPARE(fixture.screen->tiles().size(), 4);
        QTRY_VERIFY(fixture.screen->tiles().last()->isVisible());
        // Waits for the layout to distribute the tiles. The comparison is strict because margins
        // and gaps take their share: at 1500 with three columns a tile stays below 500.
        QTRY_VERIFY(fixture.screen->tiles().first()->width() < width / columns);
        // Tiles at the same height as the first one form the first row, and their number is the
        // number of columns.
        int firstRow = 0;
        for (QWidget *tile : fixture.screen->tiles())
            firstRow += tile->y() == fixture.screen->tiles().first()->y() ? 1 : 0;
        QCOMPARE(firstRow, columns);
        // Every tile in 16:9, once the layout has settled: the height follows the width in a later pass.
        const QWidget *tile = fixture.screen->tiles().first();
        // A tile 480 wide should be 270 high. One pixel of difference is allowed for rounding.
        QTRY_VERIFY(std::abs(tile->height() - tile->width() * 9 / 16) <= 1);
    }

    void tilesAndTheCreateButtonOpenTheEditor()
    {
        OffersPageFixture fixture(3);
        QTRY_COMPARE(fixture.screen->tiles().size(), 3);
        QTest::mouseClick(fixture.screen->tiles().at(1), Qt::LeftButton);
        QTest::mouseClick(fixture.screen->findChild<ContainerIconButton *>(u"createOfferButton"_s), Qt::LeftButton);
        QTRY_COMPARE(fixture.opened.size(), 2);
        // The second tile belongs to offer 2, and the create button passes no offer at all.
        QCOMPARE(fixture.opened.at(0)->offerId, u"o2"_s);
        QVERIFY(!fixture.opened.at(1));
    }

    void theCornerButtonDeletesAfterConfirmation_data()
    {
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }

    void theCornerButtonDeletesAfterConfirmation()
    {
        QFETCH(bool, confirmed);
        OffersPageFixture fixture(3);
        QTRY_COMPARE(fixture.screen->tiles().size(), 3);
        // Queued before the click, because the request is already expected right after it, without
        // waiting.
        fixture.dialogs->deleteAnswers << confirmed;
        QTest::mouseClick(fixture.screen->tiles().at(0)->findChild<QToolButton *>(u"deleteOfferButton"_s),
                          Qt::LeftButton);
        QCOMPARE(fixture.dialogs->deleteRequests.size(), 1);
        QCOMPARE(fixture.dialogs->deleteRequests.first().noun, u"Angebot"_s);
        QCOMPARE(fixture.dialogs->deleteRequests.first().article, u"das"_s);
        QTRY_COMPARE(fixture.repository->deleted.size(), confirmed ? 1 : 0);
        QTRY_COMPARE(fixture.screen->tiles().size(), confirmed ? 2 : 3);
        // The delete button lies inside the tile, whose own click opens the editor. Pressing the
        // button must not trigger that too.
        QVERIFY(fixture.opened.isEmpty());
    }

    void aFailureOfTheListShowsItsBar()
    {
        OffersPageFixture fixture(2);
        QTRY_COMPARE(fixture.bloc.state().status, OfferStatus::loaded);
        fixture.repository->script.failWith(u"deleteOffer"_s, NetworkError("offline"));
        // Sent to the holder directly, so no confirmation is involved and only the way from the
        // error state to the bar is tested.
        fixture.bloc.add(DeleteOfferOverview{pageOffer(1)});
        QTRY_COMPARE(
            flushBarMessages(&fixture.window),
            QList<QString>{
                u"Fehler: Der Server ist nicht erreichbar. Bitte prüfen Sie die Verbindung und versuchen Sie es erneut."_s});
    }

    void editingAndSavingWithoutChangesSendsTheOfferUnchanged()
    {
        const Offer offer = pageOffer(7, u"bg.png"_s);
        OfferEditorFixture fixture(offer);
        QCOMPARE(fixture.child<CustomTextField>(u"line1Field"_s)->text(), offer.line1);
        QCOMPARE(fixture.bloc.state().status, AddOfferStatus::loaded);
        QCOMPARE(fixture.child<CustomAppBar>(u"offerAppBar"_s)->title(), u"Angebot bearbeiten"_s);
        fixture.save();
        QTRY_COMPARE(fixture.repository->saves.size(), 1);
        Offer sent = offer;
        // A save sends the picture's name but not its URL; all other values must come back exactly
        // as they were loaded.
        sent.backgroundImageUrl.reset();
        QCOMPARE(fixture.repository->saves.first().offer, sent);
        QCOMPARE(fixture.repository->saves.first().id, u"o7"_s);
        QTRY_COMPARE(flushBarMessages(&fixture.window),
                     QList<QString>{u"Gespeichert: das Angebot wurde erfolgreich gespeichert"_s});
    }

    void aNewOfferTurnsIntoTheEditedOneAfterItsSave()
    {
        OfferEditorFixture fixture(std::nullopt);
        auto *deleteButton = fixture.child<QToolButton>(u"deleteButton"_s);
        QCOMPARE(fixture.child<CustomAppBar>(u"offerAppBar"_s)->title(), u"Angebot anlegen"_s);
        QVERIFY(!deleteButton->isVisible());
        // The keys go to the inner QLineEdit, because that is the widget taking the input inside
        // the custom field.
        QTest::keyClicks(fixture.child<CustomTextField>(u"line2Field"_s)->findChild<QLineEdit *>(), u"Akku"_s);
        QCOMPARE(fixture.bloc.state().line2, u"Akku"_s);
        fixture.save();
        QTRY_COMPARE(fixture.bloc.state().status, AddOfferStatus::saved);
        QCOMPARE(fixture.repository->saves.first().offer.line2, u"Akku"_s);
        // The same page switches from creating to editing once the save succeeded: the title
        // changes, the delete button appears, and the next save goes to the id returned by the
        // first.
        QCOMPARE(fixture.child<CustomAppBar>(u"offerAppBar"_s)->title(), u"Angebot bearbeiten"_s);
        QVERIFY(deleteButton->isVisible());
        fixture.save();
        QTRY_COMPARE(fixture.repository->saves.size(), 2);
        QCOMPARE(fixture.repository->saves.at(1).id, u"offer-1"_s);
    }

    void colourButtonsAskWithTheirTitles_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("title");
        QTest::newRow("left") << u"firstColorButton"_s << u"Linke Farbe:"_s;
        QTest::newRow("right") << u"secondColorButton"_s << u"Rechte Farbe:"_s;
        QTest::newRow("text") << u"textColorButton"_s << u"Textfarbe:"_s;
    }

    void colourButtonsAskWithTheirTitles()
    {
        QFETCH(QString, button);
        QFETCH(QString, title);
        OfferEditorFixture fixture(pageOffer(1));
        // A copy of the state, so it can still be compared after the click.
        const AddOfferState before = fixture.bloc.state();
        // A cancelled picker keeps the colour; a chosen one replaces exactly its own.
        QTest::mouseClick(fixture.child<QToolButton>(button), Qt::LeftButton);
        QCOMPARE(fixture.bloc.state(), before);
        fixture.dialogs->colorAnswers << QColor(0xff123456);
        QTest::mouseClick(fixture.child<QToolButton>(button), Qt::LeftButton);
        // Both clicks asked with the same title, the cancelled one as well as the one that was
        // answered.
        QCOMPARE(fixture.dialogs->colorRequests, (QList<QString>{title, title}));
        const AddOfferState &after = fixture.bloc.state();
        const QList<quint32> colours{after.firstColor, after.secondColor, after.textColor};
        // The chosen colour occurs in none of the offer's own values, so one hit means one
        // replaced colour. Its position then tells which: 0 for left, 1 for right, 2 for text.
        QCOMPARE(colours.count(0xff123456u), 1);
        QCOMPARE(int(colours.indexOf(0xff123456u)), int(button == u"firstColorButton"_s    ? 0
                                                        : button == u"secondColorButton"_s ? 1
                                                                                           : 2));
    }

    void theSwitchesReachTheStateAndThePreview()
    {
        OfferEditorFixture fixture(pageOffer(1));
        QCOMPARE(fixture.screen->preview()->tileOpacity(), 1.0);
        fixture.child<QCheckBox>(u"enabledCheckBox"_s)->click();
        QVERIFY(!fixture.bloc.state().enabled);
        // A disabled offer is previewed at half opacity, and the change is there as soon as the
        // click returns.
        QCOMPARE(fixture.screen->preview()->tileOpacity(), 0.5);
        fixture.child<QCheckBox>(u"disableJobCountCheckBox"_s)->click();
        QVERIFY(fixture.bloc.state().disableJobCount);
    }

    void pictureButtons()
    {
        OfferEditorFixture fixture(pageOffer(1));
        auto *remove = fixture.child<QToolButton>(u"removePictureButton"_s);
        auto *upload = fixture.child<QToolButton>(u"uploadPictureButton"_s);
        // Without a picture deleting does nothing.
        const AddOfferState before = fixture.bloc.state();
        QTest::mouseClick(remove, Qt::LeftButton);
        QCOMPARE(fixture.bloc.state(), before);
        // A cancelled picker is no choice: no error, nothing changed.
        QTest::mouseClick(upload, Qt::LeftButton);
        // Nothing is expected to change, so there is no value to wait for. Pending work gets its
        // chance to run before the state is compared.
        runUntilIdle();
        QCOMPARE(fixture.bloc.state(), before);
        QVERIFY(flushBarMessages(&fixture.window).isEmpty());

        // Lives until the end of the test, because the file is removed with it and the editor
        // reads it only after the click.
        QTemporaryFile file;
        QVERIFY(file.open());
        file.write(editorPicture());
        file.flush();
        fixture.dialogs->openFileAnswers << file.fileName();
        QTest::mouseClick(upload, Qt::LeftButton);
        // The state holds the file's bytes unchanged, not a picture encoded anew by the editor.
        QTRY_COMPARE(fixture.bloc.state().image, std::optional<QByteArray>(editorPicture()));
        QVERIFY(fixture.screen->preview()->usesPicture());
        QTest::mouseClick(remove, Qt::LeftButton);
        QVERIFY(!fixture.bloc.state().image);
        QVERIFY(!fixture.screen->preview()->usesPicture());
    }

    void theEditorClosesOnlyOnceTheBackendDeleted_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("deleted") << false;
        QTest::newRow("refused") << true;
    }

    void theEditorClosesOnlyOnceTheBackendDeleted()
    {
        QFETCH(bool, fails);
        OfferEditorFixture fixture(pageOffer(3));
        QSignalSpy left(fixture.screen, &AddOfferScreen::leaveRequested);
        fixture.dialogs->deleteAnswers << true;
        // Stalling and failing combine: the call first waits and takes its scripted result only
        // after the release. This allows a look at the moment when the backend has been asked but
        // hasn't answered.
        fixture.repository->script.stall(u"deleteOffer"_s);
        if (fails)
            fixture.repository->script.failWith(u"deleteOffer"_s, NetworkError("offline"));
        QTest::mouseClick(fixture.child<QToolButton>(u"deleteButton"_s), Qt::LeftButton);
        QTRY_COMPARE(fixture.repository->script.waitingCount(), 1);
        // The user has confirmed and the request is under way, yet the page must not ask to leave
        // before the answer.
        QCOMPARE(left.count(), 0);
        fixture.repository->script.release();
        if (fails) {
            QTRY_COMPARE(
                flushBarMessages(&fixture.window),
                QList<QString>{
                    u"Fehler: Beim Löschen des Angebots ist ein Fehler aufgetreten (Der Server ist nicht erreichbar. Bitte prüfen Sie die Verbindung und versuchen Sie es erneut.)"_s});
            // After a refusal the editor stays open, so the offer and the error remain visible.
            QCOMPARE(left.count(), 0);
        } else {
            QTRY_COMPARE(left.count(), 1);
        }
    }

    // The state holds only the general network text here. The page adds the sentence about saving
    // around it, unlike a failed deletion, whose message arrives complete.
    void aFailedSaveNamesTheOffer()
    {
        OfferEditorFixture fixture(std::nullopt);
        fixture.repository->script.failWith(u"createOffer"_s, NetworkError("offline"));
        fixture.save();
        QTRY_COMPARE(
            flushBarMessages(&fixture.window),
            QList<QString>{
                u"Fehler: beim Speichern des Angebots ist ein Fehler aufgetreten (Der Server ist nicht erreichbar. Bitte prüfen Sie die Verbindung und versuchen Sie es erneut.)"_s});
    }

    void aWideWindowPlacesPreviewAndFormSideBySide_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("wide") << 1400 << true;
        QTest::newRow("narrow") << 1000 << false;
    }

    void aWideWindowPlacesPreviewAndFormSideBySide()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        OfferEditorFixture fixture(pageOffer(1), width);
        // Before the first layout pass the positions say nothing, so this waits until the preview
        // has a width.
        QTRY_VERIFY(fixture.screen->preview()->width() > 0);
        const QWidget *frame = fixture.screen->findChild<QWidget *>(u"offerPreviewFrame"_s);
        const QWidget *form = fixture.screen->findChild<QWidget *>(u"offerForm"_s);
        // Side by side means that the form starts further right than the preview. When stacked, it
        // starts no further right, and the comparison gives false.
        QTRY_COMPARE(form->x() > frame->x(), sideBySide);
        QCOMPARE(fixture.screen->isWide(), sideBySide);
    }
};

// The tests create widgets, and Qt needs a QApplication before the first QWidget is constructed.
MORVANTIS_TEST(OfferScreensTest)
#include "offer_screens_test.moc"
