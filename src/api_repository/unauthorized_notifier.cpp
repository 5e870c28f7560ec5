#include "api_repository/unauthorized_notifier.h"

UnauthorizedNotifier &UnauthorizedNotifier::instance()
{
    static UnauthorizedNotifier notifier;
    return notifier;
}

void UnauthorizedNotifier::notify()
{
    UnauthorizedNotifier &notifier = instance();
    if (!notifier.m_closed)
        Q_EMIT notifier.unauthorized();
}
