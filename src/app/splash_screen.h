#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace authentication {
class AuthenticationBloc;
}
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
namespace store {
class StoreBloc;
}

// Shown while the session is signed in and the shop is not loaded yet. It fades the logo in, tells the
// shop state once whether the window is narrow, and opens the start-up error page for every failure
// of the shop state while it is shown.
class SplashScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr int fadeMs = 500;
    static constexpr int narrowBelow = 600;

    SplashScreen(store::StoreBloc *store, authentication::AuthenticationBloc *authentication,
                 QWidget *parent = nullptr);
    ~SplashScreen() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onStoreChanged();
    void placeLogo();

    QPointer<store::StoreBloc> m_store;
    QPointer<authentication::AuthenticationBloc> m_authentication;
    QPixmap m_logoSource;
    QLabel *m_logo = nullptr;
    QGraphicsOpacityEffect *m_opacity = nullptr;
    QPropertyAnimation *m_fade = nullptr;
    bool m_measured = false;
};
