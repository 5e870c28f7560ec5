#include "features/dashboard/screens/monthly_graph.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QEvent>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include "components/color_dot.h"
#include "components/flow_layout.h"
#include "components/theme.h"
#include "features/dashboard/blocs/monthly_graph_scale.h"

namespace dashboard {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

} // namespace

MonthlyGraph::MonthlyGraph(const QString &title, const QList<MonthlyGraphData> &series, double largestValue,
                           QWidget *parent)
    : ShadowBox(parent)
    , m_title(title)
{
    setObjectName(QStringLiteral("monthlyGraph"));
    setPadding(20);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    auto *heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("titleLabel"));
    heading->setFont(scaledFont(font(), 1.2, QFont::Bold));
    column->addWidget(heading);
    auto *subtitle = new QLabel(QStringLiteral("(Im oben ausgewählten Jahr)"), this);
    subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    column->addWidget(subtitle);
    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("legend"));
    new FlowLayout(m_legend, 16, 4);
    column->addSpacing(8);
    column->addWidget(m_legend);
    column->addSpacing(20);

    m_chart = new QChart;
    m_chart->legend()->hide();
    m_chart->setBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    m_chart->layout()->setContentsMargins(0, 0, 0, 0);
    m_chart->setPlotAreaBackgroundVisible(true);
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setStyleSheet(QStringLiteral("background: transparent"));
    m_view->setFrameShape(QFrame::NoFrame);
    column->addWidget(m_view, 1);

    setSeries(series, largestValue);
}

void MonthlyGraph::setSeries(const QList<MonthlyGraphData> &series, double largestValue)
{
    m_series = series;
    m_largestValue = largestValue;
    rebuild();
}

double MonthlyGraph::maxY() const
{
    return MonthlyGraphScale::maxY(m_largestValue);
}

int MonthlyGraph::interval() const
{
    return MonthlyGraphScale::interval(m_largestValue);
}

QStringList MonthlyGraph::leftAxisLabels() const
{
    // Read back from the axis as drawn: its first tick is at 0, one every interval up to maxY.
    QStringList labels;
    const auto axes = m_chart->axes(Qt::Vertical);
    if (axes.isEmpty())
        return labels;
    const auto *axis = static_cast<const QValueAxis *>(axes.first());
    for (double y = axis->tickAnchor(); y <= axis->max() + 1e-9; y += axis->tickInterval())
        labels << QString::number(qRound(y));
    return labels;
}

QStringList MonthlyGraph::bottomAxisLabels() const
{
    for (QAbstractAxis *axis : m_chart->axes(Qt::Horizontal))
        if (auto *categories = qobject_cast<QCategoryAxis *>(axis))
            return categories->categoriesLabels();
    return {};
}

bool MonthlyGraph::hasLegend() const
{
    return !m_legend->isHidden();
}

QList<QPointF> MonthlyGraph::linePoints(int series) const
{
    return series >= 0 && series < m_lines.size() ? m_lines.at(series)->points() : QList<QPointF>();
}

QString MonthlyGraph::tooltipText(int x) const
{
    QStringList lines;
    for (int i = 0; i < m_series.size(); ++i) {
        const double y = MonthlyGraphScale::monthlyPoints(m_series.at(i).values).at(size_t(std::clamp(x, 0, 11)));
        lines << QString::number(qRound64(y)) + u'\n' + m_series.at(i).label;
    }
    return lines.join(QStringLiteral("\n\n"));
}

void MonthlyGraph::changeEvent(QEvent *event)
{
    ShadowBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void MonthlyGraph::rebuild()
{
    setFixedHeight(2 * shadowMargin + (m_series.size() > 1 ? 360 : 320));

    auto *legendLayout = static_cast<FlowLayout *>(m_legend->layout());
    legendLayout->clear();
    for (const MonthlyGraphData &series : m_series) {
        auto *entry = new QWidget(m_legend);
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(4);
        row->addWidget(new ColorDot(series.color, 12, entry));
        auto *label = new QLabel(series.label, entry);
        QFont small = label->font();
        small.setPixelSize(12);
        label->setFont(small);
        row->addWidget(label);
        legendLayout->addWidget(entry);
    }
    m_legend->setVisible(m_series.size() > 1);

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
    months->setRange(0, 11);
    months->setTickCount(12);
    months->setLabelsVisible(false);
    auto *monthLabels = new QCategoryAxis;
    monthLabels->setObjectName(QStringLiteral("monthLabels"));
    monthLabels->setRange(0, 11);
    monthLabels->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    for (int x = 0; x <= 10; x += 2)
        monthLabels->append(MonthlyGraphScale::bottomTitle(x), x);
    monthLabels->setGridLineVisible(false);
    monthLabels->setLineVisible(false);
    monthLabels->setTruncateLabels(false); // "Mär" stays whole on narrow screens
    auto *values = new QValueAxis;
    values->setRange(0, maxY());
    values->setTickType(QValueAxis::TicksDynamic);
    values->setTickAnchor(0);
    values->setTickInterval(interval());
    values->setLabelFormat(QStringLiteral("%.0f"));
    m_chart->addAxis(months, Qt::AlignBottom);
    m_chart->addAxis(monthLabels, Qt::AlignBottom);
    m_chart->addAxis(values, Qt::AlignLeft);

    for (const MonthlyGraphData &series : m_series) {
        const auto points = MonthlyGraphScale::monthlyPoints(series.values);
        auto *edge = new QLineSeries(this);
        for (int x = 0; x < 12; ++x)
            edge->append(x, points.at(size_t(x)));
        m_areaEdges << edge;
        QPen pen(series.color, 5);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        // The filled area below, then the line with its dots on top of it.
        auto *area = new QAreaSeries(edge);
        area->setPen(Qt::NoPen);
        area->setBrush(withAlpha(series.color, 0.3));
        m_chart->addSeries(area);
        auto *shown = new QLineSeries;
        shown->setName(series.label);
        shown->append(edge->points());
        shown->setPen(pen);
        shown->setPointsVisible(true);
        m_chart->addSeries(shown);
        for (QAbstractSeries *added : {static_cast<QAbstractSeries *>(area), static_cast<QAbstractSeries *>(shown)}) {
            added->attachAxis(months);
            added->attachAxis(values);
        }
        connect(shown, &QLineSeries::hovered, this, [this](const QPointF &point, bool state) {
            if (state)
                QToolTip::showText(QCursor::pos(), tooltipText(qRound(point.x())), m_view);
            else
                QToolTip::hideText();
        });
        m_lines << shown;
    }
    restyle();
}

void MonthlyGraph::restyle()
{
    const ThemeColors &colors = themeColors();
    const QColor grid = withAlpha(QColor(0x9e, 0x9e, 0x9e), 0.3);
    m_chart->setPlotAreaBackgroundBrush(Qt::NoBrush);
    m_chart->setPlotAreaBackgroundPen(QPen(QColor(0xFF37434D), 1));
    QFont leftFont = font();
    leftFont.setPixelSize(15);
    leftFont.setBold(true);
    QFont bottomFont = font();
    bottomFont.setPixelSize(16);
    bottomFont.setBold(true);
    for (QAbstractAxis *axis : m_chart->axes()) {
        axis->setGridLinePen(QPen(grid, 1));
        axis->setLinePen(QPen(QColor(0xFF37434D), 1));
        axis->setLabelsColor(colors.onSurface);
        axis->setLabelsFont(axis->orientation() == Qt::Vertical ? leftFont : bottomFont);
    }
}

} // namespace dashboard
