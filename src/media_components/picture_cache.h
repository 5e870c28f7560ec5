#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Pictures loaded from the backend, kept for the session by their address so that a picture shown
// again appears at once. Only readable pictures belong here.
std::optional<QByteArray> cachedPicture(const QString &url);
void rememberPicture(const QString &url, const QByteArray &bytes);
