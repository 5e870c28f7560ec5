#pragma once

#include <array>

#include <QList>
#include <QString>

#include "statistics_repository/models/monthly_stat.h"

namespace dashboard {

// The arithmetic of the dashboard's monthly graphs and year picker, apart from any drawing.
namespace MonthlyGraphScale {

// The largest value; the earliest of equal ones; 10 for no values.
double getLargestNumber(const QList<double> &values);
// getLargestNumber over the values of every series in series order; 10 for no series.
double getLargestNumberFromSeries(const QList<QList<MonthlyStat>> &series);

// The top of the y range: 1.1 times the largest value, at least 10.
double maxY(double largestValue);
// The step of the y labels and the horizontal grid: the largest value divided by 5 (whole), at least 20.
int interval(double largestValue);

// The y of the twelve points January..December: the first entry of each month, 0 without one.
std::array<double, 12> monthlyPoints(const QList<MonthlyStat> &values);

// The left axis asks for every whole y from 0 to maxY; only multiples of the interval are labelled.
QString leftTitle(int y, int interval);
QList<int> leftLabelValues(double largestValue);
// "Jan", "Mär", "Mai", "Jul", "Sep", "Nov" at x 0, 2 ... 10; empty elsewhere.
QString bottomTitle(int x);

// The years the dashboard offers: the current year down to 2023.
QList<int> yearsOffered(int currentYear);

} // namespace MonthlyGraphScale

} // namespace dashboard
