#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

// Stands in for the desktop's viewer once a test sets it as the handler of a scheme
// (QDesktopServices::setUrlHandler(scheme, &recorder, "open")): what the program opens is only recorded.
class OpenedUrls : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};
