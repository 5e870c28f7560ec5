#include "features/settings/blocs/backup_bloc.h"

#include <QFile>

#include "core/bloc/replace_if_given.h"
#include "core/json/wire.h"
#include "core/utils/pending_work.h"
#include "core/utils/shown_error.h"
#include "file_handling_repository/file_handling_repository.h"

namespace settings {

BackupState BackupState::copyWith(const BackupChanges &changes) const
{
    BackupState next = *this;
    replaceIfGiven(next.status, changes.status);
    replaceIfGiven(next.backupType, changes.backupType);
    replaceIfGiven(next.rawData, changes.rawData);
    replaceIfGiven(next.file, changes.file);
    next.message = changes.message.value_or(QString());
    return next;
}

BackupBloc::BackupBloc(std::shared_ptr<FileHandlingRepository> repository, QObject *parent)
    : Bloc<BackupState>(QStringLiteral("BackupBloc"), BackupState{}, parent)
    , m_repository(std::move(repository))
{
}

void BackupBloc::add(const ResetBackup &)
{
    emitState(BackupState{});
}

void BackupBloc::add(const SelectBackupType &event)
{
    emitState(state().copyWith({.backupType = event.type}));
}

void BackupBloc::add(const CreateBackup &)
{
    run(onCreateBackup(), QStringLiteral("CreateBackup"));
}

void BackupBloc::add(const SelectedFile &event)
{
    run(onSelectedFile(event.path), QStringLiteral("SelectedFile"));
}

void BackupBloc::add(const LoadBackup &)
{
    run(onLoadBackup(), QStringLiteral("LoadBackup"));
}

QCoro::Task<void> BackupBloc::onCreateBackup()
{
    emitState(
        state().copyWith({.status = BackupStatus::loading,
                          .message = QStringLiteral("Backup wird erstellt\n(Dies kann einige Minuten benötigen)")}));
    // The window's close waits for the backup until its file is written, and is told when it failed.
    PendingWork::Ticket making =
        PendingWork::instance().begin(PendingKind::write, QStringLiteral("Datensicherung wird erstellt"));
    try {
        co_await guard(m_repository->downloadBackup());
        emitState(state().copyWith({.status = BackupStatus::success}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim erstellen eines Backups "), error);
        making.setOutcome(text, true);
        emitState(state().copyWith({.status = BackupStatus::error,
                                    .message = QStringLiteral("Fehler beim erstellen des Backups (") + text + u')'}));
    }
}

QCoro::Task<void> BackupBloc::onSelectedFile(QString path)
{
    emitState(state().copyWith({.status = BackupStatus::loading, .file = path}));
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw unreadableFile(file);
        wire::Json content;
        try {
            content = wire::parse(file.readAll());
        } catch (const wire::ReadError &error) {
            // The parser's words are English and technical: the log keeps them, the page says it in German.
            throw ShownError(error.what(), QStringLiteral("Die Datei enthält kein lesbares JSON."));
        }
        if (!content.is_object())
            throw std::runtime_error("Die Datei enthält kein JSON-Objekt.");
        emitState(state().copyWith({.status = BackupStatus::loaded, .rawData = wire::dump(content)}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim lesen des Backups "), error);
        // The data of an earlier file goes too: the page shows the new path, and sending the old data
        // under it would restore something else than the user sees.
        emitState(state().copyWith({.status = BackupStatus::error,
                                    .rawData = std::optional<QByteArray>{},
                                    .message = QStringLiteral("Fehler beim Lesen der Datei (") + text + u')'}));
    }
    co_return;
}

QCoro::Task<void> BackupBloc::onLoadBackup()
{
    if (!state().rawData)
        co_return;
    emitState(state().copyWith({.status = BackupStatus::loading,
                                .message = QStringLiteral("Backup wird hochgeladen\nVerlassen Sie dieses Fenster "
                                                          "nicht\n(Dies kann einige Minuten benötigen)")}));
    try {
        co_await guard(m_repository->uploadBackup(*state().rawData, true));
        emitState(state().copyWith({.status = BackupStatus::success}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim laden des Backups "), error);
        emitState(state().copyWith({.status = BackupStatus::error,
                                    .message = QStringLiteral("Fehler beim Hochladen des Backups (") + text + u')'}));
    }
}

} // namespace settings
