#include "features/pos/dialogs/receipt_dialogs.h"

#include <QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/discard_from_layout.h"
#include "components/field_table.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/screens/pos_ui.h"

namespace pos {

namespace pos_receipt_dialogs {

QToolButton *iconButton(QWidget *owner, IconKind icon, const QString &name, const QString &tooltip)
{
    return iconToolButton(kitIcon(icon, themeColors().onSurface), name, tooltip, 24, owner);
}

} // namespace pos_receipt_dialogs

using namespace pos_receipt_dialogs;

QString exportCreationText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

AnnulationDialog::AnnulationDialog(PosBloc &bloc, QWidget *parent)
    : TillFormDialog(bloc, parent)
{
    setObjectName(QStringLiteral("annulationDialog"));
    QVBoxLayout *layout = pos_ui::explainedDialogColumn(
        this, 450, QStringLiteral("Beleg Stornieren"),
        QStringLiteral("Geben Sie die Belegnummer des zu stornierenden Belegs ein, um die Positionen zu laden."),
        [this] { Q_EMIT finished(); });
    m_table->add(layout, {{.label = QStringLiteral("Belegnummer"),
                           .objectName = QStringLiteral("receiptNumberField"),
                           .keep = &m_number,
                           .description = QStringLiteral("Die Belegnummer, des ursprünglichen Belegs.")}});
    setFirstField(m_number);
    pos_ui::addActionRow(
        layout, this, QStringLiteral("Stornieren"), QStringLiteral("annulateButton"), [this] { this->annulate(); },
        [this] { Q_EMIT finished(); });
    connect(m_number, &CustomTextField::submitted, this, [this] { this->annulate(); });
}

void AnnulationDialog::annulate()
{
    if (!m_bloc)
        return;
    m_bloc->add(StartAnnulation{m_number->text()});
    Q_EMIT finished();
}

ReceiptRangeRows::ReceiptRangeRows(std::shared_ptr<DateTimePickers> pickers, const QDateTime &now, QWidget *parent)
    : QWidget(parent)
    , m_pickers(std::move(pickers))
    , m_start(QDateTime(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0)))
    , m_end(now)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const auto row = [this, layout](const QString &title, const QString &name, QLabel **value) {
        auto *line = new QHBoxLayout;
        auto *button = iconButton(this, IconKind::calendar, name, title);
        line->addWidget(button);
        auto *texts = new QVBoxLayout;
        auto *titleLabel = new QLabel(title, this);
        QFont bold = titleLabel->font();
        bold.setBold(true);
        titleLabel->setFont(bold);
        texts->addWidget(titleLabel);
        *value = new QLabel(this);
        texts->addWidget(*value);
        line->addLayout(texts, 1);
        layout->addLayout(line);
        return button;
    };
    connect(row(QStringLiteral("Bereich Start"), QStringLiteral("startDateButton"), &m_startLabel),
            &QToolButton::clicked, this, [this] { pickStart(); });
    connect(row(QStringLiteral("Bereich Ende"), QStringLiteral("endDateButton"), &m_endLabel), &QToolButton::clicked,
            this, [this] { pickEnd(); });
    m_startLabel->setObjectName(QStringLiteral("startLabel"));
    m_endLabel->setObjectName(QStringLiteral("endLabel"));
    m_errorLabel = new QLabel(QStringLiteral("Der Beginn des Zeitraums liegt nach seinem Ende."), this);
    m_errorLabel->setObjectName(QStringLiteral("rangeErrorLabel"));
    pos_ui::setTextColor(m_errorLabel, pos_ui::red);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);
    render();
}

void ReceiptRangeRows::pickStart()
{
    pickDay(&ReceiptRangeRows::m_start, QTime(0, 0));
}

void ReceiptRangeRows::pickEnd()
{
    // The picked end day belongs to the range.
    pickDay(&ReceiptRangeRows::m_end, QTime(23, 59, 59, 999));
}

void ReceiptRangeRows::pickDay(QDateTime ReceiptRangeRows::*bound, QTime timeOfDay)
{
    const QPointer<ReceiptRangeRows> self(this);
    QCoro::connect(m_pickers->pickDate(this, (this->*bound).date(), QDate(2023, 1, 1), QDate(2100, 1, 1)), this,
                   [self, bound, timeOfDay](std::optional<QDate> day) {
                       if (!self || !day)
                           return;
                       self.data()->*bound = QDateTime(*day, timeOfDay);
                       self->render();
                   });
}

bool ReceiptRangeRows::check()
{
    const bool ordered = m_start <= m_end;
    m_errorLabel->setVisible(!ordered);
    return ordered;
}

void ReceiptRangeRows::render()
{
    m_startLabel->setText(germanLocalDate(m_start));
    m_endLabel->setText(germanLocalDate(m_end));
    if (m_start <= m_end)
        m_errorLabel->hide();
}

