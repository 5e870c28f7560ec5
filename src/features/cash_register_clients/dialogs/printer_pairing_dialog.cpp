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
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "features/pos/printing/network_receipt_printer.h"
#include "features/pos/printing/printer_discovery.h"

namespace printer_pairing {

constexpr int standardPort = 9100;

const QString portHelp = QStringLiteral("Der Standard Port ist 9100. Ändern Sie den Wert nur, wenn Sie sich sicher "
                                        "sind, dass Ihr Drucker nicht auf diesem Port läuft.");

QLabel *mutedText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, themeColors().muted);
    label->setPalette(palette);
    return label;
}

QHBoxLayout *titleRow(const QString &title, QWidget *owner, const std::function<void()> &onClose)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(title, owner);
    label->setObjectName(QStringLiteral("headingLabel"));
    label->setFont(headingStyle.font(owner->font()));
    row->addWidget(label, 1);
    auto *close = new QToolButton(owner);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Schließen"));
    close->setIcon(kitIcon(IconKind::cancel, themeColors().muted));
    close->setIconSize(QSize(26, 26));
    QObject::connect(close, &QToolButton::clicked, owner, onClose);
    row->addWidget(close, 0, Qt::AlignTop);
    return row;
}

CustomTextField *printerPortField(QWidget *owner, bool required)
{
    auto *field = new CustomTextField({.label = QStringLiteral("Drucker Port"),
                                       .keyboardType = CustomKeyboardType::integer,
                                       .required = required,
                                       .description = portHelp},
                                      owner);
    field->setObjectName(QStringLiteral("portField"));
    field->setText(QString::number(standardPort));
    return field;
}

void paintText(QLabel *label, const QString &text, const QColor &color)
{
    // The application's style sheet decides label colours, so the colour goes there too.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    label->setText(text);
}

const QColor green(0xFF4CAF50);
const QColor red(0xFFF44336);

struct PrinterScan {
    QStringList printers;
    std::optional<QString> error;
};

QCoro::Task<PrinterScan> runScan(std::function<QCoro::Task<QStringList>(int)> discover, int port)
{
    PrinterScan result;
    try {
        result.printers = co_await discover(port);
    } catch (const std::exception &error) {
        result.error = QStringLiteral("Exception: ") + QString::fromUtf8(error.what());
    }
    co_return result;
}

// The scan dialog's test print reports nothing; the transport has logged a failure already.
QCoro::Task<void> quietTestPrint(std::function<QCoro::Task<void>(QString, int)> print, QString address, int port)
{
    try {
        co_await print(address, port);
    } catch (const std::exception &) {
    }
}

QCoro::Task<std::optional<QString>> checkedTestPrint(std::function<QCoro::Task<void>(QString, int)> print,
                                                     QString address, int port)
{
    try {
        co_await print(address, port);
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return std::nullopt;
}

} // namespace printer_pairing

PrinterPairingServices withDefaultPrinterServices(PrinterPairingServices services)
{
    if (!services.discoverPrinters)
        services.discoverPrinters = [](int port) -> QCoro::Task<QStringList> {
            co_return co_await discoverPrinters(port);
        };
    if (!services.printTestBon)
        services.printTestBon = [](QString address, int port) -> QCoro::Task<void> {
            NetworkReceiptPrinter printer;
            co_await printer.printTestBon(address, port);
        };
    if (!services.choosePrinter)
        services.choosePrinter = [](const QString &, int) {};
    return services;
}

int printerPortOf(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : printer_pairing::standardPort;
}

// --- scan dialog -----------------------------------------------------------------------------------

