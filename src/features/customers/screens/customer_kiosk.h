#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include "core/languages/customer_translator.h"
#include "features/customers/screens/customer_services.h"

class CustomTextField;
class QBoxLayout;
class QLabel;
class WindowCloseGuard;

namespace customers {

// The kiosk self-registration: customers pick a language by its flag and fill in the customer form in
// that language. Staff leave it with the shop's kiosk PIN; Escape, the back arrow and closing the window
// only ask for it.
class SelfAddCustomer : public QWidget {
    Q_OBJECT

public:
    explicit SelfAddCustomer(CustomerServices services, QWidget *parent = nullptr);

    // The typed PIN opens the way out when it is the shop's kiosk PIN as a number ("0042" for 42).
    static bool pinMatches(const QString &typed, int kioskPin);
    bool pinDialogShown() const { return m_pinShown; }
    // Whether the tiles stand side by side (a window wider than 650).
    bool tilesSideBySide() const;
    int pinCardWidth() const;

Q_SIGNALS:
    // The right PIN was confirmed; the page is closed.
    void left();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *flag(const QString &picture, const QString &name, Language language);
    void layoutTiles();
    void showPinDialog();
    void hidePinDialog();
    void confirmPin();
    void closeRegistration();
    QCoro::Task<void> registerCustomer(Language language);

    CustomerServices m_services;
    QWidget *m_content = nullptr;
    QBoxLayout *m_tiles = nullptr;
    QList<QLabel *> m_pictures;
    QWidget *m_pinLayer = nullptr;
    QWidget *m_pinCard = nullptr;
    CustomTextField *m_pin = nullptr;
    bool m_pinShown = false;
    WindowCloseGuard *m_closeGuard = nullptr;
};

// The kiosk page as the settings page opens it.
QWidget *buildSelfAddCustomerPage(const CustomerServices &services);

} // namespace customers
