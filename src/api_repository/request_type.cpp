#include "api_repository/request_type.h"

#include "core/utils/enum_texts.h"

QString requestTypeText(RequestType type)
{
    static constexpr std::array texts{"RequestType.get", "RequestType.post", "RequestType.put", "RequestType.delete"};
    return enumText(type, texts);
}

QByteArray requestTypeVerb(RequestType type)
{
    static constexpr std::array verbs{"GET", "POST", "PUT", "DELETE"};
    return enumText(type, verbs).toLatin1();
}
