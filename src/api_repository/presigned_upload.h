#pragma once

#include <memory>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

class ExpressApiRepository;

// Uploads `bytes` to the presigned address the backend hands out at `urlPath` and gives the file name it
// assigned. An empty `contentType` (bytes of no known kind) fails once the address is there, with
// std::runtime_error "Could not determine Fileformat for the image.".
QCoro::Task<QString> uploadThroughPresignedUrl(std::shared_ptr<ExpressApiRepository> api, QString urlPath,
                                               QByteArray bytes, QString contentType);
