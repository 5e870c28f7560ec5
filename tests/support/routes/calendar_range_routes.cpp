// The calendar's range query: the entries of one branch that touch the asked range, as the backend
// answers it (the generic collection would ignore "start" and "end").

#include "support/test_backend.h"

namespace {

QDateTime calendarRouteTime(const QString &text)
{
    QDateTime time = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODateWithMs);
    return time.toLocalTime();
}

QDateTime calendarRecordTime(const Json &record, const char *key)
{
    if (!record.contains(key) || !record[key].is_string())
        return {};
    return QDateTime::fromString(QString::fromStdString(record[key].get<std::string>()), Qt::ISODateWithMs)
        .toLocalTime();
}

} // namespace

MORVANTIS_TEST_BACKEND_EXTENSION(calendar_range, [](TestBackend &backend) {
    backend.route("GET", QStringLiteral("/calendar-events"), [&backend](const BackendRequest &request) {
        const QString branch = request.queryValue(QStringLiteral("branch_number"));
        const QDateTime start = calendarRouteTime(request.queryValue(QStringLiteral("start")));
        const QDateTime end = calendarRouteTime(request.queryValue(QStringLiteral("end")));
        Json entities = Json::array();
        for (const Json &event : backend.records(QStringLiteral("calendar-events"))) {
            if (!branch.isEmpty() && event.contains("branch_number") && event["branch_number"].is_number() &&
                QString::number(event["branch_number"].get<qint64>()) != branch)
                continue;
            const QDateTime eventStart = calendarRecordTime(event, "start_time");
            const QDateTime eventEnd = calendarRecordTime(event, "end_time");
            if (start.isValid() && eventEnd.isValid() && eventEnd < start)
                continue;
            if (end.isValid() && eventStart.isValid() && eventStart > end)
                continue;
            entities.push_back(event);
        }
        const qint64 count = qint64(entities.size());
        return BackendResponse::json({{"entities", entities}, {"count", count}});
    });
})
