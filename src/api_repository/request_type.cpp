#include "api_repository/request_type.h"

QString requestTypeText(RequestType type)
{
    switch (type) {
    case RequestType::get:
        return QStringLiteral("RequestType.get");
    case RequestType::post:
        return QStringLiteral("RequestType.post");
    case RequestType::put:
        return QStringLiteral("RequestType.put");
    case RequestType::delete_:
        return QStringLiteral("RequestType.delete");
    }
    return {};
}

QByteArray requestTypeVerb(RequestType type)
{
    switch (type) {
    case RequestType::get:
        return QByteArrayLiteral("GET");
    case RequestType::post:
        return QByteArrayLiteral("POST");
    case RequestType::put:
        return QByteArrayLiteral("PUT");
    case RequestType::delete_:
        return QByteArrayLiteral("DELETE");
    }
    return {};
}
