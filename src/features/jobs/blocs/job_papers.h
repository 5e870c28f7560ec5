#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/jobs/blocs/job_editor_flow.h"

class FileOpener;
class JobRepository;
class KvaRepository;
class PdfPrinter;

namespace jobs {

// The job's papers and pictures: the job sheet, its history and labels, an estimate and the delivery
// note fetched as PDF files and opened (labels printed), and a history entry's pictures saved on this
// workstation. Each reports `loading`, then `loaded` (`downloadedImages` for pictures) or the error;
// without the saved record a paper needs, nothing is fetched.
class JobPapers : public JobEditorFlow {
    Q_OBJECT

public:
    JobPapers(JobEditorPort &editor, std::shared_ptr<JobRepository> jobs, std::shared_ptr<KvaRepository> kvas,
              std::shared_ptr<FileOpener> fileOpener, std::shared_ptr<PdfPrinter> pdfPrinter, QObject *parent);

    void add(const GenerateJobPdf &event);
    void add(const GenerateHistoryPdf &event);
    void add(const GenerateJobLabels &event);
    void add(const GenerateKvaPdf &event);
    void add(const GenerateDeliveryNotePdf &event);
    void add(const DownloadImages &event);

private:
    using Fetch = std::function<QCoro::Task<QString>()>;
    QCoro::Task<void> onPaper(Fetch fetch, QString logPhrase, bool print);
    // A paper of the saved job that comes with or without the letterhead; none while the job is unsaved.
    using JobLetterFetch = QCoro::Task<QString> (JobRepository::*)(QString jobNumber, bool letterhead);
    Fetch jobLetter(JobLetterFetch fetch, bool letterhead) const;
    QCoro::Task<void> onDownloadImages(DownloadImages event);

    std::shared_ptr<JobRepository> m_jobs;
    std::shared_ptr<KvaRepository> m_kvas;
    std::shared_ptr<FileOpener> m_fileOpener;
    std::shared_ptr<PdfPrinter> m_pdfPrinter;
};

} // namespace jobs