PrintMultipleReceipts::PrintMultipleReceipts(PosBloc &bloc, std::shared_ptr<DateTimePickers> pickers,
                                             const QDateTime &now, QWidget *parent)
    : TillFormDialog(bloc, parent)
{
    setObjectName(QStringLiteral("printMultipleReceiptsDialog"));
    QVBoxLayout *layout =
        pos_ui::explainedDialogColumn(this, 450, QStringLiteral("Belegzeitraum drucken"),
                                      QStringLiteral("Wählen Sie einen Zeitraum aus und drucken Sie alle Belege aus "
                                                     "diesem Zeitraum auf einmal aus."),
                                      [this] { Q_EMIT finished(); });
    m_range = new ReceiptRangeRows(std::move(pickers), now, this);
    layout->addWidget(m_range);
    pos_ui::addActionRow(
        layout, this, QStringLiteral("Drucken"), QStringLiteral("printButton"), [this] { this->print(); },
        [this] { Q_EMIT finished(); });
}

void PrintMultipleReceipts::print()
{
    if (!m_bloc || !m_range->check())
        return;
    m_bloc->add(PrintReceiptRange{m_range->start(), m_range->end()});
    Q_EMIT finished();
}

DsfinVkExportDialog::DsfinVkExportDialog(PosBloc &bloc, std::shared_ptr<DateTimePickers> pickers, const QDateTime &now,
                                         QWidget *parent)
    : TillFormDialog(bloc, parent)
{
    setObjectName(QStringLiteral("dsfinvkExportDialog"));
    QVBoxLayout *layout = pos_ui::explainedDialogColumn(
        this, 550, QStringLiteral("DSFinV-K Export"),
        QStringLiteral("Exportieren Sie die Kassendaten in einem DSFinV-K konformen Format, für die Prüfung, durch "
                       "eine staatliche Organisation. Der Export kann einige Minuten dauern. Sie können den Dialog "
                       "nach der Erstellung eines Exports schließen und später wiederkommen."),
        [this] { Q_EMIT finished(); });
    m_range = new ReceiptRangeRows(std::move(pickers), now, this);
    layout->addWidget(m_range);
    pos_ui::addActionRow(
        layout, this, QStringLiteral("Export starten"), QStringLiteral("startExportButton"), [this] { startExport(); },
        [this] { Q_EMIT finished(); });

    auto *section = new QHBoxLayout;
    section->addWidget(pos_ui::headingLabel(QStringLiteral("Exportierte Daten"), this));
    auto *refresh =
        iconButton(this, IconKind::update, QStringLiteral("refreshButton"), QStringLiteral("Aktualisieren"));
    section->addWidget(refresh);
    section->addStretch();
    layout->addLayout(section);
    connect(refresh, &QToolButton::clicked, this, [this] {
        if (m_bloc)
            m_bloc->add(LoadDsfinvkExports{});
    });
    m_busy = new BusyIndicator(30, this);
    layout->addWidget(m_busy, 0, Qt::AlignHCenter);
    m_listHolder = new QWidget(this);
    m_list = new QVBoxLayout(m_listHolder);
    m_list->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_listHolder);
    connect(&bloc, &PosBloc::stateChanged, this, [this] { render(); });
    render();
}

void DsfinVkExportDialog::startExport()
{
    if (!m_bloc || !m_range->check())
        return;
    m_bloc->add(TriggerDsfinvkExport{m_range->start(), m_range->end()});
}

void DsfinVkExportDialog::render()
{
    if (!m_bloc)
        return;
    const std::optional<QList<DsfinvkExport>> &exports = m_bloc->state().dsfinvkExports;
    m_busy->setVisible(!exports);
    clearLayout(m_list);
    if (!exports)
        return;
    for (const DsfinvkExport &entry : *exports) {
        auto *panel = new pos_ui::Panel(m_listHolder);
        panel->setObjectName(QStringLiteral("exportPanel"));
        auto *row = new QHBoxLayout(panel);
        auto *texts = new QVBoxLayout;
        QString status = QStringLiteral("Export fehlgeschlagen");
        QColor color = pos_ui::red;
        if (entry.status == QStringLiteral("COMPLETED")) {
            status = QStringLiteral("Export fertig");
            color = pos_ui::green;
        } else if (entry.status == QStringLiteral("PENDING") || entry.status == QStringLiteral("WORKING")) {
            status = QStringLiteral("Export läuft");
            color = pos_ui::amber;
        }
        auto *statusLabel = new QLabel(status, panel);
        statusLabel->setObjectName(QStringLiteral("exportStatusLabel"));
        pos_ui::setTextColor(statusLabel, color);
        texts->addWidget(statusLabel);
        texts->addWidget(
            pos_ui::mutedLabel(QStringLiteral("Erstellt am: ") + exportCreationText(entry.createdAt), panel));
        row->addLayout(texts, 1);
        auto *download =
            iconButton(panel, IconKind::download, QStringLiteral("downloadButton"), QStringLiteral("Herunterladen"));
        const QString id = entry.exportId;
        connect(download, &QToolButton::clicked, this, [this, id] {
            if (m_bloc)
                m_bloc->add(DownloadDsfinvkExport{id});
        });
        row->addWidget(download);
        m_list->addWidget(panel);
    }
}

} // namespace pos
