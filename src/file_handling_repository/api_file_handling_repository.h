#pragma once

#include <functional>
#include <memory>
#include <stdexcept>

#include <QDateTime>

#include "file_handling_repository/file_handling_repository.h"

class DeviceRepository;
class ErrorRepository;
class ExpressApiRepository;

// The backup answer held no backup (not a JSON object, or no "entities").
class BackupFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ApiFileHandlingRepository : public FileHandlingRepository {
public:
    using Clock = std::function<QDateTime()>;

    // Builds its own device and error repositories on `api` for the device import.
    explicit ApiFileHandlingRepository(std::shared_ptr<ExpressApiRepository> api);
    ApiFileHandlingRepository(std::shared_ptr<ExpressApiRepository> api, std::shared_ptr<DeviceRepository> devices,
                              std::shared_ptr<ErrorRepository> errors, Clock clock = {});
    ~ApiFileHandlingRepository() override;

    QCoro::Task<QString> downloadBackup() override;
    QCoro::Task<void> uploadBackup(QByteArray bytes, bool wipe = false) override;
    QCoro::Task<void> uploadCsvFile(QString kind, QList<CsvImportAttribute> attributes, QStringList header,
                                    QList<QStringList> rows, bool wipe, Progress progress = {}) override;

private:
    struct Private;
    std::shared_ptr<Private> d;
};
