#pragma once

#include <memory>

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include "components/style.h"
#include "statistics_repository/models/monthly_stat.h"

class QLabel;

namespace dashboard {

class MonthlyChart;

// One line of a monthly graph.
struct MonthlyGraphData {
    QString label; // in the legend and the tooltip
    QList<MonthlyStat> values;
    QColor color;
};

// A card with a title and a line chart of twelve months, one line per series with the area below it
// filled. The y axis runs to 1.1 times the largest value (at least 10) and is labelled every
// interval (the largest value over 5, at least 20). Hovering a month shows every series' value.
// The chart itself comes from the charts module (monthly_chart.h), loaded when a graph first has a
// series to draw; without the module the card says so where the chart would be.
class MonthlyGraph : public ShadowBox {
    Q_OBJECT

public:
    MonthlyGraph(const QString &title, const QList<MonthlyGraphData> &series, double largestValue,
                 QWidget *parent = nullptr);
    ~MonthlyGraph() override;

    void setSeries(const QList<MonthlyGraphData> &series, double largestValue);

    // What the chart shows, for tests and people reading them.
    QString title() const { return m_title; }
    double maxY() const;
    int interval() const;
    QStringList leftAxisLabels() const;
    QStringList bottomAxisLabels() const;
    bool hasLegend() const;
    QList<QPointF> linePoints(int series) const;
    // The tooltip for month `x` (0..11): per series the value as an integer and its label.
    QString tooltipText(int x) const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    bool ensureChart();
    void restyle();

    QString m_title;
    QList<MonthlyGraphData> m_series;
    double m_largestValue = 10;
    QWidget *m_legend = nullptr;
    std::unique_ptr<MonthlyChart> m_chart; // its widget is a child of this card
    QLabel *m_chartUnavailable = nullptr;
};

} // namespace dashboard
