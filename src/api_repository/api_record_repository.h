#pragma once

#include <memory>
#include <utility>

#include <QString>

#include "api_repository/api_record_collection.h"
#include "api_repository/web_socket_topic_subscription.h"

// The shared body of the repositories that keep one backend collection with its live topic: the
// collection's calls and the subscription. The repository's own methods name the path and forward
// here.
template <typename Interface, typename Model>
class ApiRecordRepository : public Interface, protected ApiRecordCollection<Model> {
public:
    using Read = typename ApiRecordCollection<Model>::Read;

    // `route` "/conditions", `topic` "conditions", `kind` "condition" (named in the log line of an
    // update that does not read), `dataText` "Failed to parse condition data: ".
    struct Collection {
        QString route;
        QString topic;
        QString kind;
        QString dataText;
        Read read = nullptr;
    };

    QCoro::Task<void> cancelSubscription() override { co_await m_subscription->cancel(); }

protected:
    ApiRecordRepository(std::shared_ptr<ExpressApiRepository> api, Collection collection)
        : ApiRecordCollection<Model>(std::move(api), std::move(collection.route), std::move(collection.dataText),
                                     collection.read)
        , m_subscription(WebSocketTopicSubscription::forRecords<Model>(this->m_api, collection.topic, collection.kind,
                                                                       collection.read))
    {
    }

    TopicStream *recordStream() { return m_subscription->stream(); }

private:
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
