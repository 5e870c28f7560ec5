#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QStringList>

#include "features/cash_register_clients/dialogs/network_device_list.h"

class BusyIndicator;
class ContainerIconButton;
class CustomTextField;
class QLabel;

namespace cash_register_clients {

// What the terminal pairing dialogs need from the till editor and the network, replaceable in tests.
struct ZvtPairingServices {
    // The addresses of the local network that accept a connection on the port (the printer scan).
    std::function<QCoro::Task<QStringList>(int port)> discoverTerminals;
    // Takes the chosen terminal's address and port into the till editor (its ChangeData).
    std::function<void(const QString &address, int port)> chooseTerminal;
    // The pairing test with the typed password; empty: testZvtTerminal.
    std::function<QCoro::Task<bool>(QString host, int port, QString password,
                                    std::function<void(const QString &)> progress)>
        testTerminal;
    // The workstation's terminal password; empty: the secure key store.
    std::function<QCoro::Task<QString>()> readPassword;
    std::function<QCoro::Task<void>(QString password)> savePassword;
    // The till's terminal as the editor holds it: the dialogs open with its address and port.
    std::optional<QString> currentAddress;
    std::optional<int> currentPort;
};

// Fills the empty services with the real ones.
ZvtPairingServices withDefaultZvtServices(ZvtPairingServices services);

// A port field that does not read as a whole number counts as the standard port.
int zvtPortOf(const QString &text);

// Colour of a test's status text: success green, failure red, otherwise the normal text colour.
QColor zvtStatusColor(const QString &status, std::optional<bool> passed);

// Scans the local network for terminals and lets the user test one and pick it.
class ZvtTerminalPairingDialog : public PairingDialogBody {
    Q_OBJECT

public:
    explicit ZvtTerminalPairingDialog(ZvtPairingServices services, QWidget *parent = nullptr);

    QStringList foundHosts() const;
    bool isTesting() const { return m_testing; }

private:
    void loadTerminals();
    void testTerminal(const QString &host);
    void choose(const QString &host);
    void openManual();
    void render();
    void setStatus(const QString &status);

    ZvtPairingServices m_services;
    std::optional<QString> m_status;
    bool m_testing = false;

    CustomTextField *m_portField = nullptr;
    CustomTextField *m_passwordField = nullptr;
    NetworkDeviceList *m_list = nullptr;
    BusyIndicator *m_testIndicator = nullptr;
    QLabel *m_statusLabel = nullptr;
};

// Takes a terminal address and port typed by hand, with the pairing test.
class ManualZvtTerminalPairingDialog : public PairingDialogBody {
    Q_OBJECT

public:
    explicit ManualZvtTerminalPairingDialog(ZvtPairingServices services, QWidget *parent = nullptr);

    bool isTesting() const { return m_testing; }

private:
    bool fieldsValid();
    void testConnection();
    void takeOver();
    void render();

    ZvtPairingServices m_services;
    bool m_testing = false;
    std::optional<QString> m_status;
    std::optional<bool> m_passed;

    CustomTextField *m_addressField = nullptr;
    CustomTextField *m_portField = nullptr;
    CustomTextField *m_passwordField = nullptr;
    BusyIndicator *m_testIndicator = nullptr;
    QLabel *m_statusLabel = nullptr;
    ContainerIconButton *m_testButton = nullptr;
};

// Open the dialogs over `context`. The manual one completes with true when the user took over an
// address.
QCoro::Task<void> showZvtTerminalPairingDialog(QWidget *context, ZvtPairingServices services);
QCoro::Task<bool> showManualZvtTerminalPairingDialog(QWidget *context, ZvtPairingServices services);

} // namespace cash_register_clients
