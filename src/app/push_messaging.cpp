#include "app/push_messaging.h"

#include "core/logging/logger.h"

PushMessagingOptions builtInPushMessagingOptions()
{
    return {};
}

void initializePushMessaging(const PushMessagingOptions &options)
{
    // The API key is a secret of the deployment and stays out of the log.
    logger().info(QStringLiteral("Push messaging initialised for project \"") + options.projectId +
                  QStringLiteral("\"; this platform receives no push messages"));
}
