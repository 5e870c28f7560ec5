/*
 * Lets the user pair a till with a receipt printer, either from a list of addresses found on the
 * network or by typing an address and port. Both dialogs work on their own copy of the services,
 * with gaps filled on construction, and read the port field again each time they scan, test or
 * take over. A choice leaves through the choosePrinter callback first and the finished signal
 * second. The scan dialog can open the manual one on top of itself and finishes too once that one
 * took a printer.
 */
#include "features/cash_register_clients/dialogs/printer_pairing_dialog.h"

#include <QCoroCore>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/shown_error.h"
#include "features/cash_register_clients/dialogs/network_device_list.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/printing/printer_discovery.h"

using namespace pos;

namespace cash_register_clients {

namespace printer_pairing {

// The help text below spells this number out, so the two have to change together.
constexpr int standardPort = 9100;

const QString portHelp = QStringLiteral("Der Standard Port ist 9100. Ändern Sie den Wert nur, wenn Sie sich sicher "
                                        "sind, dass Ihr Drucker nicht auf diesem Port läuft.");

using pairing_ui::paintText;

// Opens with the paired printer's port, or 9100 when none is known. The scan dialog passes
// required as false because printerPortOf turns an empty field into the standard port anyway.
CustomTextField *printerPortField(QWidget *owner, bool required, std::optional<int> current)
{
    return pairing_ui::portField(owner, QStringLiteral("Drucker Port"), current.value_or(standardPort), required,
                                 portHelp);
}

// The scan dialog's test print reports nothing; the transport has logged a failure already.
QCoro::Task<void> quietTestPrint(std::function<QCoro::Task<void>(QString, int)> print, QString address, int port)
{
    // Swallowing the exception ends the task normally, so a failed test print leaves the scan
    // dialog as it was.
    try {
        co_await print(address, port);
    } catch (const std::exception &) {
    }
}

// Turns the outcome of a test print into a value the manual dialog can show: nothing when print
// returned normally, otherwise the error's text. Everything is taken by value because a coroutine
// keeps its parameters across suspension, while a reference could outlive what it points to.
QCoro::Task<std::optional<QString>> checkedTestPrint(std::function<QCoro::Task<void>(QString, int)> print,
                                                     QString address, int port)
{
    try {
        co_await print(address, port);
    } catch (const std::exception &error) {
        co_return shownErrorText(error);
    }
    co_return std::nullopt;
}

} // namespace printer_pairing

// A service that is already set is kept, so a second pass changes nothing. That matters because
// the scan dialog hands its filled set to the manual dialog, which runs it through here again.
PrinterPairingServices withDefaultPrinterServices(PrinterPairingServices services)
{
    if (!services.discoverPrinters)
        services.discoverPrinters = [](int port) -> QCoro::Task<QStringList> {
            co_return co_await discoverPrinters(port);
        };
    if (!services.printTestBon)
        services.printTestBon = [](QString address, int port) -> QCoro::Task<void> {
            // The printer object lives in the coroutine's frame, so it exists until the awaited
            // print has ended.
            NetworkReceiptPrinter printer;
            co_await printer.printTestBon(address, port);
        };
    // Calling an empty std::function throws std::bad_function_call; this callback that does
    // nothing lets choose and takeOver call it without a check.
    if (!services.choosePrinter)
        services.choosePrinter = [](const QString &, int) {
        };
    return services;
}

// Surrounding blanks are ignored and the accepted range is 1 to 65535. For example " 9101 " gives
// 9101, while "", "abc", "0" and "70000" all give 9100.
int printerPortOf(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : printer_pairing::standardPort;
}

// --- scan dialog -----------------------------------------------------------------------------------

PrinterPairingDialog::PrinterPairingDialog(PrinterPairingServices services, QWidget *parent)
    : PairingDialogBody(parent)
    , m_services(withDefaultPrinterServices(std::move(services)))
{
    setObjectName(QStringLiteral("printerPairingDialog"));
    setFixedWidth(600);
    QVBoxLayout *column = beginColumn(
        QStringLiteral("Drucker auswählen"),
        QStringLiteral("Wählen Sie einen in Ihrem Netzwerk verfügbaren ESC/POS kompatiblen Drucker aus. Dieser Drucker "
                       "sollte sich zwischen den einzelnen Kassen Positionen unterscheiden, da die Kassenschublade "
                       "ebenfalls über diesen angesteuert wird."));
    // The field has to exist before the first scan, which takes its port from it.
    m_portField = printer_pairing::printerPortField(this, false, m_services.currentPort);
    column->addWidget(m_portField);
    column->addSpacing(15);

    m_list = new NetworkDeviceList(
        {.kind = QStringLiteral("printer"),
         .foundLabel = QStringLiteral("Im Netzwerk gefundene Drucker:"),
         .hint = QStringLiteral(
             "Scrollen Sie durch die Liste, um den korrekten Drucker zu finden. Testen Sie dann, ob Sie den korrekten "
             "Drucker haben, indem Sie einen Test Bon über den Button rechts drucken. Wenn Sie den richtigen gefunden "
             "haben, klicken Sie auf den Eintrag, um ihn auszuwählen."),
         .actionName = QStringLiteral("testPrintButton"),
         .actionTip = QStringLiteral("Testdruck"),
         .actionIcon = IconKind::print},
        m_services.discoverPrinters, this);
    connect(m_list, &NetworkDeviceList::refreshRequested, this, &PrinterPairingDialog::scan);
    connect(m_list, &NetworkDeviceList::chosen, this, &PrinterPairingDialog::choose);
    // The port is read when the button is pressed, not remembered from the scan. The task gets
    // copies of the print function and the address, and the empty callback means nothing is shown
    // when it ends.
    connect(m_list, &NetworkDeviceList::actionRequested, this, [this](const QString &address) {
        QCoro::connect(
            printer_pairing::quietTestPrint(m_services.printTestBon, address, printerPortOf(m_portField->text())), this,
            [] {});
    });
    addDeviceList(column, m_list);
    column->addSpacing(20);
    addManualRow(column, IconKind::network, [this] { openManual(); });

    // The scan starts once the dialog is up.
    QTimer::singleShot(0, this, &PrinterPairingDialog::scan);
}

QStringList PrinterPairingDialog::foundPrinters() const
{
    return m_list->addresses();
}

void PrinterPairingDialog::scan()
{
    m_list->scan(printerPortOf(m_portField->text()));
}

// The printer is handed over before finished is emitted, so whoever waits for the dialog finds the
// choice already made.
void PrinterPairingDialog::choose(const QString &address)
{
    m_services.choosePrinter(address, printerPortOf(m_portField->text()));
    Q_EMIT finished(true);
}

// The manual dialog starts from the same services, so it shows the paired printer's address and
// port rather than what was typed here. It calls choosePrinter itself; this dialog only has to
// finish after it.
void PrinterPairingDialog::openManual()
{
    finishWhenChosen(showManualPrinterPairingDialog(this, m_services));
}

// --- manual dialog ---------------------------------------------------------------------------------

ManualPrinterPairingDialog::ManualPrinterPairingDialog(PrinterPairingServices services, QWidget *parent)
    : PairingDialogBody(parent)
    , m_services(withDefaultPrinterServices(std::move(services)))
{
    setObjectName(QStringLiteral("manualPrinterPairingDialog"));
    // 100 narrower than the shared dialog frame allows.
    setFixedWidth(dialogConstraits(parent).width() - 100);
    QVBoxLayout *column =
        beginColumn(QStringLiteral("Drucker manuell verbinden"),
                    QStringLiteral("Geben Sie die IP-Adresse und den Port Ihres ESC/POS kompatiblen Druckers manuell "
                                   "ein, falls dieser nicht automatisch im Netzwerk gefunden wird."));
    // The name and the required flag matter to validateForm, which testPrint and takeOver run
    // before they use the text.
    m_addressField = makeField({.label = QStringLiteral("IP-Adresse"),
                                .objectName = QStringLiteral("addressField"),
                                .required = true,
                                .description = QStringLiteral("z.B. 192.168.1.100")},
                               this);
    m_addressField->setText(m_services.currentAddress.value_or(QString()));
    column->addWidget(m_addressField);
    m_portField = printer_pairing::printerPortField(this, true, m_services.currentPort);
    column->addWidget(m_portField);
    column->addSpacing(10);
    // Stays hidden until the first test print has ended, see render.
    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));
    m_resultLabel->setWordWrap(true);
    column->addWidget(m_resultLabel);
    column->addSpacing(20);

    m_testButton = addTestRow(
        column, {.text = QStringLiteral("Testdruck"), .icon = IconKind::print}, QStringLiteral("testPrintButton"),
        [this] { testPrint(); }, [this] { takeOver(); });
    // Sets the idle button text and hides the empty result; it needs the label and the test button
    // created above.
    render();
}

