#include "features/dashboard/screens/monthly_graph.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "components/color_dot.h"
#include "components/flow_layout.h"
#include "components/form_heading.h"
#include "components/theme.h"
#include "core/modules/module_loader.h"
#include "core/utils/shown_error.h"
#include "features/dashboard/blocs/monthly_graph_scale.h"
#include "features/dashboard/screens/monthly_chart.h"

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
    column->addWidget(formHeading(title, {.scale = 1.2, .objectName = QStringLiteral("titleLabel")}, this));
    auto *subtitle = new QLabel(QStringLiteral("(Im oben ausgewählten Jahr)"), this);
    subtitle->setObjectName(QStringLiteral("subtitleLabel"));
    column->addWidget(subtitle);
    m_legend = new QWidget(this);
    m_legend->setObjectName(QStringLiteral("legend"));
    new FlowLayout(m_legend, 16, 4);
    column->addSpacing(8);
    column->addWidget(m_legend);
    column->addSpacing(20);

    setSeries(series, largestValue);
}

MonthlyGraph::~MonthlyGraph() = default;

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
    return m_chart ? m_chart->leftAxisLabels() : QStringList();
}

QStringList MonthlyGraph::bottomAxisLabels() const
{
    return m_chart ? m_chart->bottomAxisLabels() : QStringList();
}

bool MonthlyGraph::hasLegend() const
{
    return !m_legend->isHidden();
}

QList<QPointF> MonthlyGraph::linePoints(int series) const
{
    return m_chart ? m_chart->linePoints(series) : QList<QPointF>();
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

    // Qt Charts is loaded only once a graph has something to draw: a dashboard without statistics, and
    // a session that never opens one, do without it.
    if (m_series.isEmpty() && !m_chart)
        return;
    if (!ensureChart())
        return;
    MonthlyChartData data;
    data.lastX = 11;
    data.maxY = maxY();
    data.interval = interval();
    for (int x = 0; x <= 10; x += 2)
        data.bottomLabels << MonthlyChartTick{.text = MonthlyGraphScale::bottomTitle(x), .x = double(x)};
    for (const MonthlyGraphData &series : m_series) {
        MonthlyChartLine line;
        line.name = series.label;
        const auto points = MonthlyGraphScale::monthlyPoints(series.values);
        for (int x = 0; x < 12; ++x)
            line.points << QPointF(x, points.at(size_t(x)));
        line.lineColor = series.color;
        line.areaColor = withAlpha(series.color, 0.3);
        data.lines << line;
    }
    for (int x = 0; x < 12; ++x)
        data.tooltips << tooltipText(x);
    m_chart->setData(data);
}

bool MonthlyGraph::ensureChart()
{
    if (m_chart)
        return true;
    if (m_chartUnavailable)
        return false;
    auto *column = static_cast<QVBoxLayout *>(layout());
    try {
        auto *create = moduleFunction<CreateMonthlyChart>(chartsModuleName, createMonthlyChartSymbol);
        m_chart = create(this);
    } catch (const ModuleUnavailable &error) {
        // The loader has logged why; the card keeps its title and says what is missing.
        m_chartUnavailable = new QLabel(shownErrorText(error), this);
        m_chartUnavailable->setObjectName(QStringLiteral("chartUnavailable"));
        m_chartUnavailable->setWordWrap(true);
        m_chartUnavailable->setAlignment(Qt::AlignCenter);
        column->addWidget(m_chartUnavailable, 1);
        return false;
    }
    m_chart->widget()->setObjectName(QStringLiteral("chartView"));
    column->addWidget(m_chart->widget(), 1);
    restyle();
    return true;
}

void MonthlyGraph::restyle()
{
    if (!m_chart)
        return;
    QFont leftFont = font();
    leftFont.setPixelSize(15);
    leftFont.setBold(true);
    QFont bottomFont = font();
    bottomFont.setPixelSize(16);
    bottomFont.setBold(true);
    m_chart->setStyle({.labelColor = themeColors().onSurface,
                       .gridColor = withAlpha(QColor(0x9e, 0x9e, 0x9e), 0.3),
                       .axisColor = QColor(0xFF37434D),
                       .leftFont = leftFont,
                       .bottomFont = bottomFont});
}

} // namespace dashboard
