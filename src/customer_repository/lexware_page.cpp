#include "customer_repository/lexware_page.h"

#include <stdexcept>

#include <QUrl>

#include "customer_repository/api_customer_repository.h"

void openLexwarePage(const std::optional<QString> &appHost, const QString &path, const UrlOpener &openUrl)
{
    if (!appHost)
        throw std::runtime_error(ApiCustomerRepository::noLexwareConnectionText.toStdString());
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(*appHost, QUrl::StrictMode);
    url.setPath(path, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        throw std::runtime_error("invalid address of the Lexware Office connection");
    if (!openUrl || !openUrl(url))
        throw std::runtime_error("the address could not be opened");
}
