#pragma once

#include <memory>

#include <QWidget>

#include "history_components/history_editors.h"
#include "job_repository/models/job.h"
#include "media_components/pdf_page.h"

class CustomTextField;
class QCheckBox;

struct HistoryRowOptions {
    // The shop's narrow layout: a card with the parts stacked instead of a row of panels.
    bool mobileMode = false;
    ImageCollector collectImages{};
    // Loads pictures and PDFs from the backend for the viewer.
    BinaryDownloader download{};
};

// One entry of a repair job's history inside the job editor: the message, "Öffentlich", the pictures
// (add, show, download), the customer notification and removal. It keeps nothing of its own: every
// change goes to `editor`, which holds the list and rebuilds the rows.
class HistoryRow : public QWidget {
    Q_OBJECT

public:
    // `storedJob` is the job as last loaded or saved, null for a job never saved.
    HistoryRow(const Job *storedJob, JobHistory entry, int index, std::shared_ptr<JobHistoryEditor> editor,
               HistoryRowOptions options, QWidget *parent = nullptr);

    // The stored job holds no entry with this id, or one with another number of pictures.
    bool hasUnsavedPictureChanges() const { return m_unsavedPictures; }

private:
    QWidget *buildMessageField(bool editable, const QColor &background);
    QWidget *buildPictureBar();
    QWidget *buildPublicCheckBox();
    void sendMessage();
    void togglePublic();
    void addPictures();
    void showPictures();
    void send(const JobHistory &changed);

    JobHistory m_entry;
    int m_index;
    std::shared_ptr<JobHistoryEditor> m_editor;
    HistoryRowOptions m_options;
    bool m_unsavedPictures = false;
    bool m_canNotify = false;
    CustomTextField *m_messageField = nullptr;
};

// One entry of a loaner's history: its date, its message and removal.
class LoanerHistoryRow : public QWidget {
    Q_OBJECT

public:
    LoanerHistoryRow(LoanerHistory entry, int index, std::shared_ptr<LoanerHistoryEditor> editor, bool mobileMode,
                     QWidget *parent = nullptr);

private:
    LoanerHistory m_entry;
    int m_index;
    std::shared_ptr<LoanerHistoryEditor> m_editor;
    CustomTextField *m_messageField = nullptr;
};

// One job in the list of a customer's or maintenance contract's jobs; "Anzeigen" asks to open it.
class JobHistoryOverviewRow : public QWidget {
    Q_OBJECT

public:
    explicit JobHistoryOverviewRow(const Job &job, QWidget *parent = nullptr);

Q_SIGNALS:
    // The job editor should open this job (routeToJob with the job number).
    void openJobRequested(const QString &jobNumber);
};
