#pragma once

#include <QString>

// `delete_` because `delete` is a keyword; its text form is still "RequestType.delete".
enum class RequestType { get, post, put, delete_ };

QString requestTypeText(RequestType type);    // "RequestType.get" ...
QByteArray requestTypeVerb(RequestType type); // "GET" ...
