#include "features/jobs/dialogs/kva_selection_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_data_cell.h"
#include "components/discard_from_layout.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/blocs/kva_editing.h"
#include "job_repository/job_repository.h"
#include "navigation/entry_points.h"
#include "record_helpers/money_sums.h"

namespace jobs {

namespace kvaselection {

QColor statusColor(StatusType type)
{
    switch (type) {
    case StatusType::kvaAsked:
        return themeColors().primary;
    case StatusType::kvaAccepted:
        return QColor(0xFF4CAF50u);
    case StatusType::kvaDeclinedReturn:
        return QColor(0xFFFFC107u);
    default:
        return QColor(0xFFF44336u);
    }
}

// The price line of one estimate: the range while it waits for the customer, the total once answered.
QWidget *priceLine(const Kva &kva, QWidget *parent)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->setSpacing(0);
    if (kva.status.type == StatusType::kvaAsked) {
        const bool range = kva.topSum() != kva.minSum();
        auto *low = priceBox(kva.minSum(), {}, line);
        low->setObjectName(QStringLiteral("kvaMinPriceBox"));
        low->setToolTip(range ? QStringLiteral("Minimaler Preis") : QStringLiteral("KVA Preis"));
        layout->addWidget(low);
        if (range) {
            auto *dash = new QLabel(QStringLiteral("  -  "), line);
            makeBold(dash);
            layout->addWidget(dash);
            auto *top = priceBox(kva.topSum(), {}, line);
            top->setObjectName(QStringLiteral("kvaTopPriceBox"));
            top->setToolTip(QStringLiteral("Maximaler Preis"));
            layout->addWidget(top);
        }
    } else {
        auto *total = priceBox(calculateKvaSum(kva), {}, line);
        total->setObjectName(QStringLiteral("kvaTotalPriceBox"));
        total->setToolTip(QStringLiteral("Gesamtpreis"));
        layout->addWidget(total);
    }
    layout->addStretch();
    return line;
}

} // namespace kvaselection

KVASelectionDialog::KVASelectionDialog(KvaDialogContext context, QWidget *parent)
    : JobDialogBody(QStringLiteral("Bestehende Kostenvoranschläge"),
                    QStringLiteral("Wählen Sie einen bestehenden Kostenvoranschlag aus\num Details zu sehen oder legen "
                                   "Sie einen neuen an."),
                    800, parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("kvaSelectionDialog"));
    m_newButton = new QToolButton(this);
    m_newButton->setObjectName(QStringLiteral("newKvaButton"));
    m_newButton->setAutoRaise(true);
    m_newButton->setIconSize(QSize(28, 28));
    connect(m_newButton, &QToolButton::clicked, this,
            [this] { QCoro::connect(openEstimate(std::nullopt), this, [] {}); });
    content()->addWidget(m_newButton, 0, Qt::AlignLeft);
    m_rows = new QWidget(this);
    m_rows->setObjectName(QStringLiteral("kvaRows"));
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    content()->addWidget(m_rows);
    connect(m_context.bloc, &BlocBase::stateChanged, this, &KVASelectionDialog::rebuild);
    rebuild();
}

QList<Kva> KVASelectionDialog::rows() const
{
    const AddJobState state = m_context.bloc->state();
    QList<Kva> rows;
    if (state.kvaData)
        rows.append(*state.kvaData);
    if (state.job)
        rows.append(state.job->kvas);
    return rows;
}

