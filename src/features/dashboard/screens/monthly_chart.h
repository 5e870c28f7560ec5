#pragma once

#include <memory>

#include <QColor>
#include <QFont>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QStringView>

class QWidget;

namespace dashboard {

// The chart inside a monthly graph card. Qt Charts and the OpenGL libraries it needs are loaded only
// when a dashboard first has statistics to draw: the chart is made by the module
// morvantis_charts_module (charts_module/), which knows nothing of the program. What it draws comes in
// as the plain data below, the figures, colours and fonts all decided by the program.

// One line with the area between it and the x axis filled.
struct MonthlyChartLine {
    QString name;
    QList<QPointF> points;
    QColor lineColor; // the line and the dots on its points
    QColor areaColor;
};

// A label of the bottom axis, centred on x.
struct MonthlyChartTick {
    QString text;
    double x = 0;
};

struct MonthlyChartData {
    QList<MonthlyChartLine> lines;
    // The x axis runs from 0 to lastX with a grid line at every whole x.
    int lastX = 11;
    QList<MonthlyChartTick> bottomLabels;
    // The y axis runs from 0 to maxY, labelled and gridded every interval from 0.
    double maxY = 10;
    int interval = 20;
    // Shown while the pointer rests on a point with that x, one text per whole x from 0; none beyond.
    QStringList tooltips;
};

struct MonthlyChartStyle {
    QColor labelColor;
    QColor gridColor;
    QColor axisColor; // the axis lines and the frame of the plot area
    QFont leftFont;
    QFont bottomFont;
};

// What a graph asks of its chart. The chart's widget is a child of the parent it was made with and goes
// with it; this object only steers it and may be destroyed first.
class MonthlyChart {
public:
    virtual ~MonthlyChart() = default;

    virtual QWidget *widget() = 0;
    virtual void setData(const MonthlyChartData &data) = 0;
    virtual void setStyle(const MonthlyChartStyle &style) = 0;

    // Read back from the chart as drawn.
    virtual QStringList leftAxisLabels() const = 0;
    virtual QStringList bottomAxisLabels() const = 0;
    virtual QList<QPointF> linePoints(int line) const = 0;
};

inline constexpr QStringView chartsModuleName = u"morvantis_charts_module";

// A chart with no lines whose widget is a child of `parent`. Throws nothing.
using CreateMonthlyChart = std::unique_ptr<MonthlyChart>(QWidget *parent);
inline constexpr char createMonthlyChartSymbol[] = "morvantisCreateMonthlyChart";

} // namespace dashboard
