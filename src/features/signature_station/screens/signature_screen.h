#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "navigation/session_holders.h"

class CheckMarkAnimation;
class CustomTextField;
class LoadingOverlay;
class OfferCarousel;
class QToolButton;
class QVBoxLayout;
class WindowCloseGuard;

namespace signature_station {

class SignatureBloc;
class SignaturePadUi;

// The lock-code chooser shown for a code request: "Pin", "Text" and "Muster", and, when the shop
// allows it, the customer's refusal to give a code.
class CodePad : public QWidget {
    Q_OBJECT

public:
    CodePad(SignatureBloc *bloc, store::StoreBloc *store, QWidget *parent = nullptr);

private:
    SignatureBloc *m_bloc;
};

// The signature page of the station for its first open request.
class SignaturePad : public QWidget {
    Q_OBJECT

public:
    SignaturePad(SignatureBloc *bloc, store::StoreBloc *store, QWidget *parent = nullptr);

    SignaturePadUi *page() const { return m_page; }

private:
    SignaturePadUi *m_page = nullptr;
};

// A workstation turned into the counter's signature station: the first open request of its pad (the
// signature page or the lock-code chooser), the shop's enabled offers while none is open, and a
// confirmation after a stored signature.
//
// The customer cannot leave it: the back control, Escape and closing the window all open the PIN
// prompt, and only the shop's kiosk PIN closes the page. The page owns its holder and closes it.
class SignatureScreen : public QWidget {
    Q_OBJECT

public:
    SignatureScreen(SignatureBloc *bloc, store::StoreBloc *store, QWidget *parent = nullptr);
    ~SignatureScreen() override;

    SignatureBloc *bloc() const { return m_bloc; }
    bool pinPromptShown() const { return m_pinShown; }
    // What the page shows now: "confirmed", "offers", "signature" or "code".
    QString shownView() const { return m_viewKind; }
    QWidget *content() const { return m_view; }
    // The colour the page is painted in: black while any open request asks for a signature.
    QColor backgroundColor() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onState();
    void showView();
    void showPinPrompt();
    void hidePinPrompt();
    void confirmPin();
    void placeLayers();
    QWidget *buildConfirmation();
    QWidget *buildOffers();

    SignatureBloc *m_bloc;
    store::StoreBloc *m_store;
    QWidget *m_body = nullptr;
    QVBoxLayout *m_bodyLayout = nullptr;
    QWidget *m_view = nullptr;
    QString m_viewKind;
    QString m_viewKey;
    CheckMarkAnimation *m_check = nullptr;
    OfferCarousel *m_carousel = nullptr;
    QPointer<LoadingOverlay> m_busy;
    QToolButton *m_back = nullptr;
    QToolButton *m_close = nullptr;
    QWidget *m_pinLayer = nullptr;
    QWidget *m_pinCard = nullptr;
    CustomTextField *m_pin = nullptr;
    bool m_pinShown = false;
    WindowCloseGuard *m_closeGuard = nullptr;
    int m_lastStatus = -1;
    std::optional<QString> m_lastMessage;
};

// The station as the settings hub's tile opens it: a new holder on the shared client for this
// workstation's pad number, started with its offers, its queue and its topic.
QWidget *buildSignatureStationPage(std::shared_ptr<ExpressApiRepository> api, store::StoreBloc *store,
                                   int keypadNumber);

} // namespace signature_station