// Runs one test print at a time: the flag is set before the task starts and cleared in its
// callback. A result from an earlier test stays visible until the new one replaces it.
void ManualPrinterPairingDialog::testPrint()
{
    if (m_testing || !validateForm(this))
        return;
    m_testing = true;
    render();
    // Captured by the callback, so the message names the address that was tested even if the field
    // has been edited meanwhile.
    const QString address = m_addressField->text().trimmed();
    // With this dialog as context the callback is dropped when the dialog is gone, so it can use
    // the members freely.
    QCoro::connect(
        printer_pairing::checkedTestPrint(m_services.printTestBon, address, printerPortOf(m_portField->text())), this,
        [this, address](const std::optional<QString> &failure) {
            // An empty failure is the good case. It only says that the data was sent, which is why
            // the message asks the user to look at the printer.
            m_success = !failure;
            m_result = failure ? *failure
                               : QStringLiteral("Testbon wurde an ") + address +
                                     QStringLiteral(" gesendet. Prüfen Sie, ob der Drucker gedruckt hat.");
            m_testing = false;
            render();
        });
}

// No successful test print is needed first; valid fields are enough.
void ManualPrinterPairingDialog::takeOver()
{
    if (!validateForm(this))
        return;
    m_services.choosePrinter(m_addressField->text().trimmed(), printerPortOf(m_portField->text()));
    Q_EMIT finished(true);
}

// Brings the widgets in line with m_testing, m_result and m_success, so it has to run after each
// change to them.
void ManualPrinterPairingDialog::render()
{
    showTestRunning(m_testButton, m_testing, QStringLiteral("Testdruck"));
    m_resultLabel->setVisible(m_result.has_value());
    // m_success has no visible effect while there is no result, because the label is then empty
    // and hidden.
    printer_pairing::paintText(m_resultLabel, m_result.value_or(QString()), pairing_ui::outcomeColor(m_success));
    // The result label appears and wraps over a varying number of lines, so the height has to be
    // worked out again.
    adjustSize();
}

// --- opening ---------------------------------------------------------------------------------------

QCoro::Task<void> showPrinterPairingDialog(QWidget *context, PrinterPairingServices services)
{
    // The answer whether a printer was taken is dropped here; the caller learns of a choice
    // through choosePrinter.
    co_await showPairingDialog(context, new PrinterPairingDialog(std::move(services)));
}

QCoro::Task<bool> showManualPrinterPairingDialog(QWidget *context, PrinterPairingServices services)
{
    co_return co_await showPairingDialog(context, new ManualPrinterPairingDialog(std::move(services)));
}

} // namespace cash_register_clients
