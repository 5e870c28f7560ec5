#include "features/bought_devices/dialogs/export_bought_devices_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "features/bought_devices/blocs/bought_device_bloc.h"

namespace bought_devices {

ExportBoughtDevicesDialog::ExportBoughtDevicesDialog(BoughtDeviceBloc &bloc, std::shared_ptr<DateTimePickers> pickers,
                                                     QDateTime now, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_pickers(std::move(pickers))
    , m_start(QDate(now.date().year(), now.date().month(), 1), QTime(0, 0))
    , m_end(now)
{
    setObjectName(QStringLiteral("exportBoughtDevicesDialog"));
    setMinimumWidth(480);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 20, 20, 30);
    auto *head = new QHBoxLayout();
    auto *title = new QLabel(QStringLiteral("Angekaufte Geräte exportieren"));
    title->setFont(scaledFont(title->font(), 1.5, QFont::Bold));
    head->addWidget(title, 1);
    auto *close = new QToolButton();
    close->setObjectName(QStringLiteral("closeButton"));
    close->setIcon(kitIcon(IconKind::close, themeColors().onSurface));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &ExportBoughtDevicesDialog::closeRequested);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);
    layout->addWidget(
        greyNote(QStringLiteral("Wählen Sie aus, welche angekauften Geräte Sie als CSV exportieren möchten.")));
    layout->addSpacing(15);

    auto *segments = new QHBoxLayout();
    segments->setSpacing(0);
    const QList<std::pair<QString, BoughtDeviceExportFilter>> choices{
        {QStringLiteral("Alle"), BoughtDeviceExportFilter::all},
        {QStringLiteral("Verfügbar"), BoughtDeviceExportFilter::available},
        {QStringLiteral("Verkauft"), BoughtDeviceExportFilter::sold}};
    for (const auto &[text, value] : choices) {
        auto *segment = new QPushButton(text);
        segment->setObjectName(text.toLower() + QStringLiteral("SegmentButton"));
        segment->setCursor(Qt::PointingHandCursor);
        segment->setMinimumHeight(36);
        const BoughtDeviceExportFilter chosen = value;
        connect(segment, &QPushButton::clicked, this, [this, chosen] { chooseFilter(chosen); });
        segments->addWidget(segment, 1);
        m_segments << segment;
    }
    layout->addLayout(segments);

    m_range = new QWidget();
    auto *range = new QVBoxLayout(m_range);
    range->setContentsMargins(0, 10, 0, 0);
    auto dateRow = [this, range](const QString &caption, const QString &name, QLabel **label, bool start) {
        auto *row = new QHBoxLayout();
        auto *button =
            iconToolButton(kitIcon(IconKind::calendar, themeColors().primary), name + QStringLiteral("Button"));
        connect(button, &QToolButton::clicked, this, [this, start] { pickDate(start); });
        auto *texts = new QVBoxLayout();
        auto *heading = new QLabel(caption);
        heading->setFont(scaledFont(heading->font(), 1.0, QFont::Bold));
        *label = new QLabel();
        (*label)->setObjectName(name + QStringLiteral("Label"));
        texts->addWidget(heading);
        texts->addWidget(*label);
        row->addWidget(button);
        row->addLayout(texts, 1);
        range->addLayout(row);
    };
    dateRow(QStringLiteral("Bereich Start"), QStringLiteral("rangeStart"), &m_startLabel, true);
    dateRow(QStringLiteral("Bereich Ende"), QStringLiteral("rangeEnd"), &m_endLabel, false);
    layout->addWidget(m_range);
    layout->addSpacing(20);

    auto *buttons = new QHBoxLayout();
    auto *exportButton = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("CSV Export"), .icon = IconKind::upload});
    exportButton->setObjectName(QStringLiteral("exportButton"));
    connect(exportButton, &QAbstractButton::clicked, this, &ExportBoughtDevicesDialog::exportCsv);
    auto *cancel = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Abbrechen"), .background = themeColors().panel, .foreground = themeColors().onSurface});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QAbstractButton::clicked, this, &ExportBoughtDevicesDialog::closeRequested);
    buttons->addWidget(exportButton);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
    render();
}

void ExportBoughtDevicesDialog::render()
{
    const QList<BoughtDeviceExportFilter> order{BoughtDeviceExportFilter::all, BoughtDeviceExportFilter::available,
                                                BoughtDeviceExportFilter::sold};
    const ThemeColors colors = themeColors();
    for (int i = 0; i < m_segments.size(); ++i) {
        const bool chosen = order.at(i) == m_filter;
        m_segments[i]->setStyleSheet(
            QStringLiteral("QPushButton { border: 1px solid %1; background: %2; color: %3; font-weight: %4; "
                           "padding: 6px 14px; }")
                .arg(colors.primary.name(), chosen ? colors.primary.name() : colors.surface.name(),
                     chosen ? colors.onPrimary.name() : colors.onSurface.name(),
                     chosen ? QStringLiteral("bold") : QStringLiteral("normal")));
    }
    m_range->setVisible(m_filter == BoughtDeviceExportFilter::sold);
    m_startLabel->setText(germanDate(m_start));
    m_endLabel->setText(germanDate(m_end));
}

void ExportBoughtDevicesDialog::chooseFilter(BoughtDeviceExportFilter filter)
{
    m_filter = filter;
    render();
}

QCoro::Task<void> ExportBoughtDevicesDialog::pickDate(bool start)
{
    if (!m_pickers)
        co_return;
    QPointer<ExportBoughtDevicesDialog> self(this);
    const QDate shown = (start ? m_start : m_end).date();
    const std::optional<QDate> picked = co_await m_pickers->pickDate(this, shown, QDate(2023, 1, 1), QDate(2100, 1, 1));
    if (!self || !picked)
        co_return;
    if (start)
        m_start = QDateTime(*picked, QTime(0, 0));
    else
        m_end = QDateTime(*picked, QTime(0, 0));
    render();
}

void ExportBoughtDevicesDialog::exportCsv()
{
    ExportCsvBoughtDevice event{.filter = m_filter};
    if (m_filter == BoughtDeviceExportFilter::sold) {
        event.start = m_start;
        // A picked range includes its end day: the export runs to the end of that day, however the
        // end was set.
        event.end = QDateTime(m_end.date(), QTime(23, 59, 59, 999));
    }
    m_bloc.add(event);
    Q_EMIT closeRequested();
}

QCoro::Task<void> showExportBoughtDevicesDialog(QWidget *context, BoughtDeviceBloc &bloc,
                                                std::shared_ptr<DialogService> dialogs,
                                                std::shared_ptr<DateTimePickers> pickers)
{
    if (!dialogs)
        co_return;
    auto *body = new ExportBoughtDevicesDialog(bloc, std::move(pickers));
    auto *dialog = new CustomDialog(body, context);
    QObject::connect(body, &ExportBoughtDevicesDialog::closeRequested, dialog, &QDialog::reject);
    co_await dialogs->showDialog(dialog);
}

} // namespace bought_devices
