#pragma once

#include <memory>

#include <QWidget>

#include "app/app_services.h"

namespace authentication {
class AuthenticationBloc;
}
class Morvantis;

// The page of the location "/": the session holder, made with its own user repository, and the root
// element below it. The session holder lives as long as this page.
class RootPage : public QWidget {
    Q_OBJECT

public:
    explicit RootPage(const AppServices &services, QWidget *parent = nullptr);
    ~RootPage() override;

    authentication::AuthenticationBloc *authentication() const { return m_authentication.get(); }
    Morvantis *morvantis() const { return m_morvantis; }

private:
    std::unique_ptr<authentication::AuthenticationBloc> m_authentication;
    Morvantis *m_morvantis = nullptr;
};
