#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QStringList>

#include "features/cash_register_clients/dialogs/network_device_list.h"

class ContainerIconButton;
class CustomTextField;
class QLabel;

namespace cash_register_clients {

// What the printer pairing dialogs need from the till editor and the network, replaceable in tests.
struct PrinterPairingServices {
    // The addresses of the local network that accept a connection on the port; empty: discoverPrinters.
    std::function<QCoro::Task<QStringList>(int port)> discoverPrinters;
    // Prints the test receipt; throws when its bytes did not reach the printer. Empty: the network printer.
    std::function<QCoro::Task<void>(QString address, int port)> printTestBon;
    // Takes the chosen printer into the till editor (its ChangeData).
    std::function<void(const QString &address, int port)> choosePrinter;
    // The till's printer as the editor holds it: the dialogs open with its address and port.
    std::optional<QString> currentAddress;
    std::optional<int> currentPort;
};

// Fills the empty services with the real ones.
PrinterPairingServices withDefaultPrinterServices(PrinterPairingServices services);

// A port field that does not hold a port number counts as the standard port 9100.
int printerPortOf(const QString &text);

// Scans the local network for printers; each found address can print a test receipt or be chosen.
class PrinterPairingDialog : public PairingDialogBody {
    Q_OBJECT

public:
    explicit PrinterPairingDialog(PrinterPairingServices services, QWidget *parent = nullptr);

    QStringList foundPrinters() const;

private:
    void scan();
    void choose(const QString &address);
    void openManual();

    PrinterPairingServices m_services;

    CustomTextField *m_portField = nullptr;
    NetworkDeviceList *m_list = nullptr;
};

// Takes a printer address and port typed by hand, with a test print.
class ManualPrinterPairingDialog : public PairingDialogBody {
    Q_OBJECT

public:
    explicit ManualPrinterPairingDialog(PrinterPairingServices services, QWidget *parent = nullptr);

    bool isTesting() const { return m_testing; }

private:
    void testPrint();
    void takeOver();
    void render();

    PrinterPairingServices m_services;
    bool m_testing = false;
    std::optional<QString> m_result;
    bool m_success = false;

    CustomTextField *m_addressField = nullptr;
    CustomTextField *m_portField = nullptr;
    QLabel *m_resultLabel = nullptr;
    ContainerIconButton *m_testButton = nullptr;
};

// Open the dialogs over `context`. The manual one completes with true when the user took a printer.
QCoro::Task<void> showPrinterPairingDialog(QWidget *context, PrinterPairingServices services);
QCoro::Task<bool> showManualPrinterPairingDialog(QWidget *context, PrinterPairingServices services);

} // namespace cash_register_clients
