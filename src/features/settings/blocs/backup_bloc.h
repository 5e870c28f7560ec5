#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"

class FileHandlingRepository;

namespace settings {

enum class BackupStatus { loading, loaded, success, error };
enum class BackupType { createBackup, loadBackup };

struct BackupChanges {
    std::optional<BackupStatus> status = std::nullopt;
    std::optional<std::optional<BackupType>> backupType = std::nullopt;
    std::optional<std::optional<QByteArray>> rawData = std::nullopt;
    std::optional<std::optional<QString>> file = std::nullopt;
    std::optional<QString> message = std::nullopt; // not given: empty
};

struct BackupState {
    BackupStatus status = BackupStatus::loaded;
    std::optional<BackupType> backupType; // none on the start view
    std::optional<QByteArray> rawData;    // the chosen file's JSON object, compact UTF-8
    std::optional<QString> file;          // the chosen file's path
    QString message;                      // the busy text or the error text

    // Every field not given keeps its value, except `message`, which is empty unless given.
    BackupState copyWith(const BackupChanges &changes) const;

    bool operator==(const BackupState &) const = default;
};

struct ResetBackup {};
struct SelectBackupType {
    BackupType type = BackupType::createBackup;
};
struct CreateBackup {};
struct SelectedFile {
    QString path;
};
// Sends the chosen backup; the page asks the user before, because it replaces all of the shop's data.
struct LoadBackup {};

// The backup page: makes a backup file of all of the shop's data, and restores one.
class BackupBloc : public Bloc<BackupState> {
    Q_OBJECT

public:
    explicit BackupBloc(std::shared_ptr<FileHandlingRepository> repository, QObject *parent = nullptr);

    void add(const ResetBackup &event);
    void add(const SelectBackupType &event);
    void add(const CreateBackup &event);
    void add(const SelectedFile &event);
    void add(const LoadBackup &event);

private:
    QCoro::Task<void> onCreateBackup();
    QCoro::Task<void> onSelectedFile(QString path);
    QCoro::Task<void> onLoadBackup();

    std::shared_ptr<FileHandlingRepository> m_repository;
};

} // namespace settings
