#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>

#include "features/authentication/blocs/partner_state.h"

class DialogService;
class LoadingOverlay;
namespace authentication {
class PartnerBloc;
}
class QGridLayout;

namespace settings {

// "Partneranbindungen (Beta)": connects and disconnects Lexware Office and starts its first
// synchronisation. It keeps no state of its own: it redraws from the app-wide PartnerBloc and sends it
// events. A new Lexware Office connection opens the synchronisation once, by itself.
class PartnerScreen : public QWidget {
    Q_OBJECT

public:
    // `showInitialSync` pushes the first-synchronisation page for the given partner state.
    PartnerScreen(authentication::PartnerBloc &partner, std::shared_ptr<DialogService> dialogs,
                  std::function<void(const authentication::PartnerState &)> showInitialSync, QWidget *parent = nullptr);

Q_SIGNALS:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState();
    void rebuild();
    QWidget *partnerCard(const PartnerConfiguration &configuration);
    void toggle(const PartnerConfiguration &configuration);
    void showBusy(bool busy, const std::optional<QString> &unopenedAddress);
    QWidget *signInAddressBox(const QString &address, QWidget *parent);

    authentication::PartnerBloc &m_partner;
    std::shared_ptr<DialogService> m_dialogs;
    std::function<void(const authentication::PartnerState &)> m_showInitialSync;
    authentication::PartnerState m_shown;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    int m_columns = 0;
    QPointer<LoadingOverlay> m_overlay;
    // The unopened sign-in address the overlay shows, if any.
    std::optional<QString> m_overlayAddress;
    // A sign-in in the browser was started from here and has not come back yet.
    bool m_signingIn = false;
};

} // namespace settings
