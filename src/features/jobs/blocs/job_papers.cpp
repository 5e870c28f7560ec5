/*
 * Fetches a job's papers as PDF files to open or print, and saves the pictures of a history entry
 * locally. Each paper handler only prepares a `Fetch`, leaving it empty when the job, estimate or
 * delivery note it needs is missing. `onPaper` then takes them all through the same steps:
 * loading, fetching, showing, and settling on loaded or error. Pictures go their own way through
 * `onDownloadImages`.
 */
#include "features/jobs/blocs/job_papers.h"

#include <QFileInfo>

#include "core/utils/file_helpers.h"
#include "core/utils/file_opener.h"
#include "core/utils/pdf_printer.h"
#include "core/utils/shown_error.h"
#include "job_repository/job_repository.h"
#include "kva_repository/kva_repository.h"

namespace jobs {

namespace {

// One after the other, as the pictures are shown.
QCoro::Task<QList<QByteArray>> downloadPictures(QList<JobHistoryImage> images)
{
    // An exception from one download ends the whole task, and the pictures fetched so far are
    // dropped with it.
    QList<QByteArray> pictures;
    for (qsizetype i = 0; i < images.size(); ++i) {
        QByteArray picture = co_await urlDownloadBinary(images[i].imageUrl);
        pictures.append(picture);
    }
    co_return pictures;
}

} // namespace

JobPapers::JobPapers(JobEditorPort &editor, std::shared_ptr<JobRepository> jobs, std::shared_ptr<KvaRepository> kvas,
                     std::shared_ptr<FileOpener> fileOpener, std::shared_ptr<PdfPrinter> pdfPrinter, QObject *parent)
    : JobEditorFlow(QStringLiteral("JobPapers"), editor, parent)
    , m_jobs(std::move(jobs))
    , m_kvas(std::move(kvas))
    , m_fileOpener(std::move(fileOpener))
    , m_pdfPrinter(std::move(pdfPrinter))
{
}

QCoro::Task<void> JobPapers::onPaper(Fetch fetch, QString logPhrase, bool print)
{
    change({.status = AddJobStatus::loading});
    // An empty fetch means there is no paper to produce; the editor settles again without an
    // error.
    if (!fetch) {
        change({.status = AddJobStatus::loaded});
        co_return;
    }
    // Local references keep both alive across the await. Either may be null, in which case the
    // file is fetched but not shown.
    const std::shared_ptr<FileOpener> opener = m_fileOpener;
    const std::shared_ptr<PdfPrinter> printer = m_pdfPrinter;
    try {
        // `fetch` lives in this coroutine's frame, and with it the captured repository and ids,
        // until the file has arrived.
        const QString path = co_await guard(fetch());
        if (print) {
            if (printer)
                printSavedPdf(*printer, path, QFileInfo(path).fileName());
        } else if (opener) {
            openFile(path, *opener);
        }
    } catch (const std::exception &error) {
        fail(logPhrase, error,
             documentFailureText(QStringLiteral("Fehler beim Erstellen der PDF"), error, shownErrorText(error)), true);
        // Returning here keeps the error status, which the change below would replace with loaded.
        co_return;
    }
    change({.status = AddJobStatus::loaded});
}

// The job number is copied at the time of the request, so the letter belongs to that job even if
// the editor's state changes before the file arrives. The member pointer selects which letter is
// fetched; `get()` is needed because `shared_ptr` has no `->*` operator.
JobPapers::Fetch JobPapers::jobLetter(JobLetterFetch fetch, bool letterhead) const
{
    if (!editor().job)
        return {};
    return [repository = m_jobs, number = editor().job->jobNumber, fetch, letterhead] {
        return (repository.get()->*fetch)(number, letterhead);
    };
}

void JobPapers::add(const GenerateJobPdf &event)
{
    run(onPaper(jobLetter(&JobRepository::getJobPdf, event.background),
                QStringLiteral("Fehler beim Erstellen der PDF im Auftrag"), false),
        QStringLiteral("GenerateJobPdf"));
}

void JobPapers::add(const GenerateHistoryPdf &event)
{
    run(onPaper(jobLetter(&JobRepository::getJobHistoryPdf, event.background),
                QStringLiteral("Fehler beim Erstellen der Historien PDF im Auftrag"), false),
        QStringLiteral("GenerateHistoryPdf"));
}

void JobPapers::add(const GenerateJobLabels &event)
{
    // Labels are the one paper sent to the printer, hence the `true` below; the others are opened.
    Fetch fetch;
    if (editor().job) {
        fetch = [repository = m_jobs, number = editor().job->jobNumber, combined = event.combined] {
            return combined ? repository->getCombinedLabelPdf(number) : repository->getJobLabelPdf(number);
        };
    }
    run(onPaper(fetch, QStringLiteral("Fehler beim Erstellen der Etiketten im Auftrag"), true),
        QStringLiteral("GenerateJobLabels"));
}

void JobPapers::add(const GenerateKvaPdf &event)
{
    Fetch fetch;
    // An absent and an empty id are treated alike: both leave the fetch empty.
    if (event.kva.kvaId && !event.kva.kvaId->isEmpty()) {
        fetch = [repository = m_kvas, id = *event.kva.kvaId, bg = event.background] {
            return repository->getKvaPdf(id, bg);
        };
    }
    run(onPaper(fetch, QStringLiteral("Fehler beim Erstellen der KVA PDF im Auftrag"), false),
        QStringLiteral("GenerateKvaPdf"));
}

void JobPapers::add(const GenerateDeliveryNotePdf &)
{
    Fetch fetch;
    // The reference into the editor's state is used only before the coroutine starts; the fetch
    // takes its own copy of the id.
    const std::optional<DeliveryNote> &note = editor().deliveryNote;
    if (note && !note->deliveryNoteId.isEmpty()) {
        fetch = [repository = m_jobs, id = note->deliveryNoteId] {
            return repository->getDeliveryNotePdf(id);
        };
    }
    run(onPaper(fetch, QStringLiteral("Fehler beim Erstellen der Lieferschein PDF im Auftrag"), false),
        QStringLiteral("GenerateDeliveryNotePdf"));
}

void JobPapers::add(const DownloadImages &event)
{
    run(onDownloadImages(event), QStringLiteral("DownloadImages"));
}

QCoro::Task<void> JobPapers::onDownloadImages(DownloadImages event)
{
    change({.status = AddJobStatus::loading});
    try {
        // Saving starts only after the last download, so a download that throws leaves no part of
        // the entry saved.
        const QList<QByteArray> pictures = co_await guard(downloadPictures(event.entry.images));
        // GCC 12 mishandles the temporaries of a conditional inside an awaited call: they stay outside.
        const std::optional<Job> job = editor().job;
        // Read after the download, so both values come from the job the editor holds by then.
        // Without a job they are empty and the pictures are saved all the same.
        const QString jobNumber = job ? job->jobNumber : QString();
        const QString serialNumber = job ? job->serialNumber : QString();
        co_await guard(saveLocalImage(jobNumber, serialNumber, pictures));
    } catch (const std::exception &error) {
        change({.status = AddJobStatus::error,
                .message = QStringLiteral("Beim herunterladen der Bilder ist ein Fehler aufgetreten (") +
                           shownErrorText(error) + u')',
                .messageOverride = true});
        co_return;
    }
    change({.status = AddJobStatus::downloadedImages});
}

} // namespace jobs
