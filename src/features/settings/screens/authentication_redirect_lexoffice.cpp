#include "features/settings/screens/authentication_redirect_lexoffice.h"

#include <nlohmann/json.hpp>

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "api_repository/express_api_repository.h"
#include "assets/assets.h"
#include "components/style.h"
#include "components/theme.h"

namespace settings {

AuthenticationRedirectLexoffice::AuthenticationRedirectLexoffice(std::shared_ptr<ExpressApiRepository> api,
                                                                 const QUrlQuery &query, QWidget *parent)
    : QWidget(parent)
    , m_api(std::move(api))
{
    setObjectName(QStringLiteral("authenticationRedirectLexoffice"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->addStretch();
    auto *logo = new QLabel(this);
    const QPixmap picture = assetPixmap(QStringLiteral("assets/lexoffice_logo.png"));
    if (!picture.isNull())
        logo->setPixmap(picture.scaled(QSize(400, 400), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignCenter);
    column->addWidget(logo);
    column->addSpacing(40);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("resultLabel"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setFont(scaledFont(font(), 2.0, QFont::Bold));
    column->addWidget(m_text);
    column->addStretch();
    redraw();
    processTokenLex(query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded),
                    query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
}

// Started once from the constructor and left to itself: nothing escapes it, and it touches the page
// only while the page exists.
QCoro::Task<void> AuthenticationRedirectLexoffice::processTokenLex(QString code, QString state)
{
    QPointer<AuthenticationRedirectLexoffice> self(this);
    std::shared_ptr<ExpressApiRepository> api = m_api;
    bool success = false;
    try {
        ApiRequestOptions options = withBody({{"code", code.toStdString()}, {"state", state.toStdString()}});
        const QString path = QStringLiteral("/partner-connections/lexware-office/token");
        co_await api->apiRequest(RequestType::post, path, options);
        success = true;
    } catch (const std::exception &error) {
        qDebug() << "Lexware Office sign-in failed:" << error.what();
    }
    if (!self)
        co_return;
    self->m_busy = false;
    self->m_success = success;
    self->redraw();
}

void AuthenticationRedirectLexoffice::redraw()
{
    QPalette palette = m_text->palette();
    if (m_busy) {
        m_text->setText(QStringLiteral("Anmeldung wird durchgeführt"));
        palette.setColor(QPalette::WindowText, themeColors().onSurface);
    } else if (m_success) {
        m_text->setText(QStringLiteral("Anmeldung erfolgreich.\nSie können dieses Fenster schließen."));
        palette.setColor(QPalette::WindowText, themeColors().success);
    } else {
        m_text->setText(QStringLiteral("Anmeldung fehlgeschlagen.\nVersuchen Sie es erneut oder kontaktieren Sie den "
                                       "Morvantis Support."));
        palette.setColor(QPalette::WindowText, themeColors().error);
    }
    m_text->setPalette(palette);
}

} // namespace settings
