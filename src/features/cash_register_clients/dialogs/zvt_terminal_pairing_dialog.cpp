/*
 * Lets the user pair a till with a ZVT card terminal, found by a network scan or typed in by hand,
 * and asks for the terminal password along the way. Opening a dialog starts reading the stored
 * password in the background; a test reports its progress as status texts, and taking a terminal
 * starts saving the password, calls chooseTerminal and then emits finished. Each dialog keeps its
 * state in a few members, above all the testing flag and the status text, and render copies them
 * to the widgets after a change. Helpers shared by both dialogs are coroutines that take their
 * arguments by value, so they don't lean on a dialog that may close while they wait.
 */
#include "features/cash_register_clients/dialogs/zvt_terminal_pairing_dialog.h"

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
#include "core/logging/logger.h"
#include "core/utils/shown_error.h"
#include "features/cash_register_clients/dialogs/network_device_list.h"
#include "features/pos/blocs/zvt_frames.h"
#include "features/pos/blocs/zvt_terminal_check.h"

using namespace pos;

namespace cash_register_clients {

namespace zvt_pairing {

// The help text below repeats this number, so change both together.
constexpr int standardPort = 5577;

const QString portHelp = QStringLiteral("Der Standard Port ist 5577. Ändern Sie den Wert nur, wenn Sie sich sicher "
                                        "sind, dass Ihr Terminal nicht auf diesem Port läuft.");
const QString passwordError = QStringLiteral("Das Terminal-Passwort muss aus sechs Ziffern bestehen.");

// Always a required field, in the scan dialog as well, and preset to 5577 when no terminal is
// paired yet.
CustomTextField *portField(QWidget *owner, std::optional<int> current)
{
    return pairing_ui::portField(owner, QStringLiteral("Terminal Port"), current.value_or(standardPort), true,
                                 portHelp);
}

// The six-digit terminal password of this workstation, masked with a reveal button.
CustomTextField *passwordField(QWidget *owner)
{
    // The length limit only stops a seventh character; whether the password is acceptable is
    // decided by passwordProblem.
    CustomTextField *field = makeField({.label = QStringLiteral("Terminal-Passwort"),
                                        .objectName = QStringLiteral("passwordField"),
                                        .keyboardType = CustomKeyboardType::integer,
                                        .required = true,
                                        .obscureText = true,
                                        .revealToggle = true,
                                        .maxLength = 6},
                                       owner);
    return field;
}

// Both dialogs ask for the terminal's port (the paired one's at first) and this workstation's password,
// in that order.
void addPortAndPassword(QVBoxLayout *column, QWidget *owner, std::optional<int> current, CustomTextField *&port,
                        CustomTextField *&password)
{
    // port and password are references to the dialog's own members, so both are set once this
    // returns. The scan, the test and fillPassword rely on that.
    port = portField(owner, current);
    column->addWidget(port);
    password = passwordField(owner);
    column->addWidget(password);
    column->addSpacing(15);
}

// Returns nothing for a valid password, otherwise the text to show. The callers put "Fehler: " in
// front, which also makes zvtStatusColor paint it red.
std::optional<QString> passwordProblem(const CustomTextField *field)
{
    if (zvt::isValidPassword(field->text()))
        return std::nullopt;
    return passwordError;
}

// Puts the stored password into the field once it has been read. The QPointer becomes null if the
// dialog, and the field with it, is destroyed during the wait.
QCoro::Task<void> fillPassword(QPointer<CustomTextField> field, std::function<QCoro::Task<QString>()> read)
{
    QString password;
    try {
        password = co_await read();
    } catch (const std::exception &error) {
        // A failed read is only logged: the field stays as it is and the user can type the
        // password.
        logger().warning(QStringLiteral("ZVT password could not be read: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    // Reading may take a while, so anything the user has typed by then wins over the stored
    // password.
    if (field && field->text().isEmpty())
        field->setText(password);
}

// Runs the terminal test and turns a thrown error into a failed result. The services are a copy in
// the coroutine's frame, which keeps the testTerminal function alive until the test has ended.
QCoro::Task<bool> runTest(ZvtPairingServices services, QString host, int port, QString password,
                          std::function<void(const QString &)> progress)
{
    try {
        co_return co_await services.testTerminal(host, port, password, progress);
    } catch (const std::exception &error) {
        // Reported before the task completes, so the status already holds the reason when the
        // dialog's callback clears its testing flag.
        progress(QStringLiteral("Fehler: ") + shownErrorText(error));
        co_return false;
    }
}

// A failed save is logged and goes no further, so it does not stop the terminal from being taken
// over.
QCoro::Task<void> savePassword(ZvtPairingServices services, QString password)
{
    try {
        co_await services.savePassword(password);
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Speichern des Terminal-Passworts: ") +
                           QString::fromUtf8(error.what()),
                       QString::fromUtf8(error.what()));
    }
}

void paintStatus(QLabel *label, const QString &status, std::optional<bool> passed)
{
    pairing_ui::paintText(label, status, zvtStatusColor(status, passed));
}

// The test's progress: a busy indicator and the status line beside it.
QHBoxLayout *testStatusRow(QWidget *owner, BusyIndicator *&indicator, QLabel *&label)
{
    auto *row = new QHBoxLayout;
    indicator = new BusyIndicator(18, owner);
    indicator->setObjectName(QStringLiteral("testIndicator"));
    row->addWidget(indicator);
    label = new QLabel(owner);
    label->setObjectName(QStringLiteral("statusLabel"));
    label->setWordWrap(true);
    // The stretch gives the label all the width the indicator leaves, so long texts wrap there.
    row->addWidget(label, 1);
    return row;
}

} // namespace zvt_pairing

// Services that are already set are kept, so passing a filled set from the scan dialog to the
// manual one is harmless. discoverTerminals and chooseTerminal are not filled here and stay as the
// caller provided them.
ZvtPairingServices withDefaultZvtServices(ZvtPairingServices services)
{
    if (!services.testTerminal)
        services.testTerminal = [](QString host, int port, QString password,
                                   std::function<void(const QString &)> progress) -> QCoro::Task<bool> {
            ZvtTerminalCheckOptions options;
            // The check asks for its password through a function; this one answers with the
            // password typed in the dialog instead of the stored one, so a new password can be
            // tried before it is saved.
            options.client.password = [password]() -> QCoro::Task<QString> {
                co_return QString(password);
            };
            co_return co_await testZvtTerminal(host, port, progress, options);
        };
    if (!services.readPassword)
        services.readPassword = &storedZvtPassword;
    if (!services.savePassword)
        services.savePassword = &storeZvtPassword;
    return services;
}

// Text that is not a whole number counts as the standard port: " 5578 " gives 5578, while "" and
// "abc" give 5577.
int zvtPortOf(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok ? port : zvt_pairing::standardPort;
}

// Picks the colour of a status line. A known outcome decides alone, so a text containing
// "erfolgreich" is still red when passed is false. Without an outcome the wording decides, and a
// text with none of the key words, such as a progress step, gets the normal text colour.
QColor zvtStatusColor(const QString &status, std::optional<bool> passed)
{
    if (passed)
        return pairing_ui::outcomeColor(*passed);
    // These key words have to match the German status texts; rewording a status can change its
    // colour.
    if (status.contains(QStringLiteral("erfolgreich")))
        return pairing_ui::outcomeColor(true);
    if (status.contains(QStringLiteral("Fehler")) || status.contains(QStringLiteral("fehlgeschlagen")))
        return pairing_ui::outcomeColor(false);
    return themeColors().onSurface;
}

// --- scan dialog -----------------------------------------------------------------------------------

ZvtTerminalPairingDialog::ZvtTerminalPairingDialog(ZvtPairingServices services, QWidget *parent)
    : PairingDialogBody(parent)
    , m_services(withDefaultZvtServices(std::move(services)))
{
    setObjectName(QStringLiteral("zvtTerminalPairingDialog"));
    setFixedWidth(600);
    QVBoxLayout *column =
        beginColumn(QStringLiteral("ZVT Terminal auswählen"),
                    QStringLiteral("Wählen Sie ein in Ihrem Netzwerk verfügbares ZVT-kompatibles Kartenterminal aus. "
                                   "Dieses Terminal wird für Kartenzahlungen an dieser Kassenposition verwendet."));
    // Both fields come before the list because the scan, the row test and the choice read them.
    zvt_pairing::addPortAndPassword(column, this, m_services.currentPort, m_portField, m_passwordField);

    m_list = new NetworkDeviceList(
        {.kind = QStringLiteral("terminal"),
         .foundLabel = QStringLiteral("Im Netzwerk gefundene Terminals:"),
         .hint = QStringLiteral(
             "Scrollen Sie durch die Liste, um das korrekte Terminal zu finden. Testen Sie dann, ob Sie das richtige "
             "Terminal haben, indem Sie einen Test über den Button rechts durchführen. Wenn Sie das richtige gefunden "
             "haben, klicken Sie auf den Eintrag, um ihn auszuwählen."),
         .actionName = QStringLiteral("testTerminalButton"),
         .actionTip = QStringLiteral("Terminal testen"),
         .actionIcon = IconKind::creditCard},
        m_services.discoverTerminals, this);
    // The old status belongs to a test made before the refresh, so it is cleared first;
    // loadTerminals then renders and scans again.
    connect(m_list, &NetworkDeviceList::refreshRequested, this, [this] {
        m_status.reset();
        loadTerminals();
    });
    connect(m_list, &NetworkDeviceList::chosen, this, &ZvtTerminalPairingDialog::choose);
    connect(m_list, &NetworkDeviceList::actionRequested, this, &ZvtTerminalPairingDialog::testTerminal);
    addDeviceList(column, m_list);

    column->addLayout(zvt_pairing::testStatusRow(this, m_testIndicator, m_statusLabel));
    column->addSpacing(20);

    addManualRow(column, std::nullopt, [this] { openManual(); });

    // Not waited for: the dialog opens at once and the password appears when it has been read.
    QCoro::connect(zvt_pairing::fillPassword(m_passwordField, m_services.readPassword), this, [] {});
    // render touches the list, the indicator and the status label, so it can only run after all of
    // them exist.
    render();
    // The scan starts once the dialog is up.
    QTimer::singleShot(0, this, &ZvtTerminalPairingDialog::loadTerminals);
}

QStringList ZvtTerminalPairingDialog::foundHosts() const
{
    return m_list->addresses();
}

// Takes the port from the field at this moment, so a changed port is used from the next refresh
// on.
void ZvtTerminalPairingDialog::loadTerminals()
{
    render();
    m_list->scan(zvtPortOf(m_portField->text()));
}

void ZvtTerminalPairingDialog::setStatus(const QString &status)
{
    m_status = status;
    render();
}

// Tests one found terminal, one test at a time. The running check comes first so that a second
// request cannot replace the status of the test in progress.
void ZvtTerminalPairingDialog::testTerminal(const QString &host)
{
    if (m_testing)
        return;
    if (const std::optional<QString> problem = zvt_pairing::passwordProblem(m_passwordField)) {
        setStatus(QStringLiteral("Fehler: ") + *problem);
        return;
    }
    m_testing = true;
    // Clears the last test's text, so the status row stays hidden until the new test reports
    // something.
    m_status.reset();
    render();
    // The progress function is held by the test's coroutine and may be called after the dialog was
    // closed, hence the guarded pointer instead of a plain this.
    const QPointer<ZvtTerminalPairingDialog> self(this);
    const std::function<void(const QString &)> progress = [self](const QString &text) {
        if (self)
            self->setStatus(text);
    };
    // The result itself is ignored: the last progress text stays on screen and its wording gives
    // the colour. The callback only runs while the dialog exists.
    QCoro::connect(
        zvt_pairing::runTest(m_services, host, zvtPortOf(m_portField->text()), m_passwordField->text(), progress), this,
        [this](bool) {
            m_testing = false;
            render();
        });
}

// Needs a valid password but no test beforehand. With a bad password the dialog stays open and
// shows the problem.
void ZvtTerminalPairingDialog::choose(const QString &host)
{
    if (const std::optional<QString> problem = zvt_pairing::passwordProblem(m_passwordField)) {
        setStatus(QStringLiteral("Fehler: ") + *problem);
        return;
    }
    // Started but not awaited; the task has its own copies of the services and the password, so
    // closing the dialog right after does not take them away.
    QCoro::connect(zvt_pairing::savePassword(m_services, m_passwordField->text()), this, [] {});
    m_services.chooseTerminal(host, zvtPortOf(m_portField->text()));
    Q_EMIT finished(true);
}

// The manual dialog saves the password and calls chooseTerminal itself, so this one only finishes
// when that happened. A password typed here is not passed on.
void ZvtTerminalPairingDialog::openManual()
{
    finishWhenChosen(showManualZvtTerminalPairingDialog(this, m_services));
}

void ZvtTerminalPairingDialog::render()
{
    m_list->setActionsEnabled(!m_testing);
    // Needs a status as well as a running test, so the indicator never turns beside an empty line.
    m_testIndicator->setVisible(m_status && m_testing);
    m_statusLabel->setVisible(m_status.has_value());
    // No outcome is stored in this dialog, so the colour comes from the words of the status.
    zvt_pairing::paintStatus(m_statusLabel, m_status.value_or(QString()), std::nullopt);
    adjustSize();
}

// --- manual dialog ---------------------------------------------------------------------------------

ManualZvtTerminalPairingDialog::ManualZvtTerminalPairingDialog(ZvtPairingServices services, QWidget *parent)
    : PairingDialogBody(parent)
    , m_services(withDefaultZvtServices(std::move(services)))
{
    setObjectName(QStringLiteral("manualZvtTerminalPairingDialog"));
    setFixedWidth(680);
    QVBoxLayout *column =
        beginColumn(QStringLiteral("ZVT Terminal manuell verbinden"),
                    QStringLiteral("Geben Sie die IP-Adresse und den Port Ihres ZVT-kompatiblen Kartenterminals "
                                   "manuell ein, falls dieses nicht automatisch im Netzwerk gefunden wird."));
    // Opens with the paired terminal's address, or empty when there is none.
    m_addressField = makeField({.label = QStringLiteral("IP-Adresse"),
                                .objectName = QStringLiteral("addressField"),
                                .required = true,
                                .hintText = QStringLiteral("z.B. 192.168.1.100")},
                               this);
    m_addressField->setText(m_services.currentAddress.value_or(QString()));
    column->addWidget(m_addressField);
    zvt_pairing::addPortAndPassword(column, this, m_services.currentPort, m_portField, m_passwordField);

    column->addLayout(zvt_pairing::testStatusRow(this, m_testIndicator, m_statusLabel));
    column->addSpacing(20);

    m_testButton = addTestRow(
        column, {.text = QStringLiteral("Terminal testen")}, QStringLiteral("testButton"), [this] { testConnection(); },
        [this] { takeOver(); });

    // As the field is filled later, a test started before that finds it empty and reports the
    // password as missing its six digits.
    QCoro::connect(zvt_pairing::fillPassword(m_passwordField, m_services.readPassword), this, [] {});
    render();
}

// Checks the form and the password without stopping at the first problem, so the user sees the
// field errors and the password message together. When all is valid it leaves the status
// untouched.
bool ManualZvtTerminalPairingDialog::fieldsValid()
{
    bool valid = validateForm(this);
    if (const std::optional<QString> problem = zvt_pairing::passwordProblem(m_passwordField)) {
        m_status = QStringLiteral("Fehler: ") + *problem;
        // Marks the message as a failure; without this the outcome of an earlier successful test
        // would paint it green.
        m_passed = false;
        render();
        valid = false;
    }
    return valid;
}

void ManualZvtTerminalPairingDialog::testConnection()
{
    // The flag is checked first because fieldsValid may write to the status, which belongs to the
    // running test.
    if (m_testing || !fieldsValid())
        return;
    m_testing = true;
    m_status.reset();
    // Forgets the previous outcome together with its text, so neither shows up again during the
    // new test.
    m_passed.reset();
    render();
    const QPointer<ManualZvtTerminalPairingDialog> self(this);
    // Guarded for the same reason as in the scan dialog: the test can report after this dialog has
    // gone.
    const std::function<void(const QString &)> progress = [self](const QString &text) {
        if (!self)
            return;
        self->m_status = text;
        self->render();
    };
    QCoro::connect(zvt_pairing::runTest(m_services, m_addressField->text().trimmed(), zvtPortOf(m_portField->text()),
                                        m_passwordField->text(), progress),
                   this, [this](bool passed) {
                       // Outcome and flag are set before the one render call, so the last status
                       // text gets its final colour in the same step that frees the button.
                       m_passed = passed;
                       m_testing = false;
                       render();
                   });
}

// Follows the order of the scan dialog's choose: start the save, hand over the terminal, then
// finish. A test is not required.
void ManualZvtTerminalPairingDialog::takeOver()
{
    if (!fieldsValid())
        return;
    QCoro::connect(zvt_pairing::savePassword(m_services, m_passwordField->text()), this, [] {});
    m_services.chooseTerminal(m_addressField->text().trimmed(), zvtPortOf(m_portField->text()));
    Q_EMIT finished(true);
}

void ManualZvtTerminalPairingDialog::render()
{
    showTestRunning(m_testButton, m_testing, QStringLiteral("Terminal testen"));
    m_testIndicator->setVisible(m_status && m_testing);
    m_statusLabel->setVisible(m_status.has_value());
    // While a test runs the words decide the colour; afterwards the outcome does. A last text
    // without a key word is neutral during the test and turns red once the test returns false.
    zvt_pairing::paintStatus(m_statusLabel, m_status.value_or(QString()), m_testing ? std::nullopt : m_passed);
    adjustSize();
}

// --- opening ---------------------------------------------------------------------------------------

QCoro::Task<void> showZvtTerminalPairingDialog(QWidget *context, ZvtPairingServices services)
{
    // Whether a terminal was taken is not returned here; the choice reaches the caller through
    // chooseTerminal.
    co_await showPairingDialog(context, new ZvtTerminalPairingDialog(std::move(services)));
}

// Unlike the function above it passes the answer on, because the scan dialog needs it to decide
// whether to finish as well.
QCoro::Task<bool> showManualZvtTerminalPairingDialog(QWidget *context, ZvtPairingServices services)
{
    co_return co_await showPairingDialog(context, new ManualZvtTerminalPairingDialog(std::move(services)));
}

} // namespace cash_register_clients
