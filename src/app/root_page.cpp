#include "app/root_page.h"

#include <QVBoxLayout>

#include "app/morvantis.h"
#include "core/local_cache.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "user_repository/api_user_repository.h"

using namespace authentication;

RootPage::RootPage(const AppServices &services, QWidget *parent)
    : QWidget(parent)
    , m_authentication(
          std::make_unique<AuthenticationBloc>(std::make_shared<ApiUserRepository>(services.api), &loadCache))
{
    setObjectName(QStringLiteral("rootPage"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_morvantis = new Morvantis(services, m_authentication.get(), this);
    layout->addWidget(m_morvantis);
}

RootPage::~RootPage()
{
    // The root element goes first: it still holds the session holder.
    delete m_morvantis;
    m_authentication->close();
}
