#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "features/onboarding/blocs/onboarding_state.h"

class ContainerIconButton;
class CustomTextField;
class DialogService;
class FieldTable;
class LoadingOverlay;
class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
namespace store {
class StoreBloc;
}
class FlowLayout;

namespace onboarding {

class OnboardingBloc;

// The first-start wizard as a full page: one step page per status, a back arrow, the busy overlay
// while a catalogue loads or the shop is saved, and an error notice for every failure. When the
// wizard reaches `close` it reloads the shop (whose cleared flag keeps the wizard from opening again)
// and emits `finished`; the home screen then removes the page.
class Onboarding : public QWidget {
    Q_OBJECT

public:
    Onboarding(OnboardingBloc &bloc, store::StoreBloc &storeBloc, DialogService &dialogs, QWidget *parent = nullptr);

    // The form page's fields, in the order they show.
    QList<CustomTextField *> shopFields() const;

Q_SIGNALS:
    void finished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *infoPage(const QString &name, const QString &picture, int maxHeight, const QString &heading,
                      const QString &text, const QString &button, OnboardingStatus next);
    // The parts of a catalogue page that follow the state.
    struct CataloguePage {
        FlowLayout *tiles = nullptr;
        QLabel *noCatalogue = nullptr;
        ContainerIconButton *button = nullptr;
    };

    // The button that moves on to `next`, closing the step's column.
    ContainerIconButton *addMoveButton(QVBoxLayout *column, const QString &button, OnboardingStatus next);
    QWidget *storePage();
    // `noCatalogue` shows while the page's catalogue offers nothing.
    QWidget *cataloguePage(const QString &name, const QString &heading, const QString &text, const QString &noCatalogue,
                           const QString &button, OnboardingStatus next, CataloguePage &parts);
    // The button that leads to the import step: "Hochladen" only when something was chosen.
    static QString importButtonText(bool chosen);
    QWidget *uploadingPage();
    QWidget *finishedPage();
    QWidget *colorRow(const QString &label, const QString &tooltip, bool primary, QWidget *parent);
    void chooseColor(bool primary);
    void onState();
    void renderTiles();
    void renderImport(const OnboardingState &state);

    OnboardingBloc &m_bloc;
    store::StoreBloc &m_storeBloc;
    DialogService &m_dialogs;
    OnboardingState m_shown;
    bool m_closing = false;

    QStackedWidget *m_pages = nullptr;
    QToolButton *m_backButton = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    // The shop's fields, each bound to its text in the holder.
    FieldTable *m_shopFields = nullptr;
    QList<QWidget *> m_pictures; // refitted to the window's width
    QHash<bool, QWidget *> m_colorCircles;
    CataloguePage m_devices;
    CataloguePage m_errors;
    QLabel *m_uploadHeading = nullptr;
    QLabel *m_uploadText = nullptr;
    QLabel *m_uploadMessage = nullptr;
    QWidget *m_uploadProgress = nullptr;
};

} // namespace onboarding
