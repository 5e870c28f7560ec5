#pragma once

#include <QString>

// The options of the program's messaging project; their values belong to the deployment.
struct PushMessagingOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;
    QString authDomain;
    QString storageBucket;
};

PushMessagingOptions builtInPushMessagingOptions();

// The desktop program receives no push messages: initialising notes the start in the log and does
// nothing else.
void initializePushMessaging(const PushMessagingOptions &options);
