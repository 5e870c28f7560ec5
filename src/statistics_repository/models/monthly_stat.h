#pragma once

// One month's figure of the yearly statistics; the four kinds differ only in what they count.
struct MonthlyStat {
    int month = 0; // 1 to 12
    double value = 0;

    bool operator==(const MonthlyStat &) const = default;
};

// New customers of the month.
struct MonthlyCustomerCount : MonthlyStat {};
// Jobs taken in during the month.
struct MonthlyJobCount : MonthlyStat {};
// Jobs completed (repaired) during the month.
struct MonthlyRealizedJobCount : MonthlyStat {};
// The month's total income in euros.
struct MonthlyIncome : MonthlyStat {};
