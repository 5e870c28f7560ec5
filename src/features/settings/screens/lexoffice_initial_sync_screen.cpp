#include "features/settings/screens/lexoffice_initial_sync_screen.h"

#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"

namespace settings {

namespace {

// Rows added per step as the page scrolls; small enough for one frame.
constexpr int syncRowBatch = 12;

QString syncLine(const QString &text, bool equal, bool bold = false)
{
    const QColor color = equal ? themeColors().success : themeColors().error;
    QString line = QStringLiteral("<span style=\"color:%1\">%2</span>").arg(color.name(), text.toHtmlEscaped());
    return bold ? QStringLiteral("<b>") + line + QStringLiteral("</b>") : line;
}

QString syncGrey(const QString &text)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(themeColors().muted.name(), text.toHtmlEscaped());
}

QString syncAmount(double value)
{
    return QLocale(QLocale::German, QLocale::Germany).toString(value, 'f', 2) + QStringLiteral(" €");
}

QString customerPerson(const Customer &customer)
{
    QString person = QStringLiteral("Person:");
    if (!customer.salutation.isEmpty())
        person += u' ' + customer.salutation;
    return person + u' ' + customer.firstName + u' ' + customer.lastName;
}

QString customerCell(const Customer &shown, const std::optional<Customer> &other, const QString &label)
{
    const auto same = [&other](auto field) {
        return other && field(*other);
    };
    QStringList lines{syncGrey(label)};
    lines << syncLine(QStringLiteral("Kundennummer: ") + shown.customerNumber.value_or(QString()),
                      same([&](const Customer &o) { return o.customerNumber == shown.customerNumber; }), true);
    lines << syncLine(customerPerson(shown), same([&](const Customer &o) {
                          return o.salutation == shown.salutation && o.firstName == shown.firstName &&
                                 o.lastName == shown.lastName;
                      }));
    lines << syncLine(QStringLiteral("Straße: ") + shown.street,
                      same([&](const Customer &o) { return o.street == shown.street; }));
    lines << syncLine(QStringLiteral("Ort: ") + shown.plz + u' ' + shown.city,
                      same([&](const Customer &o) { return o.plz == shown.plz && o.city == shown.city; }));
    lines << syncLine(QStringLiteral("E-Mail: ") + shown.email,
                      same([&](const Customer &o) { return o.email == shown.email; }));
    lines << syncLine(QStringLiteral("Telefon: ") + shown.telephone,
                      same([&](const Customer &o) { return o.telephone == shown.telephone; }));
    lines << syncLine(QStringLiteral("Mobil: ") + shown.mobile,
                      same([&](const Customer &o) { return o.mobile == shown.mobile; }));
    return lines.join(QStringLiteral("<br>"));
}

QString invoiceCustomer(const Invoice &invoice)
{
    return invoice.customer ? invoice.customer->toShortString() : QStringLiteral("–");
}

QString invoiceCell(const Invoice &shown, const std::optional<Invoice> &other, const QString &label, bool local)
{
    QStringList lines{syncGrey(label)};
    lines << syncLine(QStringLiteral("Rechnungsnummer: ") + shown.invoiceNumber,
                      other && other->invoiceNumber == shown.invoiceNumber, true);
    if (local)
        lines << QString(QStringLiteral("Status ") + shown.status).toHtmlEscaped();
    lines << syncLine(QStringLiteral("Summe: ") + syncAmount(shown.sumGross),
                      other && other->sumGross == shown.sumGross);
    lines << syncLine(QStringLiteral("Kunde: ") + invoiceCustomer(shown),
                      other && invoiceCustomer(*other) == invoiceCustomer(shown));
    return lines.join(QStringLiteral("<br>"));
}

QLabel *syncCell(const QString &html, QWidget *parent)
{
    auto *label = new QLabel(html, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setMinimumWidth(220);
    return label;
}

std::optional<QString> customerWarning(const SyncWrapper<Customer> &row)
{
    if (!row.localItem)
        return std::nullopt;
    if (row.localItem->lexwareContactId != row.lexwareItem.lexwareContactId)
        return QStringLiteral("Dieser Kunde sollte synchronisiert werden.\n(Die Daten sind unter Umständen gleich, "
                              "aber es\nbesteht keine Verbindung zwischen dem\nKunde in Lexware Office und Morvantis)");
    if (row.localItem->version != row.lexwareItem.version)
        return QStringLiteral("Dieser Kunde sollte synchronisiert werden.\n(Die Daten sind unter Umständen gleich, "
                              "aber die gespeicherte\nVersion unterscheidet sich. Dies führt zu\nFehlern beim "
                              "Bearbeiten des Kunden)");
    return std::nullopt;
}

std::optional<QString> invoiceWarning(const SyncWrapper<Invoice> &row)
{
    if (!row.localItem || row.localItem->lexwareInvoiceId == row.lexwareItem.lexwareInvoiceId)
        return std::nullopt;
    return QStringLiteral("Diese Rechnung sollte synchronisiert werden.\n(Die Daten sind unter Umständen gleich, aber "
                          "es\nbesteht keine Verbindung zwischen der\nRechnung in Lexware Office und Morvantis)");
}

// A button of a sync section, named for the tests, that makes the section ask for `request`.
ContainerIconButton *sectionRequestButton(LexofficeSyncSection *section, const ContainerIconButton::Options &options,
                                          const QString &name, void (LexofficeSyncSection::*request)())
{
    auto *button = new ContainerIconButton(options, section);
    button->setObjectName(name);
    QObject::connect(button, &ContainerIconButton::clicked, section, request);
    return button;
}

} // namespace

LexofficeSyncSection::LexofficeSyncSection(bool isCustomer, QWidget *parent)
    : QWidget(parent)
    , m_isCustomer(isCustomer)
{
    setObjectName(isCustomer ? QStringLiteral("customerSection") : QStringLiteral("invoiceSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);
    auto *head = new QHBoxLayout;
    m_heading = formHeading(QString(), {.scale = 1.5, .objectName = QStringLiteral("sectionHeading")}, this);
    head->addWidget(m_heading);
    m_toggle = sectionRequestButton(this, {.small = true}, QStringLiteral("toggleConflictButton"),
                                    &LexofficeSyncSection::toggleRequested);
    head->addSpacing(20);
    head->addWidget(m_toggle);
    head->addStretch();
    column->addLayout(head);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(20);
    column->addLayout(m_rows);
    const QString noun = isCustomer ? QStringLiteral("Kunden") : QStringLiteral("Rechnungen");
    m_sync = sectionRequestButton(
        this,
        {.text = QStringLiteral("Synchronisieren"),
         .tooltip = QStringLiteral("Synchronisiert alle ausgewählten\n") + noun + QStringLiteral(" mit Morvantis"),
         .icon = IconKind::update},
        QStringLiteral("syncButton"), &LexofficeSyncSection::syncRequested);
    column->addWidget(m_sync, 0, Qt::AlignLeft);
    m_load = sectionRequestButton(
        this,
        {.text = noun + QStringLiteral(" laden"),
         .tooltip = QStringLiteral("Lädt die ") + noun + QStringLiteral(" aus lexoffice\nund zeigt einen Vergleich an"),
         .icon = IconKind::download},
        QStringLiteral("loadButton"), &LexofficeSyncSection::loadRequested);
    column->addWidget(m_load, 0, Qt::AlignLeft);
}

int LexofficeSyncSection::builtRows() const
{
    return int(m_rowWidgets.size());
}

void LexofficeSyncSection::render(const LexofficeInitialSyncState &state)
{
    const LexofficeInitialSyncState previous = m_state;
    m_state = state;
    const int count = int(m_isCustomer ? state.customers.size() : state.invoices.size());
    const bool showAll = m_isCustomer ? state.showConflictCustomers : state.showConflictInvoices;
    const bool loading = state.status == LexofficeInitialSyncStatus::loading;
    m_heading->setText((m_isCustomer ? QStringLiteral("Kunden (") : QStringLiteral("Rechnungen (")) +
                       QString::number(count) + u')');
    m_toggle->setLabel(showAll ? QStringLiteral("Konfliktlose ausblenden") : QStringLiteral("Konfliktlose einblenden"));
    m_toggle->setVisible(count > 0);
    m_sync->setVisible(count > 0);
    m_load->setVisible(count == 0);
    for (ContainerIconButton *button : {m_toggle, m_sync, m_load})
        button->setEnabled(!loading);

    QList<int> visible;
    const auto collect = [&](const auto &rows) {
        for (int i = 0; i < int(rows.size()); ++i) {
            if (showAll || !rows[i].isEqual)
                visible << i;
        }
    };
    if (m_isCustomer)
        collect(state.customers);
    else
        collect(state.invoices);

    // Only the choices changed: the built rows stay and take the new check marks. Rows change only
    // through a load or a sync, which pass through another status first.
    const qsizetype before = m_isCustomer ? previous.customers.size() : previous.invoices.size();
    const bool same = visible == m_visible && previous.status == state.status && before == count;
    if (same) {
        for (int built = 0; built < m_rowWidgets.size(); ++built) {
            const int position = m_visible[built];
            const bool selected = m_isCustomer ? state.customers[position].selected : state.invoices[position].selected;
            auto *box = m_rowWidgets[built]->findChild<QCheckBox *>(QStringLiteral("selectCheckBox"));
            const QSignalBlocker quiet(box);
            box->setChecked(selected);
            box->setEnabled(!loading && box->property("changeable").toBool());
        }
        return;
    }
    for (QWidget *row : std::as_const(m_rowWidgets)) {
        m_rows->removeWidget(row);
        row->deleteLater();
    }
    m_rowWidgets.clear();
    m_visible = visible;
    buildMore();
}

bool LexofficeSyncSection::buildMore()
{
    if (m_rowWidgets.size() >= m_visible.size())
        return false;
    const int end = std::min(int(m_visible.size()), int(m_rowWidgets.size()) + syncRowBatch);
    for (int built = int(m_rowWidgets.size()); built < end; ++built) {
        QWidget *row = rowWidget(m_visible[built]);
        m_rows->addWidget(row);
        m_rowWidgets << row;
    }
    return true;
}

QWidget *LexofficeSyncSection::rowWidget(int position)
{
    auto *row = new ShadowBox(this);
    row->setObjectName(QStringLiteral("syncRow"));
    row->setPadding(14);
    auto *line = new QHBoxLayout(row);
    line->setSpacing(16);
    bool isEqual = false;
    bool selected = true;
    int index = 0;
    std::optional<QString> warning;
    if (m_isCustomer) {
        const SyncWrapper<Customer> &wrapper = m_state.customers[position];
        isEqual = wrapper.isEqual;
        selected = wrapper.selected;
        index = wrapper.index;
        line->addWidget(
            syncCell(customerCell(wrapper.lexwareItem, wrapper.localItem, QStringLiteral("Lexware Office")), row), 1);
        if (wrapper.localItem)
            line->addWidget(
                syncCell(customerCell(*wrapper.localItem, wrapper.lexwareItem, QStringLiteral("Morvantis")), row), 1);
        else
            line->addWidget(syncCell(QStringLiteral("In Morvantis ist kein Kunde<br>mit der Nummer ") +
                                         wrapper.lexwareItem.customerNumber.value_or(QString()).toHtmlEscaped() +
                                         QStringLiteral(" gespeichert"),
                                     row),
                            1);
        warning = customerWarning(wrapper);
    } else {
        const SyncWrapper<Invoice> &wrapper = m_state.invoices[position];
        isEqual = wrapper.isEqual;
        selected = wrapper.selected;
        index = wrapper.index;
        line->addWidget(
            syncCell(invoiceCell(wrapper.lexwareItem, wrapper.localItem, QStringLiteral("Lexware Office"), false), row),
            1);
        if (wrapper.localItem)
            line->addWidget(
                syncCell(invoiceCell(*wrapper.localItem, wrapper.lexwareItem, QStringLiteral("Morvantis"), true), row),
                1);
        else
            line->addWidget(syncCell(QStringLiteral("In Morvantis ist keine Rechnung<br>mit der Nummer ") +
                                         wrapper.lexwareItem.invoiceNumber.toHtmlEscaped() +
                                         QStringLiteral(" gespeichert"),
                                     row),
                            1);
        warning = invoiceWarning(wrapper);
    }
    if (warning) {
        auto *icon = new QLabel(row);
        icon->setObjectName(QStringLiteral("warningIcon"));
        icon->setPixmap(kitPixmap(IconKind::warning, QColor(0xff, 0xb3, 0x00), 24, devicePixelRatioF()));
        icon->setToolTip(*warning);
        line->addWidget(icon, 0, Qt::AlignTop);
    }
    auto *box = new QCheckBox(row);
    box->setObjectName(QStringLiteral("selectCheckBox"));
    box->setChecked(selected);
    box->setProperty("rowIndex", index);
    // An equal row is never written: its check mark is grey and cannot change.
    box->setProperty("changeable", !isEqual);
    box->setEnabled(!isEqual && m_state.status != LexofficeInitialSyncStatus::loading);
    connect(box, &QCheckBox::toggled, this, [this, index](bool on) { Q_EMIT selectionChanged(on, index); });
    line->addWidget(box, 0, Qt::AlignVCenter);
    return row;
}

LexofficeInitialSyncScreen::LexofficeInitialSyncScreen(LexofficeInitialSyncBloc &bloc,
                                                       std::shared_ptr<DialogService> dialogs,
                                                       std::function<int()> shopNumber, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_shopNumber(std::move(shopNumber))
{
    setObjectName(QStringLiteral("lexofficeInitialSyncScreen"));
    setAutoFillBackground(true);
    const AppBarPage page =
        addAppBarPage(this, QStringLiteral("Lexware Office Synchronisieren"), QStringLiteral("syncScroll"));
    connect(page.bar, &CustomAppBar::backRequested, this, &LexofficeInitialSyncScreen::closeRequested);
    m_scroll = page.scroll;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    auto *intro = new QLabel(
        QStringLiteral("Damit die Lexware Office Integration in Morvantis optimal funktionieren kann, empfehlen wir "
                       "Ihnen Ihre Daten aus Lexware Office mit Morvantis zu synchronisieren.\nAufgrund technischer "
                       "Einschränkungen ist leider nur die Synchronisation von Lexware Office Kunden und Rechnungen in "
                       "Morvantis möglich aber nicht andersherum.\nSollten Sie bereits Daten in Morvantis haben, "
                       "empfehlen wir vor der Synchronisation ein Backup zu erstellen (Einstellungen > Backups)"),
        content);
    intro->setWordWrap(true);
    column->addWidget(intro);
    column->addSpacing(30);
    m_customers = new LexofficeSyncSection(true, content);
    m_invoices = new LexofficeSyncSection(false, content);
    column->addWidget(m_customers);
    column->addSpacing(40);
    column->addWidget(m_invoices);
    column->addSpacing(40);
    column->addStretch();
    m_scroll->setWidget(content);

    for (LexofficeSyncSection *section : {m_customers, m_invoices}) {
        const bool isCustomer = section == m_customers;
        connect(section, &LexofficeSyncSection::loadRequested, this, [this, isCustomer] {
            if (isCustomer)
                m_bloc.add(lexoffice_sync::LoadCustomers{});
            else
                m_bloc.add(lexoffice_sync::LoadInvoices{});
        });
        connect(section, &LexofficeSyncSection::toggleRequested, this, [this, isCustomer] {
            if (isCustomer)
                m_bloc.add(lexoffice_sync::ToggleConflictCustomers{});
            else
                m_bloc.add(lexoffice_sync::ToggleConflictInvoices{});
        });
        connect(section, &LexofficeSyncSection::syncRequested, this, [this, isCustomer] { confirmSync(isCustomer); });
        connect(section, &LexofficeSyncSection::selectionChanged, this, [this, isCustomer](bool selected, int index) {
            m_bloc.add(lexoffice_sync::ChangeSelection{.selected = selected, .index = index, .isCustomer = isCustomer});
        });
    }
    QScrollBar *scrollBar = m_scroll->verticalScrollBar();
    connect(scrollBar, &QScrollBar::valueChanged, this, &LexofficeInitialSyncScreen::fillView);
    connect(scrollBar, &QScrollBar::rangeChanged, this, &LexofficeInitialSyncScreen::fillView);

    connect(&m_bloc, &BlocBase::stateChanged, this, &LexofficeInitialSyncScreen::onState);
    m_shown = m_bloc.state();
    m_customers->render(m_shown);
    m_invoices->render(m_shown);
}

void LexofficeInitialSyncScreen::fillView()
{
    // One batch per call: the next range change asks again while the end is still in view.
    const QScrollBar *bar = m_scroll->verticalScrollBar();
    if (bar->maximum() - bar->value() > m_scroll->viewport()->height())
        return;
    if (!m_customers->buildMore())
        m_invoices->buildMore();
}

void LexofficeInitialSyncScreen::onState()
{
    const LexofficeInitialSyncState previous = m_shown;
    const LexofficeInitialSyncState &state = m_bloc.state();
    m_shown = state;
    m_customers->render(state);
    m_invoices->render(state);

    const bool loading = state.status == LexofficeInitialSyncStatus::loading;
    if (loading && !m_overlay) {
        m_overlay = new LoadingOverlay(this, state.message.value_or(QString()));
        m_overlay->show();
    } else if (loading) {
        m_overlay->setMessage(state.message.value_or(QString()));
    } else if (m_overlay) {
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }

    // A notice belongs to the step that ended: selections and toggles keep the status and show none.
    if (state.status == previous.status && !(state.message && state.message != previous.message))
        return;
    if (state.status == LexofficeInitialSyncStatus::failure) {
        generateCustomFlushBar(this, state.message.value_or(QStringLiteral("Ein unbekannter Fehler ist aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    } else if (state.status == LexofficeInitialSyncStatus::successCustomer) {
        generateCustomFlushBar(this, QStringLiteral("Die Kunden wurden erfolgreich synchronisiert"),
                               QStringLiteral("Synchronisiert"))
            ->show();
    } else if (state.status == LexofficeInitialSyncStatus::successInvoice) {
        generateCustomFlushBar(this, QStringLiteral("Die Rechnungen wurden erfolgreich synchronisiert"),
                               QStringLiteral("Synchronisiert"))
            ->show();
    }
}

QCoro::Task<void> LexofficeInitialSyncScreen::confirmSync(bool isCustomer)
{
    const SyncCounts counts = isCustomer ? syncCounts(m_bloc.state().customers) : syncCounts(m_bloc.state().invoices);
    const QStringList issued = isCustomer ? QStringList() : issuedInvoicesToOverwrite(m_bloc.state().invoices);
    const auto send = [this, isCustomer](bool overwriteIssued) {
        const int shop = m_shopNumber ? m_shopNumber() : 0;
        if (isCustomer)
            m_bloc.add(lexoffice_sync::SyncCustomers{shop});
        else
            m_bloc.add(lexoffice_sync::SyncInvoices{shop, overwriteIssued});
    };
    if (counts == SyncCounts{} || !m_dialogs) {
        if (counts == SyncCounts{})
            send(false);
        co_return;
    }
    // The upload overwrites local records: the user sees how many before anything is written.
    const QString noun = isCustomer ? QStringLiteral("Kunden") : QStringLiteral("Rechnungen");
    DeleteDialogRequest request{.noun = noun,
                                .customMessage = QStringLiteral("Es werden %1 %2 hinzugefügt und %3 überschrieben.")
                                                     .arg(counts.added)
                                                     .arg(noun)
                                                     .arg(counts.overwritten),
                                .deleteReplacement = QStringLiteral("synchronisieren"),
                                .maxWidth = 500};
    // Issued invoices are documents the customer may already hold: they keep their sums unless the
    // user asks for it in a second question.
    if (!issued.isEmpty())
        *request.customMessage += QStringLiteral("\n\n") + issuedInvoicesText(issued) +
                                  QStringLiteral(" Sie bleiben unverändert, wenn Sie es nicht ausdrücklich wählen.");
    QPointer<LexofficeInitialSyncScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_dialogs;
    const bool confirmed = co_await dialogs->showDeleteDialog(this, request);
    if (!self || !confirmed)
        co_return;
    bool overwriteIssued = false;
    if (!issued.isEmpty()) {
        DeleteDialogRequest overwrite{
            .noun = QStringLiteral("Rechnungen"),
            .customMessage = issuedInvoicesText(issued) +
                             QStringLiteral(" Sollen auch ihre Summen mit den Werten aus Lexware Office überschrieben "
                                            "werden?\n\nMit „Abbrechen“ bleiben sie unverändert; die übrigen "
                                            "Rechnungen werden synchronisiert."),
            .deleteReplacement = QStringLiteral("überschreiben"),
            .maxWidth = 500};
        overwriteIssued = co_await dialogs->showDeleteDialog(this, overwrite);
        if (!self)
            co_return;
    }
    send(overwriteIssued);
}

QString LexofficeInitialSyncScreen::issuedInvoicesText(const QStringList &numbers)
{
    // The numbers of the first few; the rest are counted.
    constexpr int shown = 5;
    QString list = numbers.mid(0, shown).join(QStringLiteral(", "));
    if (numbers.size() > shown)
        list += QStringLiteral(" und %1 weitere").arg(numbers.size() - shown);
    return (numbers.size() == 1
                ? QStringLiteral("1 davon ist eine bereits ausgestellte Rechnung (Nr. %1).")
                : QStringLiteral("%1 davon sind bereits ausgestellte Rechnungen (Nr. %2).").arg(numbers.size()))
        .arg(list);
}

} // namespace settings
