#include "record_helpers/job_texts.h"

#include <algorithm>

#include "core/utils/enum_texts.h"

QString errorListToString(const QList<Error> &errors)
{
    // The phrase ends a sentence on the signature station; with no error it would otherwise leave a
    // lone opening quote behind.
    if (errors.isEmpty())
        return {};
    QString text = errors.size() < 2 ? QStringLiteral("des Fehlers: \"") : QStringLiteral("der Fehler: \"");
    for (qsizetype i = 0; i < errors.size(); ++i) {
        if (i > 0)
            text += QStringLiteral(", \"");
        text += errors[i].name + u'"';
    }
    return text;
}

QString renderReferenceDomain(std::optional<ReferenceDomain> domain)
{
    if (!domain)
        return {};
    // In the order of ReferenceDomain; invoices and others have no prefix.
    static constexpr std::array<const char *, 7> prefixes{"Teil: ",        "Auftrag: ",     "IMEI / SN: ", nullptr,
                                                          "Belegnummer: ", "für Auftrag: ", nullptr};
    return enumText(*domain, prefixes);
}

QList<ShopNotice> processNotices(const QList<ShopNotice> &notices, const std::optional<Device> &device,
                                 const QList<Error> &errors)
{
    QList<ShopNotice> applying;
    for (const ShopNotice &notice : notices) {
        const QStringList &groups = notice.groups();
        bool applies = false;
        if (groups.isEmpty()) {
            applies = true;
        } else if (notice.errorBased()) {
            // The footer settings store error targets as the error's index in decimal text.
            applies = std::any_of(errors.cbegin(), errors.cend(), [&groups](const Error &error) {
                return groups.contains(error.name) || groups.contains(QString::number(error.errorIndex));
            });
        } else if (device) {
            applies = groups.contains(device->model) || groups.contains(device->deviceId);
        } else {
            applies = groups.contains(QString());
        }
        if (applies)
            applying << notice;
    }
    return applying;
}
