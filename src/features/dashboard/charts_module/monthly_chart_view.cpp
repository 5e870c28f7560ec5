// The module morvantis_charts_module: the monthly graphs' chart drawn with Qt Charts. It links no
// package of the program; everything it draws is handed in through screens/monthly_chart.h.

#include <type_traits>

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QPointer>
#include <QToolTip>
#include <QValueAxis>

#include "features/dashboard/screens/monthly_chart.h"

namespace dashboard {

namespace {

class MonthlyChartView final : public MonthlyChart {
public:
    explicit MonthlyChartView(QWidget *parent);

    QWidget *widget() override { return m_view; }
    void setData(const MonthlyChartData &data) override;
    void setStyle(const MonthlyChartStyle &style) override;
    QStringList leftAxisLabels() const override;
    QStringList bottomAxisLabels() const override;
    QList<QPointF> linePoints(int line) const override;

private:
    void applyStyle();

    QPointer<QChartView> m_view;
    QChart *m_chart = nullptr; // owned by the view
    QList<QLineSeries *> m_lines;
    QList<QLineSeries *> m_areaEdges; // children of the view: the chart does not delete an area's edge
    MonthlyChartStyle m_style;
};

MonthlyChartView::MonthlyChartView(QWidget *parent)
{
    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setPlotAreaBackgroundVisible(true);
    m_view = new QChartView(m_chart, parent);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    m_view->setFrameShape(QFrame::NoFrame);
}

void MonthlyChartView::setData(const MonthlyChartData &data)
{
    if (!m_view)
        return;
    m_chart->removeAllSeries();
    // An area series is a QObject child of its upper edge, and the chart never deletes that edge.
    qDeleteAll(m_areaEdges);
    m_areaEdges.clear();
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        delete axis;
    }
    m_lines.clear();

    auto *months = new QValueAxis;
    months->setRange(0, data.lastX);
    months->setTickCount(data.lastX + 1);
    months->setLabelsVisible(false);
    auto *monthLabels = new QCategoryAxis;
    monthLabels->setObjectName(QStringLiteral("monthLabels"));
    monthLabels->setRange(0, data.lastX);
    monthLabels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (const MonthlyChartTick &tick : data.bottomLabels)
        monthLabels->append(tick.text, tick.x);
    monthLabels->setGridLineVisible(false);
    monthLabels->setLineVisible(false);
    monthLabels->setTruncateLabels(false); // "Mär" stays whole on narrow screens
    auto *values = new QValueAxis;
    values->setRange(0, data.maxY);
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(data.interval);
    values->setLabelFormat(QStringLiteral("%.0f"));
    m_chart->addAxis(months, Qt::AlignBottom);
    m_chart->addAxis(monthLabels, Qt::AlignBottom);
    m_chart->addAxis(values, Qt::AlignLeft);

    for (const MonthlyChartLine &line : data.lines) {
        auto *edge = new QLineSeries(m_view);
        edge->append(line.points);
        m_areaEdges << edge;
        QPen pen(line.lineColor, 5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        // The filled area below, then the line with its dots on top of it.
        auto *area = new QAreaSeries(edge);
        area->setPen(Qt::NoPen);
        area->setBrush(line.areaColor);
        m_chart->addSeries(area);
        auto *shown = new QLineSeries;
        shown->setName(line.name);
        shown->append(line.points);
        shown->setPen(pen);
        shown->setPointsVisible(true);
        m_chart->addSeries(shown);
        for (QAbstractSeries *added : {static_cast<QAbstractSeries *>(area), static_cast<QAbstractSeries *>(shown)}) {
            added->attachAxis(months);
            added->attachAxis(values);
        }
        QChartView *view = m_view;
        QObject::connect(shown, &QLineSeries::hovered, view,
                         [view, tooltips = data.tooltips](const QPointF &point, bool state) {
                             if (state)
                                 QToolTip::showText(QCursor::pos(), tooltips.value(qRound(point.x())), view);
                             else
                                 QToolTip::hideText();
                         });
        m_lines << shown;
    }
    applyStyle();
}

void MonthlyChartView::setStyle(const MonthlyChartStyle &style)
{
    m_style = style;
    applyStyle();
}

void MonthlyChartView::applyStyle()
{
    if (!m_view)
        return;
    m_chart->setPlotAreaBackgroundBrush(Qt::NoBrush);
    m_chart->setPlotAreaBackgroundPen(QPen(m_style.axisColor, 1));
    for (QAbstractAxis *axis : m_chart->axes()) {
        axis->setGridLinePen(QPen(m_style.gridColor, 1));
        axis->setLinePen(QPen(m_style.axisColor, 1));
        axis->setLabelsColor(m_style.labelColor);
        axis->setLabelsFont(axis->orientation() == Qt::Vertical ? m_style.leftFont : m_style.bottomFont);
    }
}

QStringList MonthlyChartView::leftAxisLabels() const
{
    // Read back from the axis as drawn: its first tick is at the anchor, one every interval up to the top.
    QStringList labels;
    if (!m_view)
        return labels;
    const auto axes = m_chart->axes(Qt::Vertical);
    if (axes.isEmpty())
        return labels;
    const auto *axis = static_cast<const QValueAxis *>(axes.first());
    for (double y = axis->tickAnchor(); y <= axis->max() + 1e-9; y += axis->tickInterval())
        labels << QString::number(qRound(y));
    return labels;
}

QStringList MonthlyChartView::bottomAxisLabels() const
{
    if (!m_view)
        return {};
    for (QAbstractAxis *axis : m_chart->axes(Qt::Horizontal))
        if (auto *categories = qobject_cast<QCategoryAxis *>(axis))
            return categories->categoriesLabels();
    return {};
}

QList<QPointF> MonthlyChartView::linePoints(int line) const
{
    return m_view && line >= 0 && line < m_lines.size() ? m_lines.at(line)->points() : QList<QPointF>();
}

} // namespace

} // namespace dashboard

// Nothing in here throws but a failed allocation, which Qt's own code does not survive either.
extern "C" Q_DECL_EXPORT std::unique_ptr<dashboard::MonthlyChart> morvantisCreateMonthlyChart(QWidget *parent)
{
    return std::make_unique<dashboard::MonthlyChartView>(parent);
}

static_assert(std::is_same_v<decltype(morvantisCreateMonthlyChart), dashboard::CreateMonthlyChart>,
              "the module's entry point and the type the program calls it through must agree");