void KVASelectionDialog::rebuild()
{
    const AddJobState state = m_context.bloc->state();
    const ThemeColors &colors = themeColors();
    const bool canStart = kvaedit::canStartNew(state.job, state.kvaData);
    m_newButton->setEnabled(canStart);
    m_newButton->setIcon(kitIcon(IconKind::add, canStart ? colors.primary : colors.disabled));
    m_newButton->setToolTip(canStart ? QStringLiteral("Neuen Kostenvoranschlag erstellen")
                                     : QStringLiteral("Nur verfügbar wenn alle\nbisherigen KVAs beantwortet sind"));
    // A pending estimate with a new button enabled cannot happen; the tooltip follows the button.

    auto *layout = static_cast<QVBoxLayout *>(m_rows->layout());
    discardLayoutItems(layout);
    for (const Kva &kva : rows()) {
        auto *rowContent = new QWidget;
        auto *row = new QHBoxLayout(rowContent);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *version = new QLabel(QStringLiteral("Version ") + QString::number(kva.version + 1), rowContent);
        version->setObjectName(QStringLiteral("kvaVersionLabel"));
        QFont bold = version->font();
        bold.setBold(true);
        version->setFont(bold);
        texts->addWidget(version);
        auto *description = jobDialogGreyLabel(kva.kvaDescription.value_or(QString()), rowContent);
        description->setObjectName(QStringLiteral("kvaDescriptionLabel"));
        description->setToolTip(kva.kvaDescription.value_or(QString()));
        // At most three lines; the cell lays its content out at its natural size, so the label gets its
        // width and height here.
        constexpr int descriptionWidth = 360;
        description->setFixedWidth(descriptionWidth);
        const QFontMetrics metrics = description->fontMetrics();
        const int needed =
            metrics.boundingRect(QRect(0, 0, descriptionWidth, 10000), Qt::TextWordWrap, description->text()).height();
        description->setFixedHeight(qMin(needed, metrics.lineSpacing() * 3));
        texts->addWidget(description);
        texts->addWidget(kvaselection::priceLine(kva, rowContent));
        row->addLayout(texts, 2);
        auto *status = new QLabel(kva.status.name, rowContent);
        status->setObjectName(QStringLiteral("kvaStatusCell"));
        status->setAlignment(Qt::AlignCenter);
        status->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 5px; padding: 6px;")
                                  .arg(kvaselection::statusColor(kva.status.type).name()));
        status->setToolTip(kva.declineReason && !kva.declineReason->isEmpty() ? *kva.declineReason
                                                                              : QStringLiteral("Kein Grund angegeben"));
        status->setFixedWidth(150);
        row->addWidget(status);
        auto *invoice = iconToolButton(kitIcon(IconKind::receipt, colors.primary), QStringLiteral("kvaInvoiceButton"),
                                       QStringLiteral("Rechnung aus\nKVA erstellen"), 24, rowContent);
        connect(invoice, &QToolButton::clicked, this, [this, kva] { QCoro::connect(startInvoice(kva), this, [] {}); });
        row->addWidget(invoice);
        auto *cell = new CustomDataCell(rowContent, m_rows);
        cell->setObjectName(QStringLiteral("kvaRow"));
        cell->setPadding(8);
        cell->setFlex(1);
        connect(cell, &CustomDataCell::tapped, this, [this, kva] { QCoro::connect(openEstimate(kva), this, [] {}); });
        layout->addWidget(cell);
    }
    if (isVisible())
        QMetaObject::invokeMethod(
            this, [this] { refit(); }, Qt::QueuedConnection);
}

QCoro::Task<void> KVASelectionDialog::openEstimate(std::optional<Kva> estimate)
{
    QPointer<KVASelectionDialog> self(this);
    const bool fresh = !estimate.has_value();
    KvaDialogContext context = m_context;
    const bool saved = co_await showKVADialog(this, context, estimate);
    if (!self)
        co_return;
    if (saved) {
        Q_EMIT done(true);
        co_return;
    }
    // A new estimate closed without a result leaves nothing pending behind.
    if (fresh && m_context.bloc)
        m_context.bloc->add(ChangeData{.kvaData = cleared});
}

QCoro::Task<void> KVASelectionDialog::startInvoice(Kva estimate)
{
    const AddJobState state = m_context.bloc->state();
    if (!state.job)
        co_return;
    const Shop shop = m_context.shop;
    // Without a tax rate in the shop the lines go without one and the invoice editor asks for it.
    QList<InvoicePosition> positions = JobRepository::generateInvoicePositionsKvas(
        {{*state.job, estimate}}, shop.showImeiLabel, shop.taxRates.isEmpty() ? Tax{} : shop.taxRates.first());
    if (shop.taxRates.isEmpty()) {
        for (InvoicePosition &position : positions)
            position.tax = std::nullopt;
    }
    const AddJobRepositories &repositories = m_context.bloc->repositories();
    InvoiceRouteRequest request{.customer = state.customer,
                                .jobs = {*state.job},
                                .positions = positions,
                                .customers = repositories.customer,
                                .jobRepository = repositories.job,
                                .parts = repositories.part,
                                .b2b = estimate.kvaNet};
    co_await entryPoints().routeToInvoice(this, request);
}

QCoro::Task<bool> showKVASelectionDialog(QWidget *from, KvaDialogContext context)
{
    auto *body = new KVASelectionDialog(std::move(context));
    return showJobDialogForAnswer(from, body, &KVASelectionDialog::done);
}

} // namespace jobs
