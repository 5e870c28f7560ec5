#include "features/maintenances/screens/maintenance_label.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "core/utils/german_date.h"

namespace maintenances {

namespace {

// Number and name (or firm), without the contact data a label on a device should not carry.
QString customerLine(const std::optional<Customer> &customer)
{
    if (!customer)
        return {};
    QStringList parts;
    if (customer->customerNumber)
        parts << *customer->customerNumber;
    if (customer->firm && !customer->firm->isEmpty())
        parts << *customer->firm;
    const QString name = QString(customer->firstName + u' ' + customer->lastName).trimmed();
    if (!name.isEmpty())
        parts << name;
    return parts.join(u' ');
}

} // namespace

QByteArray drawMaintenanceLabel(const Maintenance &contract, const QString &shopName)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle(QStringLiteral("Wartung ") + contract.maintenanceId);
    writer.setResolution(300);
    writer.setPageLayout(
        QPageLayout(QPageSize(QSizeF(29, 62), QPageSize::Millimeter), QPageLayout::Landscape, QMarginsF()));
    QPainter painter;
    if (!painter.begin(&writer))
        return {};
    const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
    // 2 mm margin on every side.
    const qreal margin = 2.0 / 25.4 * writer.resolution();
    const QRectF area = page.adjusted(margin, margin, -margin, -margin);

    struct Line {
        QString text;
        qreal points;
        bool bold;
    };
    const QList<Line> lines{
        {shopName, 7, true},
        {QStringLiteral("Wartung Nr. ") + contract.maintenanceId, 8, true},
        {customerLine(contract.customer), 8, false},
        {contract.device ? contract.device->toString() : QString(), 8, false},
        {contract.serialNumber.isEmpty() ? QString() : QStringLiteral("SN: ") + contract.serialNumber, 7, false},
        {QStringLiteral("Nächste Wartung: ") + germanLocalDate(contract.nextMaintenance()), 9, true},
    };
    qreal y = area.top();
    for (const Line &line : lines) {
        if (line.text.isEmpty())
            continue;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(line.points);
        font.setBold(line.bold);
        painter.setFont(font);
        const QFontMetricsF metrics(font, &writer);
        painter.drawText(QPointF(area.left(), y + metrics.ascent()),
                         metrics.elidedText(line.text, Qt::ElideRight, area.width()));
        y += metrics.height() * 1.1;
    }
    painter.end();
    return bytes;
}

} // namespace maintenances
