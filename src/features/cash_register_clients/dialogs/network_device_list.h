#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QWidget>

#include "components/container_icon_button.h"
#include "components/icons.h"

class BusyIndicator;
class CustomTextField;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace cash_register_clients {

class NetworkDeviceList;

// Pieces both pairing dialogs (receipt printer, card terminal) are built from.
namespace pairing_ui {

// A wrapping plain-text label in the theme's muted colour.
QLabel *mutedText(const QString &text, QWidget *parent);
// The heading row with the close button in the top right corner.
QHBoxLayout *titleRow(const QString &title, QWidget *owner, const std::function<void()> &onClose);
// Sets text and colour; the application's style sheet decides label colours, so the colour goes there too.
void paintText(QLabel *label, const QString &text, const QColor &color);
// A test's outcome: green when it passed, red when it failed.
QColor outcomeColor(bool passed);
// The device's port, preset to `port` (the paired device's, else the standard one); `help` explains that
// standard.
CustomTextField *portField(QWidget *owner, const QString &label, int port, bool required, const QString &help);

} // namespace pairing_ui

// The body of a pairing dialog: it says when it is done, and whether a device was taken.
class PairingDialogBody : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

Q_SIGNALS:
    // `chosen` when a device was taken over (here or in a dialog opened from here).
    void finished(bool chosen);

protected:
    // The dialog's column: the heading with its close button and the introduction below it.
    QVBoxLayout *beginColumn(const QString &title, const QString &introduction);
    // The closing row, to the right: `actions`, then "Abbrechen" ("cancelButton").
    void addButtonRow(QVBoxLayout *column, const QList<ContainerIconButton *> &actions);
    // The scan dialogs' found devices, the dialog growing and shrinking with what the list shows.
    void addDeviceList(QVBoxLayout *column, NetworkDeviceList *list);
    // The scan dialogs' closing row: "Manuelle Verbindung" ("manualButton") running `openManual`, then
    // "Abbrechen".
    void addManualRow(QVBoxLayout *column, std::optional<IconKind> icon, std::function<void()> openManual);
    // The manual dialogs' closing row: a test button with `testLook` named `testName` running `runTest`,
    // "Übernehmen" ("takeOverButton") running `takeOver`, then "Abbrechen". Returns the test button.
    ContainerIconButton *addTestRow(QVBoxLayout *column, const ContainerIconButton::Options &testLook,
                                    const QString &testName, std::function<void()> runTest,
                                    std::function<void()> takeOver);
    // While a test runs its button reads "Wird getestet..." and cannot be pressed again.
    static void showTestRunning(ContainerIconButton *test, bool testing, const QString &idleText);
    // Finishes as chosen when the dialog `opened` from here took a device.
    void finishWhenChosen(QCoro::Task<bool> opened);
};

// Opens `body` in the shared dialog frame over `context` until it is done; true when it took a device.
QCoro::Task<bool> showPairingDialog(QWidget *context, PairingDialogBody *body);

// What a list of devices found on the network shows and names. Object names are "<kind>ListSection",
// "<kind>List", "<kind>Row" and "<kind>EntryButton"; the row's action button is `actionName`.
struct NetworkDeviceListTexts {
    QString kind;
    QString foundLabel;
    QString hint;
    QString actionName;
    QString actionTip;
    IconKind actionIcon = IconKind::print;
};

// Scans the network for a port and lists the addresses that answered: a turning indicator while it
// scans, the failure in red, or the list with a refresh button, each row choosable and with an action
// (a test) of its own.
class NetworkDeviceList : public QWidget {
    Q_OBJECT

public:
    using Discover = std::function<QCoro::Task<QStringList>(int port)>;

    NetworkDeviceList(NetworkDeviceListTexts texts, Discover discover, QWidget *parent = nullptr);

    // Starts a scan; the answer of an older scan still running is dropped.
    void scan(int port);
    QStringList addresses() const { return m_addresses.value_or(QStringList()); }
    void setActionsEnabled(bool enabled);

Q_SIGNALS:
    void chosen(const QString &address);
    void actionRequested(const QString &address);
    // The refresh button: the owner resets what it shows and calls scan() with its port.
    void refreshRequested();
    // What is shown changed size.
    void changed();

private:
    void render();

    NetworkDeviceListTexts m_texts;
    Discover m_discover;
    std::optional<QStringList> m_addresses;
    QStringList m_renderedAddresses;
    std::optional<QString> m_error;
    bool m_actionsEnabled = true;
    quint64 m_scan = 0;

    BusyIndicator *m_scanIndicator = nullptr;
    QLabel *m_errorLabel = nullptr;
    QWidget *m_listSection = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QScrollArea *m_listScroll = nullptr;
};

} // namespace cash_register_clients
