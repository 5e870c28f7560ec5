#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "features/kiosk/screens/kiosk_context.h"

class CustomTextField;
class CustomerRepository;
class ExpressApiRepository;
class QLabel;
class QVBoxLayout;
class WindowCloseGuard;

namespace kiosk {

class KioskMode;

// The kiosk's start page: the shop's logo and name, the repair tile and the business tile. The
// internal kiosk is left only with the shop's kiosk PIN (back arrow, Escape and closing the window ask
// for it); the public one cannot be left.
class KioskModeSelectTarget : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of the kiosk holder.
    KioskModeSelectTarget(KioskContext context, QWidget *parent = nullptr);
    ~KioskModeSelectTarget() override;

    // The typed PIN opens the way out when it is the shop's kiosk PIN as a number ("0123" for 123).
    static bool pinMatches(const QString &typed, int kioskPin);
    bool pinOverlayShown() const { return m_pinShown; }
    KioskMode *hostPage() const;
    KioskContext context() const { return m_context; }

    void openHost();

Q_SIGNALS:
    void left();
    // The shop is not enabled for the kiosk: the router's not-found page is to replace this one.
    void notFoundRequested();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void onStore();
    void onKiosk();
    void buildWelcome();
    // The public kiosk asks for the PIN only when its window is to close.
    void showPinOverlay(bool closingWindow = false);
    void hidePinOverlay();
    void confirmPin();
    bool leaveAllowedByPin() const;
    QCoro::Task<void> startBusiness();

    KioskContext m_context;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_welcome = nullptr;
    QWidget *m_storeFailure = nullptr;
    QWidget *m_pinLayer = nullptr;
    QWidget *m_pinCard = nullptr;
    CustomTextField *m_pin = nullptr;
    bool m_pinShown = false;
    bool m_welcomeBuilt = false;
    int m_lastStatus = -1;
    WindowCloseGuard *m_closeGuard = nullptr;
};

struct KioskPageServices {
    std::shared_ptr<ExpressApiRepository> api{};
    store::StoreBloc *store = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
    // The shop's customer repository with its Lexware Office connection, when the caller has one; else
    // a plain one on the shared client.
    std::shared_ptr<CustomerRepository> customers{};
};

// The kiosk as the settings page opens it on a signed-in workstation.
QWidget *buildInternalKioskPage(const KioskPageServices &services);
// The kiosk of the public link; the shop is loaded by the caller.
QWidget *buildPublicKioskPage(const KioskPageServices &services, int shopNumber, std::optional<QString> email,
                              std::optional<QString> code);

} // namespace kiosk
