#pragma once

#include <QPointer>
#include <QWidget>

#include "features/kiosk/blocs/kiosk_state.h"
#include "features/kiosk/screens/kiosk_context.h"

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace kiosk {

class KioskBloc;
class KioskStep;

// The host page of the kiosk's steps: the page of the current step above a collapsible summary of
// what the customer entered so far. Every way out resets the kiosk for the next customer.
class KioskMode : public QWidget {
    Q_OBJECT

public:
    explicit KioskMode(KioskContext context, QWidget *parent = nullptr);
    ~KioskMode() override;

    KioskStep *currentStep() const { return m_step; }
    bool panelExpanded() const { return m_expanded; }
    void togglePanel();
    int panelColumns() const;
    // Resets the kiosk and closes the page.
    void leave();

Q_SIGNALS:
    void leaving();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void onState();
    void showStep();
    void rebuildPanel();

    KioskContext m_context;
    // The start page owns the holder; a window that goes down may delete it before this page.
    QPointer<KioskBloc> m_bloc;
    QWidget *m_stepArea = nullptr;
    QVBoxLayout *m_stepLayout = nullptr;
    KioskStep *m_step = nullptr;
    QWidget *m_errorBox = nullptr;
    QWidget *m_panel = nullptr;
    QLabel *m_arrow = nullptr;
    QWidget *m_panelTiles = nullptr;
    bool m_expanded = false;
    bool m_left = false;
    KioskStatus m_shownStatus = KioskStatus::route;
};

} // namespace kiosk
