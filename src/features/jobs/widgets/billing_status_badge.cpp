#include "features/jobs/widgets/billing_status_badge.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "components/click_release.h"
#include "components/flow_layout.h"
#include "components/theme.h"
#include "navigation/entry_points.h"

namespace jobs {

namespace {

// One choice of the selector: badge and label, framed in the state's colour when it is the current one.
class BillingStatusChoice : public QWidget {
public:
    BillingStatusChoice(const BillingStatusInfo &info, bool current, std::function<void()> tapped, QWidget *parent)
        : QWidget(parent)
        , m_info(info)
        , m_current(current)
    {
        // The current state is already chosen: a tap on it changes nothing.
        reportClicks(this, current ? std::function<void()>() : std::move(tapped));
        setObjectName(QStringLiteral("billingChoice%1Button").arg(info.value));
        setToolTip(current ? info.tooltip : QStringLiteral("Als „") + info.label + QStringLiteral("“ markieren"));
        setCursor(current ? Qt::ArrowCursor : Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(10, 8, 14, 8);
        row->setSpacing(8);
        row->addWidget(new BillingStatusBadge(info.value, 30, false, this));
        auto *label = new QLabel(info.label, this);
        label->setObjectName(QStringLiteral("billingChoiceLabel"));
        QFont font = label->font();
        font.setBold(current);
        label->setFont(font);
        row->addWidget(label);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!m_current)
            painter.setOpacity(0.45);
        const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
        painter.setPen(m_current ? QPen(m_info.color, 2) : Qt::NoPen);
        painter.setBrush(themeColors().panel);
        painter.drawRoundedRect(box, 12, 12);
    }

private:
    BillingStatusInfo m_info;
    bool m_current;
};

QWidget *jobsBillingSelector(QWidget *parent, BillingStatusSelectorRequest request)
{
    return new BillingStatusSelector(request.value, request.changed, std::move(request.onChange), parent);
}

} // namespace

const QList<BillingStatusInfo> &BillingStatusInfo::all()
{
    static const QList<BillingStatusInfo> entries{
        {0, QStringLiteral("Offen"), QStringLiteral("Nicht abgerechnet"), QColor(0xFFF44336u), IconKind::euro, true},
        {1, QStringLiteral("Berechnet"), QStringLiteral("Berechnet – Rechnung offen"), QColor(0xFFFFC107u),
         IconKind::receipt, false},
        {2, QStringLiteral("Abgerechnet"), QStringLiteral("Abgerechnet"), QColor(0xFF4CAF50u), IconKind::check, false},
    };
    return entries;
}

const BillingStatusInfo &BillingStatusInfo::of(int value)
{
    for (const BillingStatusInfo &info : all()) {
        if (info.value == value)
            return info;
    }
    return all().first();
}

BillingStatusBadge::BillingStatusBadge(int billingStatus, int size, bool showTooltip, QWidget *parent)
    : QWidget(parent)
    , m_info(BillingStatusInfo::of(billingStatus))
    , m_size(size)
{
    setObjectName(QStringLiteral("billingStatusBadge"));
    setFixedSize(size, size);
    if (showTooltip)
        setToolTip(m_info.tooltip);
}

void BillingStatusBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, rect(), m_info);
}

void BillingStatusBadge::paint(QPainter *painter, const QRect &rect, const BillingStatusInfo &info)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(info.color);
    painter->drawRoundedRect(QRectF(rect), 4, 4);
    const int icon = 18 * rect.width() / 30;
    const QRect target(rect.x() + (rect.width() - icon) / 2, rect.y() + (rect.height() - icon) / 2, icon, icon);
    painter->drawPixmap(target, kitPixmap(info.sign, Qt::white, icon, painter->device()->devicePixelRatioF()));
    if (info.crossedOut) {
        painter->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        painter->drawLine(target.topLeft() + QPoint(1, 1), target.bottomRight() - QPoint(1, 1));
    }
}

BillingStatusSelector::BillingStatusSelector(int value, bool changed, std::function<void(int)> onChange,
                                             QWidget *parent)
    : QWidget(parent)
    , m_onChange(std::move(onChange))
{
    setObjectName(QStringLiteral("billingStatusSelector"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = new QLabel(QStringLiteral("Abrechnung:"), this);
    title->setObjectName(QStringLiteral("billingTitleLabel"));
    column->addWidget(title);
    if (changed) {
        auto *note = new QLabel(QStringLiteral("Geändert – wird mit dem Auftrag gespeichert."), this);
        note->setObjectName(QStringLiteral("billingChangedLabel"));
        note->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
        column->addWidget(note);
    }
    auto *choices = new QWidget(this);
    auto *flow = new FlowLayout(choices, 10, 10);
    const int shown = BillingStatusInfo::of(value).value;
    for (const BillingStatusInfo &info : BillingStatusInfo::all()) {
        const int chosen = info.value;
        flow->addWidget(new BillingStatusChoice(
            info, chosen == shown,
            [this, chosen] {
                if (m_onChange)
                    m_onChange(chosen);
            },
            choices));
    }
    column->addWidget(choices);
}

void installBillingStatusSelector()
{
    entryPoints().billingStatusSelector = jobsBillingSelector;
}

} // namespace jobs
