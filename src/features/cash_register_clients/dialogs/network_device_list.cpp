/*
 * Searches the local network for devices, lists the addresses found and provides the building
 * blocks of the pairing dialogs around that list. A scan runs as a coroutine that turns failures
 * into a German sentence; its result lands in the widget's address list or error, and render shows
 * whichever applies. Clicks on a row leave the widget as signals, and refreshing is also only
 * requested, so the owner has to call scan again. PairingDialogBody assembles title, list and
 * buttons in one column and reports its end through finished, which showPairingDialog awaits.
 */
#include "features/cash_register_clients/dialogs/network_device_list.h"

#include <QCoroCore>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/answering_dialog.h"
#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/discard_widget.h"
#include "components/form_fields.h"
#include "components/header_buttons.h"
#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "core/utils/shown_error.h"
#include "features/pos/printing/printer_discovery.h"

namespace cash_register_clients {

namespace pairing_ui {

// Plain text format keeps Qt from interpreting characters such as < in `text` as markup.
QLabel *mutedText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    setTextColor(label, themeColors().muted);
    return label;
}

// The returned layout has no parent yet, so the caller must add it to one. The title takes all
// spare width, and the close button stays at the top when the title is taller than it.
QHBoxLayout *titleRow(const QString &title, QWidget *owner, const std::function<void()> &onClose)
{
    auto *row = new QHBoxLayout;
    auto *label = new QLabel(title, owner);
    label->setObjectName(QStringLiteral("headingLabel"));
    label->setFont(headingStyle.font(owner->font()));
    row->addWidget(label, 1);
    row->addWidget(headingCloseButton(owner, onClose), 0, Qt::AlignTop);
    return row;
}

// Sets the colour a second time as a style sheet. QColor::name() gives it without alpha, so
// 0xFFF44336 becomes "#f44336".
void paintText(QLabel *label, const QString &text, const QColor &color)
{
    setTextColor(label, color);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    label->setText(text);
}

QColor outcomeColor(bool passed)
{
    static const QColor green(0xFF4CAF50);
    static const QColor red(0xFFF44336);
    return passed ? green : red;
}

CustomTextField *portField(QWidget *owner, const QString &label, int port, bool required, const QString &help)
{
    CustomTextField *field = makeField({.label = label,
                                        .objectName = QStringLiteral("portField"),
                                        .keyboardType = CustomKeyboardType::integer,
                                        .required = required,
                                        .description = help},
                                       owner);
    // QString::number adds no group separators, so port 8080 appears as "8080" and stays readable
    // as an integer.
    field->setText(QString::number(port));
    return field;
}

} // namespace pairing_ui

namespace {

const QColor networkListRed(0xFFF44336);

// With an error set, `addresses` is empty. An empty list without an error is a successful scan
// that found nothing.
struct NetworkScanResult {
    QStringList addresses;
    std::optional<QString> error; // a German sentence for the user
};

// A free function with its own copy of `discover`, so a running scan does not reach into a list
// widget that may be destroyed meanwhile. Standard exceptions become part of the result, which
// spares the caller a failure path of its own.
QCoro::Task<NetworkScanResult> runNetworkScan(NetworkDeviceList::Discover discover, int port)
{
    NetworkScanResult result;
    try {
        // Handlers are tried in order, so the one for the missing network has to stay ahead of the
        // general one, which would otherwise replace its advice with a general sentence.
        result.addresses = co_await discover(port);
    } catch (const pos::NoLocalNetworkAddress &) {
        result.error = QStringLiteral("Dieser Arbeitsplatz ist mit keinem lokalen Netzwerk verbunden, daher kann nicht "
                                      "nach Geräten gesucht werden. Verbinden Sie ihn mit dem Netzwerk des Geräts oder "
                                      "geben Sie die Adresse über „Manuelle Verbindung“ ein.");
    } catch (const std::exception &error) {
        // The log keeps the failure's own words; the user reads what failed in German.
        logger().warning(QStringLiteral("Network scan failed: ") + QString::fromUtf8(error.what()));
        // A failure without German words of its own (the system's, in English) is told without them.
        if (dynamic_cast<const WorkerWorded *>(&error))
            result.error = shownErrorText(error);
        else
            result.error = QStringLiteral("Die Suche im Netzwerk ist fehlgeschlagen.");
    }
    co_return result;
}

} // namespace

