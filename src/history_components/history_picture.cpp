#include "history_components/history_picture.h"

#include <QUrl>

#include "media_components/pdf_bytes.h"

bool isShownAsPdf(const JobHistoryImage &image)
{
    const QString pdf = QStringLiteral(".pdf");
    if (image.image.toLower().endsWith(pdf))
        return true;
    if (image.imageBytes)
        return isPdfBytes(*image.imageBytes);
    const QUrl url(image.imageUrl, QUrl::StrictMode);
    const QString path = url.isValid() && !url.scheme().isEmpty() ? url.path() : image.imageUrl;
    return path.toLower().endsWith(pdf);
}

QString historyDateText(const QDateTime &date, bool dateOnly)
{
    const QDateTime local = date.toLocalTime();
    return local.toString(dateOnly ? QStringLiteral("dd.MM.yyyy") : QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}
