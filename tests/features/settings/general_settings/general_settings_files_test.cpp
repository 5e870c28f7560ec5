/*
 * Exercises the two blocs that handle files, one for letterhead and logo and one for the further
 * PDFs, from a picked local file to the saved shop record. Picked files are real files in a
 * temporary folder, while stored ones are base64 records that the test backend serves under
 * /shop-file-uploads. Picking, loading and saving are asynchronous, so a test waits for the state
 * of one step before it adds the next event. The last body for shop 7 then shows which file names
 * were kept, replaced or removed. One test goes through the page itself, with scripted answers in
 * place of the file dialog.
 */
#include <QAbstractButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "features/settings/general_settings/blocs/additional_pdfs_bloc.h"
#include "features/settings/general_settings/blocs/letter_logo_bloc.h"
#include "features/settings/general_settings/screens/general_settings_additional_pdfs_screen.h"
#include "general_settings_fixture.h"
#include "platform/logo_compression.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace settings;

namespace {

// Dumped text tells a removed file from a named one: null against a name within quotes.
QString filesTestDump(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Uses the program's real compression, so the refusal of an unreadable logo is tested for real.
// The lambda captures nothing and takes the bytes by value: the coroutine owns its argument and
// does not depend on the lambda object staying alive.
LetterLogoBloc::LogoCompressor filesTestCompressor()
{
    return [](QByteArray bytes) -> QCoro::Task<QByteArray> {
        co_return compressImageIfNeeded(bytes);
    };
}

} // namespace

// The pages that upload files: letterhead and logo, and the further PDFs, against the test backend.
class GeneralSettingsFilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GeneralSettingsFixture> m_fixture;
    // Lives as long as the test object and is not renewed by init(), so files of earlier tests are
    // still there. Its destructor removes the folder.
    QTemporaryDir m_folder;
    // Null outside a running test, because init() and cleanup() create and drop the fixture.
    GeneralSettingsFixture &f() { return *m_fixture; }

    // The file is closed and flushed when `file` goes out of scope, so the returned path can be
    // read at once. WriteOnly truncates, which lets several tests reuse a name such as neu.png and
    // still get their own bytes.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    }

