#pragma once

#include <QString>
#include <QWidget>

#include "components/unsaved_changes.h"

class ContainerIconButton;
class CustomAppBar;
class LoadingOverlay;
class QScrollArea;
class QVBoxLayout;
class QLabel;

namespace settings {

// The frame every general settings page shares: the top bar with the page's title and the back arrow,
// a scrolling form, the save button "<title> speichern" below the fields, the busy overlay while the
// page's holder is busy, and the result notices.
class SettingsPageFrame : public QWidget, public UnsavedChangesSource {
    Q_OBJECT

public:
    explicit SettingsPageFrame(const QString &title, QWidget *parent = nullptr);

    // Whether the user changed an input of the form since the page opened or was last saved.
    bool hasUnsavedChanges() const override;

    QVBoxLayout *form() const { return m_form; }
    QWidget *formWidget() const { return m_formWidget; }
    ContainerIconButton *saveButton() const { return m_save; }
    CustomAppBar *appBar() const { return m_appBar; }
    // Appends the save button and the closing gap; call after the fields.
    void finishForm();

    // Covers the page while true; made when needed, since the overlay pictures the page behind it.
    void setBusy(bool busy);
    bool isBusy() const { return m_overlay != nullptr; }

    // "Fehler" in the error style, or "Gespeichert"; only while the page is shown.
    void showErrorNotice(const QString &text);
    void showSavedNotice(const QString &text);

Q_SIGNALS:
    void saveRequested();
    // The back arrow: the page is popped and the hub shows again.
    void leaveRequested();

private:
    CustomAppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_formWidget = nullptr;
    QVBoxLayout *m_form = nullptr;
    ContainerIconButton *m_save = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    FormChangeTracker *m_changes = nullptr;
    bool m_wantBusy = false;

protected:
    void showEvent(QShowEvent *event) override;
};

// A grey explanation text.
QLabel *settingsMutedLabel(const QString &text, QWidget *parent = nullptr);
// A bold label such as "Appfarbe:".
QLabel *settingsHeading(const QString &text, QWidget *parent = nullptr);

} // namespace settings
