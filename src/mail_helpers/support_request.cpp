/*
 * Gathers the typed fields, the program's version and, if wanted, the end of its log, and uploads
 * them as one support ticket through the API client. The log goes from the flushed log file
 * through supportLogTail, which shortens and masks it, into a temporary copy whose bytes become
 * the attachment. A failure to read the log or its copy ends the request before the upload.
 */
#include "mail_helpers/support_request.h"

#include <cstdio>

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "api_repository/express_api_repository.h"
#include "api_repository/log_redaction.h"
#include "core/logging/logger.h"
#include "core/utils/enum_texts.h"
#include "core/utils/file_helpers.h"
#include "core/utils/program_version.h"

QString supportCategoryLabel(SupportCategory category)
{
    // The texts stand in the order of the enumerators, so a category added in the middle needs its
    // text at the same place.
    static constexpr std::array labels{"Allgemeine Anfrage", "Fehler in der Software", "Problem mit Ihrem Abonnement",
                                       "Featurewunsch", "Sonstiges"};
    return enumText(category, labels, QStringLiteral("Sonstiges"));
}

QString supportTicketType(SupportCategory category)
{
    if (category == SupportCategory::aboRequest)
        return QStringLiteral("Probleme mit einem Abonnement");
    return supportCategoryLabel(category);
}

QByteArray supportLogTail(const QByteArray &log)
{
    // A log cut off in the middle of a character must not cost the user the support request.
    QStringDecoder utf8(QStringDecoder::Utf8);
    // A final line feed yields an empty last piece that counts as well: 8001 lines ending in one
    // give 8002 pieces, of which the first two are dropped and 7999 lines remain.
    QStringList pieces = QString(utf8.decode(log)).split(u'\n');
    if (pieces.size() > supportLogPieces)
        pieces = pieces.mid(pieces.size() - supportLogPieces);
    QString tail = pieces.join(u'\n');
    // The logger never writes tokens; should one have slipped in anyway it does not leave the house.
    return redactText(tail).toUtf8();
}

QCoro::Task<void> sendSupportRequest(std::shared_ptr<ExpressApiRepository> api, SupportCategory category, QString title,
                                     QString email, QString description, bool attachLog)
{
    const QList<QPair<QString, QString>> fields{
        {QStringLiteral("ticketType"), supportTicketType(category)},
        {QStringLiteral("title"), title},
        {QStringLiteral("email"), email},
        {QStringLiteral("description"), description},
        {QStringLiteral("version"), programVersion()},
        {QStringLiteral("buildNumber"), QString::number(programBuildNumber())},
    };

    std::optional<QByteArray> attachment;
    // Lines the logger still buffers must reach the file before its size and content are read
    // below.
    logger().flush();
    QFile log(logger().filePath());
    if (attachLog && log.exists()) {
        std::printf("Attaching log file of size: %lld bytes\n", static_cast<long long>(log.size()));
        std::fflush(stdout);
        if (!log.open(QIODevice::ReadOnly))
            throw FileError("Die Logdatei konnte nicht gelesen werden: " + log.errorString().toStdString());
        QByteArray tail = supportLogTail(log.readAll());
        const QString copy = co_await saveDocument(std::move(tail), QStringLiteral("morvantis_logs_temp.log"), false);
        // The attachment is read back from the copy, so the upload carries the bytes that were
        // written there.
        QFile written(copy);
        if (!written.open(QIODevice::ReadOnly))
            throw FileError("Die Kopie der Logdatei konnte nicht gelesen werden: " +
                            written.errorString().toStdString());
        attachment = written.readAll();
    }
    co_await api->authenticatedMultipartUpload(QStringLiteral("/support"), std::move(attachment),
                                               QStringLiteral("morvantis_logs.log"), fields);
}

QCoro::Task<void> sendMaintenanceEmail()
{
    co_return;
}