    // A shop whose logo and letterhead are stored on the backend.
    Shop shopWithFiles()
    {
        // Stands in for the file storage. An upload is stored under the name in its address, in
        // the same collection as the old files, so a later download finds it there. The route
        // takes uploads without a sign-in.
        f().backend().route("PUT", QStringLiteral("/shop-file-uploads/:name"),
                            [this](const BackendRequest &request) {
                                // Base64, because JSON text cannot hold arbitrary bytes; the 0x89
                                // at the start of the logo is no valid UTF-8 on its own.
                                f().backend().seed(QStringLiteral("shop-file-uploads"),
                                                   {{"id", request.params.value(QStringLiteral("name")).toStdString()},
                                                    {"content_type", request.header("content-type").toStdString()},
                                                    {"size", request.body.size()},
                                                    {"data_base64", request.body.toBase64().toStdString()}});
                                return BackendResponse::empty(200);
                            },
                            {.requiresAuth = false});
        // The backend's address is only known at run time, so the file addresses are put together
        // here.
        const QString base = f().backend().baseUrl() + QStringLiteral("/shop-file-uploads/");
        f().backend().seed(QStringLiteral("shop-file-uploads"),
                           {{"id", "alt.png"},
                            {"content_type", "image/png"},
                            {"data_base64", QByteArray("\x89PNG-alt").toBase64().toStdString()}});
        f().backend().seed(QStringLiteral("shop-file-uploads"),
                           {{"id", "alt.pdf"},
                            {"content_type", "application/pdf"},
                            {"data_base64", QByteArray("%PDF-alt").toBase64().toStdString()}});
        // The logo's address carries a signature with the marker "geheim", which the log test
        // searches for; the letterhead's address has no query.
        f().backend().updateRecord(
            QStringLiteral("shops"), QStringLiteral("7"),
            {{"shop_files",
              {{"shop_number", 7},
               {"logo", "alt.png"},
               {"logo_url", QString(base + QStringLiteral("alt.png?X-Signature=geheim")).toStdString()},
               {"pdf", "alt.pdf"},
               {"pdf_url", QString(base + QStringLiteral("alt.pdf")).toStdString()}}}});
        // Read only after the update, since the blocs work on the shop they are given and would
        // otherwise not know the files.
        return f().currentShop();
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<GeneralSettingsFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void theStoredFilesAreDownloadedOnOpening()
    {
        LetterLogoBloc bloc(f().repository, shopWithFiles(), filesTestCompressor());
        // The shop carries just names and addresses; this event fetches the bytes.
        bloc.add(LetterLogoEvent::Load{});
        QTRY_COMPARE(bloc.state().status, LetterLogoStatus::loaded);
        QCOMPARE(bloc.state().currentLogoBytes, std::optional<QByteArray>("\x89PNG-alt"));
        QCOMPARE(bloc.state().currentPdfBytes, std::optional<QByteArray>("%PDF-alt"));
    }

    // A failed download names its status; the logged address carries no signature.
    void aFailedDownloadIsReportedWithoutTheSignedQuery()
    {
        const Shop shop = shopWithFiles();
        // Scripted for the path without its query. Only the logo is refused; the letterhead could
        // still be delivered.
        f().backend().respond("GET", QStringLiteral("/shop-file-uploads/alt.png"),
                              BackendResponse::error(403, QStringLiteral("nein")));
        LetterLogoBloc bloc(f().repository, shop, filesTestCompressor());
        bloc.add(LetterLogoEvent::Load{});
        QTRY_VERIFY(bloc.state().message.has_value());
        // The load ends in `loaded` even though it failed; the message is what tells the
        // difference.
        QTRY_COMPARE(bloc.state().status, LetterLogoStatus::loaded);
        QCOMPARE(*bloc.state().message,
                 QStringLiteral(
                     "Briefpapier / Logo konnte nicht geladen werden (Shop-Datei konnte nicht geladen werden (403))"));
        // One failed download leaves the letterhead empty too.
        QVERIFY(!bloc.state().currentPdfBytes);
        const QString log = f().env().logText();
        // The log keeps path and status, enough to find the file, while the query with the
        // signature is cut off.
        QVERIFY(log.contains(QStringLiteral("/shop-file-uploads/alt.png failed (403)")));
        QVERIFY(!log.contains(QStringLiteral("geheim")));
    }

    // Deleting after a pick only drops the pick; a second delete removes the stored logo: "logo": null.
    void deletingAPickThenTheStoredLogo()
    {
        LetterLogoBloc bloc(f().repository, shopWithFiles(), filesTestCompressor());
        bloc.add(LetterLogoEvent::Load{});
        QTRY_COMPARE(bloc.state().status, LetterLogoStatus::loaded);
        bloc.add(LetterLogoEvent::ChangedLogo{writeFile(QStringLiteral("neu.png"), QByteArray("\x89PNG-neu"))});
        // The picked file is read asynchronously. Without this wait the delete could come before
        // the pick and hit the stored logo.
        QTRY_VERIFY(bloc.state().logoFile.has_value());
        bloc.add(LetterLogoEvent::DeleteLogo{});
        QVERIFY(!bloc.state().logoFile && !bloc.state().logoBytes);
        // The stored logo is still there and shows again, now that the pick is gone.
        QVERIFY(bloc.state().currentLogoBytes);
        bloc.add(LetterLogoEvent::DeleteLogo{});
        QVERIFY(!bloc.state().currentLogoBytes);
        // Deleting the stored logo only sets this mark; the record changes with the save.
        QCOMPARE(bloc.state().removeOldLogo, std::optional<bool>(true));

        bloc.add(LetterLogoEvent::SaveChanges{});
        QTRY_COMPARE(bloc.state().status, LetterLogoStatus::saved);
        const Json files = f().lastSave()["shop_files"];
        QCOMPARE(filesTestDump(files["logo"]), QStringLiteral("null"));
        // The letterhead was not touched, so its name is sent again unchanged.
        QCOMPARE(filesTestDump(files["pdf"]), QStringLiteral("\"alt.pdf\""));
        // A removal needs no upload address.
        QCOMPARE(f().backend().requestCount("GET", QStringLiteral("/shops/logo-upload-url")), 0);
    }

    // The record gets the name under which the file was uploaded, not the local neu.png.
    void aNewLogoIsUploadedAndNamed()
    {
        LetterLogoBloc bloc(f().repository, shopWithFiles(), filesTestCompressor());
        bloc.add(LetterLogoEvent::ChangedLogo{writeFile(QStringLiteral("neu.png"), QByteArray("\x89PNG-neu"))});
        QTRY_VERIFY(bloc.state().logoFile.has_value());
        bloc.add(LetterLogoEvent::SaveChanges{});
        QTRY_COMPARE(bloc.state().status, LetterLogoStatus::saved);
        const Json files = f().lastSave()["shop_files"];
        QVERIFY(filesTestDump(files["logo"]).startsWith(QStringLiteral("\"logo-upload-url-")));
        // The old address belonged to the old file and must not be sent along with the new name.
        QCOMPARE(filesTestDump(files["logo_url"]), QStringLiteral("null"));
        // After the save the picked bytes count as the stored logo and the pick is empty. The few
        // bytes come through the compressor unchanged.
        QCOMPARE(bloc.state().currentLogoBytes, std::optional<QByteArray>("\x89PNG-neu"));
        QVERIFY(!bloc.state().logoFile);
    }

    // A save with nothing to change still ends in `saved`, but without a PUT. Load was never added
    // here, so the letterhead's bytes show that the save itself fetches the stored files at its
    // end.
    void savingWithoutChangesSendsNoRecord()
    {
        LetterLogoBloc bloc(f().repository, shopWithFiles(), filesTestCompressor());
        bloc.add(LetterLogoEvent::SaveChanges{});
        QTRY_COMPARE(bloc.state().status, LetterLogoStatus::saved);
        QCOMPARE(f().saves(), 0);
        QCOMPARE(bloc.state().currentPdfBytes, std::optional<QByteArray>("%PDF-alt"));
    }

    // A failed record update ends in error, never "Gespeichert"; the pick stays for another try.
    void aFailedRecordUpdateIsAnError()
    {
        LetterLogoBloc bloc(f().repository, shopWithFiles(), filesTestCompressor());
        bloc.add(LetterLogoEvent::ChangedPdf{writeFile(QStringLiteral("brief.pdf"), QByteArray("%PDF-neu"))});
        QTRY_VERIFY(bloc.state().pdfFile.has_value());
        // Only the shop record's PUT fails; uploads go to another path and are not affected.
        f().backend().respond("PUT", QStringLiteral("/shops/7"), BackendResponse::error(500, QStringLiteral("kaputt")),
                              1);
        bloc.add(LetterLogoEvent::SaveChanges{});
        QTRY_COMPARE(bloc.state().status, LetterLogoStatus::error);
        QVERIFY(bloc.state().message && bloc.state().message->endsWith(QStringLiteral("kaputt")));
        QVERIFY(bloc.state().pdfFile.has_value());
    }

    // The content is one byte over the limit, so it has to be compressed, and a run of "x" cannot
    // be read as a picture. The pick fails with a fixed message and is not kept.
    void aLogoThatIsNoPictureIsRefused()
    {
        LetterLogoBloc bloc(f().repository, shopWithFiles(), filesTestCompressor());
        bloc.add(
            LetterLogoEvent::ChangedLogo{writeFile(QStringLiteral("gross.png"), QByteArray(logoByteLimit + 1, 'x'))});
        QTRY_COMPARE(bloc.state().status, LetterLogoStatus::error);
        QCOMPARE(bloc.state().message,
                 std::optional<QString>(QStringLiteral("Das Logo konnte nicht verarbeitet werden.")));
        QVERIFY(bloc.state().messageOverride);
        QVERIFY(!bloc.state().logoFile);
    }

    // A picked file is named after itself; a cleared name keeps the old one; a new file keeps the id.
    void furtherPdfsKeepIdsAndNames()
    {
        const Shop shop = f().currentShop();
        AdditionalPdfsBloc bloc(f().repository, shop);
        // The one seeded PDF, p1 with the name AGB.
        QCOMPARE(bloc.state().itemsData.size(), 1);
        bloc.add(AdditionalPdfsEvent::AddElement{writeFile(QStringLiteral("AGB.pdf"), QByteArray("%PDF-agb"))});
        // The row appears only once the file has been read, so later indexes depend on this wait.
        QTRY_COMPARE(bloc.state().itemsData.size(), 2);
        QCOMPARE(bloc.state().itemsData[1].name->text(), QStringLiteral("AGB.pdf"));
        bloc.add(AdditionalPdfsEvent::ReplaceFile{0, writeFile(QStringLiteral("neu.pdf"), QByteArray("%PDF-neu"))});
        QTRY_VERIFY(bloc.state().itemsData[0].file.has_value());
        // Three blanks count as a cleared name, so the first row is saved as "AGB" again.
        bloc.add(AdditionalPdfsEvent::ChangeDisplayName{0, QStringLiteral("   ")});
        // Typed straight into the row's own name field, without an event. The save reads it from
        // there and trims the blanks: "  Garantie  " is sent as "Garantie".
        bloc.state().itemsData[1].name->setText(QStringLiteral("  Garantie  "));

        bloc.add(AdditionalPdfsEvent::SaveChanges{});
        QTRY_COMPARE(bloc.state().status, AdditionalPdfsStatus::saved);
        const Json pdfs = f().lastSave()["shop_additional_pdfs"];
        QCOMPARE(pdfs.size(), size_t(2));
        QCOMPARE(filesTestDump(pdfs[0]["shop_additional_pdf_id"]), QStringLiteral("\"p1\""));
        QCOMPARE(filesTestDump(pdfs[0]["display_name"]), QStringLiteral("\"AGB\""));
        // The id p1 stays while the file name changes: the row is the same, its file is new.
        QVERIFY(filesTestDump(pdfs[0]["file_name"]) != QStringLiteral("\"agb-alt.pdf\""));
        QVERIFY(!pdfs[1].contains("shop_additional_pdf_id"));
        QCOMPARE(filesTestDump(pdfs[1]["display_name"]), QStringLiteral("\"Garantie\""));
        // Rebuilt from the answer: the new row has its id now.
        QVERIFY(!bloc.state().itemsData[1].pdf.shopAdditionalPdfId().isEmpty());
        QVERIFY(!bloc.state().itemsData[0].file);
    }

    // The page's picker: the add button's file becomes a new row, a row's box replaces that row's file,
    // and a cancelled pick changes nothing.
    void furtherPdfsArePickedIntoNewOrExistingRows()
    {
        AdditionalPdfsBloc bloc(f().repository, f().currentShop());
        auto dialogs = std::make_shared<ScriptedDialogService>();
        // The page works on the bloc it is given, so the bloc is declared first and outlives it.
        GeneralSettingsAdditionalPdfsScreen page(bloc, dialogs);
        page.show();
        QCOMPARE(bloc.state().itemsData.size(), 1);

        const QString added = writeFile(QStringLiteral("AGB.pdf"), QByteArray("%PDF-agb"));
        // The answer has to be queued before the click, because the click opens the dialog that
        // takes it.
        dialogs->openFileAnswers.enqueue(added);
        page.findChild<QAbstractButton *>(QStringLiteral("addPdfButton"))->click();
        QTRY_COMPARE(bloc.state().itemsData.size(), 2);
        QCOMPARE(bloc.state().itemsData[1].file, std::optional<QString>(added));

        const QString replacing = writeFile(QStringLiteral("neu.pdf"), QByteArray("%PDF-neu"));
        dialogs->openFileAnswers.enqueue(replacing);
        // The button's object name holds the row index, here 0.
        page.findChild<QAbstractButton *>(QStringLiteral("pdf0BoxButton"))->click();
        QTRY_COMPARE(bloc.state().itemsData[0].file, std::optional<QString>(replacing));
        // Still two rows: the pick went into the existing one.
        QCOMPARE(bloc.state().itemsData.size(), 2);

        // Both queued answers are used up, so this dialog returns without a file. Nothing changes
        // that could be awaited, hence the idle run before the check.
        page.findChild<QAbstractButton *>(QStringLiteral("addPdfButton"))->click();
        runUntilIdle();
        QCOMPARE(bloc.state().itemsData.size(), 2);
    }

    // Removing the only row sends an empty list, not null and not a missing key, and asks for no
    // upload address.
    void removingARowSendsTheListWithoutIt()
    {
        AdditionalPdfsBloc bloc(f().repository, f().currentShop());
        bloc.add(AdditionalPdfsEvent::RemoveElement{0});
        bloc.add(AdditionalPdfsEvent::SaveChanges{});
        QTRY_COMPARE(bloc.state().status, AdditionalPdfsStatus::saved);
        QCOMPARE(filesTestDump(f().lastSave()["shop_additional_pdfs"]), QStringLiteral("[]"));
        QCOMPARE(f().backend().requestCount("GET", QStringLiteral("/shops/additional-pdf-upload-url")), 0);
    }
};

MORVANTIS_TEST(GeneralSettingsFilesTest)
#include "general_settings_files_test.moc"