PrinterPairingDialog::PrinterPairingDialog(PrinterPairingServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(withDefaultPrinterServices(std::move(services)))
{
    setObjectName(QStringLiteral("printerPairingDialog"));
    setFixedWidth(600);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addLayout(
        printer_pairing::titleRow(QStringLiteral("Drucker auswählen"), this, [this] { Q_EMIT finished(false); }));
    column->addWidget(printer_pairing::mutedText(
        QStringLiteral("Wählen Sie einen in Ihrem Netzwerk verfügbaren ESC/POS kompatiblen Drucker aus. Dieser Drucker "
                       "sollte sich zwischen den einzelnen Kassen Positionen unterscheiden, da die Kassenschublade "
                       "ebenfalls über diesen angesteuert wird."),
        this));
    m_portField = printer_pairing::printerPortField(this, false);
    column->addWidget(m_portField);
    column->addSpacing(15);

    m_scanIndicator = new BusyIndicator(24, this);
    m_scanIndicator->setObjectName(QStringLiteral("scanIndicator"));
    column->addWidget(m_scanIndicator, 0, Qt::AlignHCenter);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("scanErrorLabel"));
    m_errorLabel->setWordWrap(true);
    printer_pairing::paintText(m_errorLabel, QString(), printer_pairing::red);
    column->addWidget(m_errorLabel);

    m_listSection = new QWidget(this);
    m_listSection->setObjectName(QStringLiteral("printerListSection"));
    auto *section = new QVBoxLayout(m_listSection);
    section->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    auto *found = new QLabel(QStringLiteral("Im Netzwerk gefundene Drucker:"), m_listSection);
    found->setObjectName(QStringLiteral("foundLabel"));
    texts->addWidget(found);
    texts->addWidget(printer_pairing::mutedText(
        QStringLiteral("Scrollen Sie durch die Liste um den korrekten Drucker zu finden. Testen Sie dann ob Sie den "
                       "korrekten Drucker haben, indem Sie einen Test Bon über den Button rechts drucken. Wenn Sie den "
                       "richtigen gefunden haben, klicken Sie auf den Eintrag um Ihn auszuwählen."),
        m_listSection));
    header->addLayout(texts, 1);
    auto *refresh = new QToolButton(m_listSection);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setAutoRaise(true);
    refresh->setToolTip(QStringLiteral("Aktualisieren"));
    refresh->setIcon(kitIcon(IconKind::update, themeColors().primary));
    refresh->setIconSize(QSize(24, 24));
    connect(refresh, &QToolButton::clicked, this, [this] {
        m_printers.reset();
        m_error.reset();
        scan();
    });
    header->addWidget(refresh, 0, Qt::AlignTop);
    section->addLayout(header);
    m_listScroll = new QScrollArea(m_listSection);
    m_listScroll->setObjectName(QStringLiteral("printerList"));
    m_listScroll->setWidgetResizable(true);
    m_listScroll->setFrameShape(QFrame::NoFrame);
    m_listScroll->setMaximumHeight(400);
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("scrollContents"));
    m_listLayout = new QVBoxLayout(rows);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->addStretch();
    m_listScroll->setWidget(rows);
    section->addWidget(m_listScroll);
    column->addWidget(m_listSection);
    column->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *manual =
        new ContainerIconButton({.text = QStringLiteral("Manuelle Verbindung"), .icon = IconKind::network}, this);
    manual->setObjectName(QStringLiteral("manualButton"));
    connect(manual, &ContainerIconButton::clicked, this, &PrinterPairingDialog::openManual);
    buttons->addWidget(manual);
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen")}, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &ContainerIconButton::clicked, this, [this] { Q_EMIT finished(false); });
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    render();
    // The scan starts once the dialog is up.
    QTimer::singleShot(0, this, &PrinterPairingDialog::scan);
}

void PrinterPairingDialog::scan()
{
    const quint64 scan = ++m_scan;
    render();
    QCoro::connect(printer_pairing::runScan(m_services.discoverPrinters, printerPortOf(m_portField->text())), this,
                   [this, scan](const printer_pairing::PrinterScan &result) {
                       if (scan != m_scan)
                           return;
                       if (result.error)
                           m_error = result.error;
                       else
                           m_printers = result.printers;
                       render();
                   });
}

void PrinterPairingDialog::choose(const QString &address)
{
    m_services.choosePrinter(address, printerPortOf(m_portField->text()));
    Q_EMIT finished(true);
}

void PrinterPairingDialog::openManual()
{
    const QPointer<PrinterPairingDialog> self(this);
    QCoro::connect(showManualPrinterPairingDialog(this, m_services), this, [self](bool chosen) {
        if (self && chosen)
            Q_EMIT self->finished(true);
    });
}

void PrinterPairingDialog::render()
{
    const bool listed = m_printers.has_value();
    m_scanIndicator->setVisible(!listed && !m_error);
    m_errorLabel->setVisible(!listed && m_error);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_listSection->setVisible(listed);

    // Rows are rebuilt only when the list changed: a render may run inside a row's own click.
    if (m_renderedPrinters != m_printers.value_or(QStringList())) {
        m_renderedPrinters = m_printers.value_or(QStringList());
        while (m_listLayout->count() > 1) {
            QLayoutItem *item = m_listLayout->takeAt(0);
            if (QWidget *row = item->widget()) {
                row->hide();
                row->setParent(nullptr);
                row->deleteLater();
            }
            delete item;
        }
        for (const QString &address : std::as_const(m_renderedPrinters)) {
            auto *row = new QWidget;
            row->setObjectName(QStringLiteral("printerRow"));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *entry = new QPushButton(address, row);
            entry->setObjectName(QStringLiteral("printerEntryButton"));
            entry->setFlat(true);
            entry->setCursor(Qt::PointingHandCursor);
            entry->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
            connect(entry, &QPushButton::clicked, this, [this, address] { choose(address); });
            layout->addWidget(entry, 1);
            auto *test = new QToolButton(row);
            test->setObjectName(QStringLiteral("testPrintButton"));
            test->setAutoRaise(true);
            test->setToolTip(QStringLiteral("Testdruck"));
            test->setIcon(kitIcon(IconKind::print, themeColors().primary));
            connect(test, &QToolButton::clicked, this, [this, address] {
                QCoro::connect(printer_pairing::quietTestPrint(m_services.printTestBon, address,
                                                               printerPortOf(m_portField->text())),
                               this, [] {});
            });
            layout->addWidget(test);
            m_listLayout->insertWidget(m_listLayout->count() - 1, row);
            // Shown now, not on the layout's later turn, so the list's height below counts it.
            row->show();
        }
    }
    // The list shows its rows up to 400 high and scrolls beyond.
    m_listScroll->setMinimumHeight(qMin(400, m_listScroll->widget()->sizeHint().height()));
    adjustSize();
}