// Builds the indicator, error label and list section once; afterwards render only switches their
// visibility and replaces the rows.
NetworkDeviceList::NetworkDeviceList(NetworkDeviceListTexts texts, Discover discover, QWidget *parent)
    : QWidget(parent)
    , m_texts(std::move(texts))
    , m_discover(std::move(discover))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scanIndicator = new BusyIndicator(24, this);
    m_scanIndicator->setObjectName(QStringLiteral("scanIndicator"));
    column->addWidget(m_scanIndicator, 0, Qt::AlignHCenter);
    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("scanErrorLabel"));
    m_errorLabel->setWordWrap(true);
    pairing_ui::paintText(m_errorLabel, QString(), networkListRed);
    column->addWidget(m_errorLabel);

    m_listSection = new QWidget(this);
    // Object names are composed from `kind`: "printer" would give "printerListSection",
    // "printerList", "printerRow" and "printerEntryButton".
    m_listSection->setObjectName(m_texts.kind + QStringLiteral("ListSection"));
    auto *section = new QVBoxLayout(m_listSection);
    section->setContentsMargins(0, 0, 0, 0);
    auto *header = new QHBoxLayout;
    auto *headerTexts = new QVBoxLayout;
    auto *found = new QLabel(m_texts.foundLabel, m_listSection);
    found->setObjectName(QStringLiteral("foundLabel"));
    headerTexts->addWidget(found);
    headerTexts->addWidget(pairing_ui::mutedText(m_texts.hint, m_listSection));
    header->addLayout(headerTexts, 1);
    auto *refresh = iconToolButton(kitIcon(IconKind::update, themeColors().primary), QStringLiteral("refreshButton"),
                                   QStringLiteral("Aktualisieren"), 24, m_listSection);
    // Only forgets the last result and asks for a new scan. Nothing is redrawn here: the old rows
    // stay visible until the owner calls scan, whose first render switches to the indicator.
    connect(refresh, &QToolButton::clicked, this, [this] {
        m_addresses.reset();
        m_error.reset();
        Q_EMIT refreshRequested();
    });
    header->addWidget(refresh, 0, Qt::AlignTop);
    section->addLayout(header);
    m_listScroll = framelessScrollArea(m_listSection, m_texts.kind + QStringLiteral("List"));
    m_listScroll->setMaximumHeight(400);
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("scrollContents"));
    m_listLayout = new QVBoxLayout(rows);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item for good. It keeps the rows at the top, and render relies
    // on it when clearing and inserting rows.
    m_listLayout->addStretch();
    m_listScroll->setWidget(rows);
    section->addWidget(m_listScroll);
    column->addWidget(m_listSection);
    // With neither addresses nor an error yet, this first render shows the indicator even before a
    // scan has started.
    render();
}

// Each scan takes a new number, and only the latest may deliver. If scan 2 starts while scan 1 is
// running, the result of 1 is dropped because 1 no longer equals m_scan. The previous result is
// not cleared here but in the refresh handler, so a scan started otherwise leaves a shown list
// standing while it runs.
void NetworkDeviceList::scan(int port)
{
    const quint64 scan = ++m_scan;
    render();
    // `this` is the context object, so the callback is not run once the list has been destroyed.
    QCoro::connect(runNetworkScan(m_discover, port), this, [this, scan](const NetworkScanResult &result) {
        if (scan != m_scan)
            return;
        if (result.error)
            m_error = result.error;
        else
            m_addresses = result.addresses;
        render();
    });
}

// The value is also remembered, because rows built by a later render take their initial state from
// it.
void NetworkDeviceList::setActionsEnabled(bool enabled)
{
    m_actionsEnabled = enabled;
    for (QToolButton *action : m_listScroll->findChildren<QToolButton *>(m_texts.actionName))
        action->setEnabled(enabled);
}

// Shows exactly one of three things: the list if there are addresses, even an empty list, else the
// error, else the indicator. Addresses win over an error when both are set.
void NetworkDeviceList::render()
{
    const bool listed = m_addresses.has_value();
    m_scanIndicator->setVisible(!listed && !m_error);
    m_errorLabel->setVisible(!listed && m_error);
    m_errorLabel->setText(m_error.value_or(QString()));
    m_listSection->setVisible(listed);

    // Rows are rebuilt only when the list changed: a render may run inside a row's own click.
    if (m_renderedAddresses != m_addresses.value_or(QStringList())) {
        // No result counts as an empty list here. After a refresh the first render therefore
        // removes the old rows, and the render with the new result builds them afresh.
        m_renderedAddresses = m_addresses.value_or(QStringList());
        // Stops at one item, which is the trailing stretch.
        while (m_listLayout->count() > 1) {
            // takeAt hands the item over to the caller. Deleting a layout item does not delete its
            // widget, so the two are disposed of separately.
            QLayoutItem *item = m_listLayout->takeAt(0);
            discardWidget(item->widget());
            delete item;
        }
        for (const QString &address : std::as_const(m_renderedAddresses)) {
            auto *row = new QWidget;
            row->setObjectName(m_texts.kind + QStringLiteral("Row"));
            auto *layout = new QHBoxLayout(row);
            layout->setContentsMargins(0, 0, 0, 0);
            auto *entry = new QPushButton(address, row);
            entry->setObjectName(m_texts.kind + QStringLiteral("EntryButton"));
            entry->setFlat(true);
            entry->setCursor(Qt::PointingHandCursor);
            entry->setStyleSheet(QStringLiteral("text-align: left; padding: 8px;"));
            // The address is captured by value: the loop variable refers into m_renderedAddresses,
            // which a later render replaces.
            connect(entry, &QPushButton::clicked, this, [this, address] { Q_EMIT chosen(address); });
            layout->addWidget(entry, 1);
            auto *action = new QToolButton(row);
            action->setObjectName(m_texts.actionName);
            action->setAutoRaise(true);
            action->setToolTip(m_texts.actionTip);
            action->setIcon(kitIcon(m_texts.actionIcon, themeColors().primary));
            action->setEnabled(m_actionsEnabled);
            connect(action, &QToolButton::clicked, this, [this, address] { Q_EMIT actionRequested(address); });
            layout->addWidget(action);
            // Inserts ahead of the stretch: the first row finds a count of 1 and goes to index 0,
            // the second a count of 2 and goes to index 1, so the order of the scan is kept.
            m_listLayout->insertWidget(m_listLayout->count() - 1, row);
            // Shown now, not on the layout's later turn, so the list's height below counts it.
            row->show();
        }
    }
    // The list shows its rows up to 400 high and scrolls beyond.
    m_listScroll->setMinimumHeight(qMin(400, m_listScroll->widget()->sizeHint().height()));
    // Sent on each render, even if the rows stayed the same, because showing or hiding the
    // sections also changes the height.
    Q_EMIT changed();
}

