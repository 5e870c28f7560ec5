#pragma once

#include <QList>
#include <QPair>

#include "history_components/history_editors.h"

class RecordingJobHistoryEditor : public JobHistoryEditor {
public:
    QList<QPair<JobHistory, int>> edits;
    QList<int> removals;
    QList<JobHistory> downloads;
    QList<JobHistory> notifications;

    void editHistory(const JobHistory &entry, int index) override { edits.append({entry, index}); }
    void removeHistory(int index) override { removals.append(index); }
    void downloadImages(const JobHistory &entry) override { downloads.append(entry); }
    void sendJobHistoryNotification(const JobHistory &entry) override { notifications.append(entry); }
};

class RecordingLoanerHistoryEditor : public LoanerHistoryEditor {
public:
    QList<QPair<LoanerHistory, int>> edits;
    QList<int> removals;

    void editHistoryLoaner(const LoanerHistory &entry, int index) override { edits.append({entry, index}); }
    void removeHistoryLoaner(int index) override { removals.append(index); }
};