// --- manual dialog ---------------------------------------------------------------------------------

ManualPrinterPairingDialog::ManualPrinterPairingDialog(PrinterPairingServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(withDefaultPrinterServices(std::move(services)))
{
    setObjectName(QStringLiteral("manualPrinterPairingDialog"));
    // 100 narrower than the shared dialog frame allows.
    setFixedWidth(dialogConstraits(parent).width() - 100);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addLayout(printer_pairing::titleRow(QStringLiteral("Drucker manuell verbinden"), this,
                                                [this] { Q_EMIT finished(false); }));
    column->addWidget(printer_pairing::mutedText(
        QStringLiteral("Geben Sie die IP-Adresse und den Port Ihres ESC/POS kompatiblen Druckers manuell ein, falls "
                       "dieser nicht automatisch im Netzwerk gefunden wird."),
        this));
    m_addressField = new CustomTextField(
        {.label = QStringLiteral("IP-Adresse"), .required = true, .description = QStringLiteral("z.B. 192.168.1.100")},
        this);
    m_addressField->setObjectName(QStringLiteral("addressField"));
    column->addWidget(m_addressField);
    m_portField = printer_pairing::printerPortField(this, true);
    column->addWidget(m_portField);
    column->addSpacing(10);
    m_resultLabel = new QLabel(this);
    m_resultLabel->setObjectName(QStringLiteral("resultLabel"));
    m_resultLabel->setWordWrap(true);
    column->addWidget(m_resultLabel);
    column->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_testButton = new ContainerIconButton({.text = QStringLiteral("Testdruck"), .icon = IconKind::print}, this);
    m_testButton->setObjectName(QStringLiteral("testPrintButton"));
    connect(m_testButton, &ContainerIconButton::clicked, this, &ManualPrinterPairingDialog::testPrint);
    buttons->addWidget(m_testButton);
    auto *takeOver = new ContainerIconButton({.text = QStringLiteral("Übernehmen")}, this);
    takeOver->setObjectName(QStringLiteral("takeOverButton"));
    connect(takeOver, &ContainerIconButton::clicked, this, &ManualPrinterPairingDialog::takeOver);
    buttons->addWidget(takeOver);
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen")}, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &ContainerIconButton::clicked, this, [this] { Q_EMIT finished(false); });
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    render();
}

void ManualPrinterPairingDialog::testPrint()
{
    if (m_testing || !validateForm(this))
        return;
    m_testing = true;
    render();
    const QString address = m_addressField->text().trimmed();
    QCoro::connect(printer_pairing::checkedTestPrint(m_services.printTestBon, address, printerPortOf(m_portField->text())),
                   this, [this, address](const std::optional<QString> &failure) {
                       m_success = !failure;
                       m_result = failure ? *failure
                                          : QStringLiteral("Testbon wurde an ") + address +
                                                QStringLiteral(" gesendet. Prüfen Sie, ob der Drucker gedruckt hat.");
                       m_testing = false;
                       render();
                   });
}

void ManualPrinterPairingDialog::takeOver()
{
    if (!validateForm(this))
        return;
    m_services.choosePrinter(m_addressField->text().trimmed(), printerPortOf(m_portField->text()));
    Q_EMIT finished(true);
}

void ManualPrinterPairingDialog::render()
{
    m_testButton->setLabel(m_testing ? QStringLiteral("Wird getestet...") : QStringLiteral("Testdruck"));
    m_testButton->setEnabled(!m_testing);
    m_resultLabel->setVisible(m_result.has_value());
    printer_pairing::paintText(m_resultLabel, m_result.value_or(QString()),
                               m_success ? printer_pairing::green : printer_pairing::red);
    adjustSize();
}

// --- opening ---------------------------------------------------------------------------------------

QCoro::Task<void> showPrinterPairingDialog(QWidget *context, PrinterPairingServices services)
{
    auto *body = new PrinterPairingDialog(std::move(services));
    QPointer<CustomDialog> dialog = new CustomDialog(body, context);
    QObject::connect(body, &PrinterPairingDialog::finished, dialog, [dialog](bool chosen) {
        if (dialog)
            dialog->done(chosen ? QDialog::Accepted : QDialog::Rejected);
    });
    dialog->open();
    co_await dialogFinished(dialog);
    if (dialog)
        dialog->deleteLater();
}

QCoro::Task<bool> showManualPrinterPairingDialog(QWidget *context, PrinterPairingServices services)
{
    auto *body = new ManualPrinterPairingDialog(std::move(services));
    QPointer<CustomDialog> dialog = new CustomDialog(body, context);
    QObject::connect(body, &ManualPrinterPairingDialog::finished, dialog, [dialog](bool chosen) {
        if (dialog)
            dialog->done(chosen ? QDialog::Accepted : QDialog::Rejected);
    });
    dialog->open();
    const int result = co_await dialogFinished(dialog);
    if (dialog)
        dialog->deleteLater();
    co_return result == QDialog::Accepted;
}
