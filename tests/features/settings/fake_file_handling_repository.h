#pragma once

#include "file_handling_repository/file_handling_repository.h"
#include "support/call_script.h"

// An in-memory backup and import repository: records what it is asked, fails or stalls on request.
class FakeFileHandlingRepository : public FileHandlingRepository {
public:
    CallScript script;
    QString savedBackup = QStringLiteral("/downloads/backup_2026-12-14_10-00-00.rep");
    QList<QByteArray> uploads;
    QList<bool> wipes;
    struct CsvUpload {
        QString kind;
        QList<CsvImportAttribute> attributes;
        QStringList header;
        QList<QStringList> rows;
        bool wipe = false;
    };
    QList<CsvUpload> csvUploads;
    QStringList progressSteps; // reported to the caller during a CSV upload

    QCoro::Task<QString> downloadBackup() override
    {
        co_await script.step(QStringLiteral("downloadBackup"));
        co_return QString(savedBackup);
    }
    QCoro::Task<void> uploadBackup(QByteArray bytes, bool wipe) override
    {
        co_await script.step(QStringLiteral("uploadBackup"));
        uploads << bytes;
        wipes << wipe;
    }
    QCoro::Task<void> uploadCsvFile(QString kind, QList<CsvImportAttribute> attributes, QStringList header,
                                    QList<QStringList> rows, bool wipe, Progress progress) override
    {
        for (const QString &step : std::as_const(progressSteps))
            if (progress)
                progress(step);
        const QString call = QStringLiteral("uploadCsvFile ") + kind;
        co_await script.step(call);
        csvUploads << CsvUpload{kind, attributes, header, rows, wipe};
    }
};
