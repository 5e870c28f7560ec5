#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "api_repository/api_error.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "core/utils/run_on_worker.h"

// "<route>?take=25&skip=<offset>&all=<search>": the page of a free-text search the lists ask for.
// Without `take` the backend's own page size applies ("<route>?&skip=...").
QString recordSearchPath(const QString &route, int offset, const QString &search, std::optional<int> take = 25);

// The create/read/update/delete calls of one backend collection ("/conditions" and
// "/conditions/<key>"), shared by the repositories whose calls differ only in route and record type.
// Answers are read with the collection's reader; a record that does not read is a RecordParseError
// with the collection's data text ("Failed to parse condition data: ").
template <typename Model> class ApiRecordCollection {
public:
    using Read = Model (*)(const nlohmann::ordered_json &json);

    ApiRecordCollection(std::shared_ptr<ExpressApiRepository> api, QString route, QString dataText, Read read)
        : m_api(std::move(api))
        , m_route(std::move(route))
        , m_dataText(std::move(dataText))
        , m_read(read)
    {
    }

    // "<route>/<index>"; a text key is percent-encoded.
    QString recordPath(int index) const { return m_route + QLatin1Char('/') + QString::number(index); }
    QString recordPath(const QString &key) const { return m_route + QLatin1Char('/') + encodeQueryValue(key); }

    QCoro::Task<std::pair<qint64, QList<Model>>> queryRecords(QString path) const
    {
        return requestList(m_api, std::move(path), m_dataText, m_read);
    }
    QCoro::Task<std::pair<qint64, QList<Model>>> searchRecords(const QString &search, int offset) const
    {
        return queryRecords(recordSearchPath(m_route, offset, search));
    }
    // A request without body that the backend answers with one record.
    QCoro::Task<Model> fetchRecord(QString path, RequestType method = RequestType::get) const
    {
        return requestRecord(m_api, method, std::move(path), {}, m_dataText, m_read);
    }
    // The first record of a list answer; NotFoundError with `missingText` when the list is empty.
    QCoro::Task<Model> firstRecord(QString path, QString missingText) const
    {
        return requestFirst(m_api, std::move(path), std::move(missingText), m_dataText, m_read);
    }
    QCoro::Task<Model> createRecord(Model model) const
    {
        return sendRecord(m_api, RequestType::post, m_route, std::move(model), m_dataText, m_read);
    }
    QCoro::Task<Model> updateRecord(QString path, Model edited) const
    {
        return sendRecord(m_api, RequestType::put, std::move(path), std::move(edited), m_dataText, m_read);
    }
    // Sends a body of the repository's own making (not the record's entity) and reads the answer.
    QCoro::Task<Model> sendRecordBody(RequestType method, QString path, nlohmann::ordered_json body) const
    {
        return requestRecord(m_api, method, std::move(path), withBody(std::move(body)), m_dataText, m_read);
    }
    QCoro::Task<void> deleteRecord(QString path) const { return requestDelete(m_api, std::move(path)); }

protected:
    // Kept reachable for the repositories built on a collection, for their calls of other kinds.
    std::shared_ptr<ExpressApiRepository> m_api;

private:
    // The requests run in static coroutines that own what they use, so none of them touches the
    // collection or its repository after it has suspended: a page may let its repository go while a
    // request runs.
    static QCoro::Task<std::pair<qint64, QList<Model>>> requestList(std::shared_ptr<ExpressApiRepository> api,
                                                                    QString path, QString dataText, Read read)
    {
        ListResponse response = co_await api->authenticatedApiRequestList(std::move(path));
        // Turning a big page into records takes a good part of a frame, so it runs on a worker thread
        // like the reading of the answer; the readers are pure functions of the JSON. Named before it
        // is awaited: GCC 12 destroys the temporaries of an awaited expression twice.
        QCoro::Task<std::pair<qint64, QList<Model>>> decoding =
            runOnWorker([response = std::move(response), dataText = std::move(dataText), read] {
                return parseRecordList<Model>(response, dataText, read);
            });
        co_return co_await std::move(decoding);
    }
    static QCoro::Task<Model> requestFirst(std::shared_ptr<ExpressApiRepository> api, QString path, QString missingText,
                                           QString dataText, Read read)
    {
        const ListResponse response = co_await api->authenticatedApiRequestList(std::move(path));
        if (response.entities.empty())
            throw NotFoundError(missingText);
        co_return parseRecord(dataText, [&] { return read(response.entities.front()); });
    }
    static QCoro::Task<Model> requestRecord(std::shared_ptr<ExpressApiRepository> api, RequestType method, QString path,
                                            ApiRequestOptions options, QString dataText, Read read)
    {
        const nlohmann::ordered_json json =
            co_await api->authenticatedApiRequestSingle(method, std::move(path), std::move(options));
        co_return parseRecord(dataText, [&] { return read(json); });
    }
    static QCoro::Task<Model> sendRecord(std::shared_ptr<ExpressApiRepository> api, RequestType method, QString path,
                                         Model model, QString dataText, Read read)
    {
        ApiRequestOptions options = withBody(model.toEntity().toJson());
        co_return co_await requestRecord(std::move(api), method, std::move(path), std::move(options),
                                         std::move(dataText), read);
    }
    static QCoro::Task<void> requestDelete(std::shared_ptr<ExpressApiRepository> api, QString path)
    {
        co_await api->authenticatedApiRequestSingle(RequestType::delete_, std::move(path));
    }

    QString m_route;
    QString m_dataText;
    Read m_read;
};