// Installs the dialog's only top-level layout, so call it once and before the add functions, which
// take the returned column. The close button ends the dialog with false, just as cancelling does.
QVBoxLayout *PairingDialogBody::beginColumn(const QString &title, const QString &introduction)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->addLayout(pairing_ui::titleRow(title, this, [this] { Q_EMIT finished(false); }));
    column->addWidget(pairing_ui::mutedText(introduction, this));
    return column;
}

// The leading stretch pushes the buttons to the right, and the cancel button follows whatever
// `actions` holds.
void PairingDialogBody::addButtonRow(QVBoxLayout *column, const QList<ContainerIconButton *> &actions)
{
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (ContainerIconButton *action : actions)
        buttons->addWidget(action);
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen")}, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &ContainerIconButton::clicked, this, [this] { Q_EMIT finished(false); });
    buttons->addWidget(cancel);
    column->addLayout(buttons);
}

void PairingDialogBody::addDeviceList(QVBoxLayout *column, NetworkDeviceList *list)
{
    // Lets the body follow the list's height, which changes when a scan starts, fails or delivers
    // rows.
    connect(list, &NetworkDeviceList::changed, this, [this] { adjustSize(); });
    column->addWidget(list);
}

void PairingDialogBody::addManualRow(QVBoxLayout *column, std::optional<IconKind> icon,
                                     std::function<void()> openManual)
{
    auto *manual = new ContainerIconButton({.text = QStringLiteral("Manuelle Verbindung"), .icon = icon}, this);
    manual->setObjectName(QStringLiteral("manualButton"));
    connect(manual, &ContainerIconButton::clicked, this, std::move(openManual));
    addButtonRow(column, {manual});
}

// Neither button ends the dialog by itself; `takeOver` has to do that. The test button is returned
// so the caller can hand it to showTestRunning.
ContainerIconButton *PairingDialogBody::addTestRow(QVBoxLayout *column, const ContainerIconButton::Options &testLook,
                                                   const QString &testName, std::function<void()> runTest,
                                                   std::function<void()> takeOver)
{
    auto *test = new ContainerIconButton(testLook, this);
    test->setObjectName(testName);
    connect(test, &ContainerIconButton::clicked, this, std::move(runTest));
    auto *takeOverButton = new ContainerIconButton({.text = QStringLiteral("Übernehmen")}, this);
    takeOverButton->setObjectName(QStringLiteral("takeOverButton"));
    connect(takeOverButton, &ContainerIconButton::clicked, this, std::move(takeOver));
    addButtonRow(column, {test, takeOverButton});
    return test;
}

// The button is disabled during a test so that a second click cannot start another one. `idleText`
// should match the label given to addTestRow, or the button reads differently after its first
// test.
void PairingDialogBody::showTestRunning(ContainerIconButton *test, bool testing, const QString &idleText)
{
    test->setLabel(testing ? QStringLiteral("Wird getestet...") : idleText);
    test->setEnabled(!testing);
}

// Waits for a dialog opened on top of this one. A positive answer ends this dialog as well; a
// negative one leaves it open, so the user can pick another way.
void PairingDialogBody::finishWhenChosen(QCoro::Task<bool> opened)
{
    const QPointer<PairingDialogBody> self(this);
    QCoro::connect(std::move(opened), this, [self](bool chosen) {
        if (self && chosen)
            Q_EMIT self->finished(true);
    });
}

// The answer is the value carried by finished: false from the close and cancel buttons, true when
// a dialog opened through finishWhenChosen was answered positively.
QCoro::Task<bool> showPairingDialog(QWidget *context, PairingDialogBody *body)
{
    co_return co_await showAnsweringDialog(context, body, &PairingDialogBody::finished, false);
}

} // namespace cash_register_clients
