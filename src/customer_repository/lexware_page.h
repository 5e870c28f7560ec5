#pragma once

#include <functional>
#include <optional>

#include <QString>

class QUrl;

// Opens `path` of the shop's Lexware Office web app on `appHost` through `openUrl`; the customer and the
// invoice pages go the same way. Throws, saying why, when there is no connection or the address cannot
// be built or opened.
void openLexwarePage(const std::optional<QString> &appHost, const QString &path,
                     const std::function<bool(const QUrl &)> &openUrl);
