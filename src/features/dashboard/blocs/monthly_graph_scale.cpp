#include "features/dashboard/blocs/monthly_graph_scale.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace dashboard {

namespace MonthlyGraphScale {

double getLargestNumber(const QList<double> &values)
{
    if (values.isEmpty())
        return 10;
    double largest = values.first();
    for (const double value : values)
        if (value > largest)
            largest = value;
    return largest;
}

double getLargestNumberFromSeries(const QList<QList<MonthlyStat>> &series)
{
    if (series.isEmpty())
        return 10;
    QList<double> values;
    for (const QList<MonthlyStat> &one : series)
        for (const MonthlyStat &stat : one)
            values << stat.value;
    return getLargestNumber(values);
}

double maxY(double largestValue)
{
    return std::max(largestValue * 1.1, 10.0);
}

int interval(double largestValue)
{
    return std::max(int(std::floor(largestValue / 5)), 20);
}

std::array<double, 12> monthlyPoints(const QList<MonthlyStat> &values)
{
    std::array<double, 12> points{};
    for (int month = 1; month <= 12; ++month) {
        const auto found = std::find_if(values.cbegin(), values.cend(),
                                        [month](const MonthlyStat &stat) { return stat.month == month; });
        points[month - 1] = found != values.cend() ? found->value : 0;
    }
    return points;
}

QString leftTitle(int y, int step)
{
    return step > 0 && y % step == 0 ? QString::number(y) : QString();
}

QList<int> leftLabelValues(double largestValue)
{
    const int step = interval(largestValue);
    QList<int> labels;
    for (int y = 0; y <= int(std::floor(maxY(largestValue))); ++y)
        if (!leftTitle(y, step).isEmpty())
            labels << y;
    return labels;
}

QString bottomTitle(int x)
{
    // Every second month is named, from January.
    static constexpr std::array months{"Jan", "Mär", "Mai", "Jul", "Sep", "Nov"};
    if (x < 0 || x % 2 != 0 || x / 2 >= int(months.size()))
        return {};
    return QString::fromUtf8(months[x / 2]);
}

QList<int> yearsOffered(int currentYear)
{
    QList<int> years;
    for (int i = 0; i < currentYear - 2022; ++i)
        years << currentYear - i;
    return years;
}

} // namespace MonthlyGraphScale

} // namespace dashboard
