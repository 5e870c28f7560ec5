#pragma once

#include <functional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>

#include "job_repository/models/job_history.h"
#include "loaner_repository/models/loaner_history.h"

class QWidget;

// What the job history rows and the picture viewer tell the job editor. The editor's state holder
// stands behind it: each call is one of its events (EditHistory, RemoveHistory, DownloadImages,
// SendJobHistoryNotification). It outlives the rows, which the editor rebuilds on every change.
// Calls come from inside a row's own event handling: the editor rebuilds its rows afterwards (queued),
// never inside the call.
class JobHistoryEditor {
public:
    virtual ~JobHistoryEditor() = default;
    virtual void editHistory(const JobHistory &entry, int index) = 0;
    virtual void removeHistory(int index) = 0;
    virtual void downloadImages(const JobHistory &entry) = 0;
    virtual void sendJobHistoryNotification(const JobHistory &entry) = 0;
};

// The loaner editor's side: EditHistoryLoaner and RemoveHistoryLoaner.
class LoanerHistoryEditor {
public:
    virtual ~LoanerHistoryEditor() = default;
    virtual void editHistoryLoaner(const LoanerHistory &entry, int index) = 0;
    virtual void removeHistoryLoaner(int index) = 0;
};

// Collects pictures and PDFs for an entry; usually `showImageDialog` with the screen's dialog service.
using ImageCollector = std::function<QCoro::Task<QList<QByteArray>>(QWidget *context)>;
