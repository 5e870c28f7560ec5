#pragma once

#include <QMetaType>
#include <QString>

namespace home {

// The pages of the home screen. The values are indexes: the page table and the settings flag depend
// on them, so new pages go at the end.
enum class HomeStatus {
    dashboard = 0,
    calendar = 1,
    scheduledWork = 2,
    customers = 3,
    jobs = 4,
    boughtDevices = 5,
    invoices = 6,
    pos = 7,
    inventory = 8,
    maintenance = 9,
    settings = 10,
    general = 11,
    branches = 12,
    workers = 13,
    localSettings = 14,
    backups = 15,
    devices = 16,
    status = 17,
    storagePlaces = 18,
    processes = 19,
    conditions = 20,
    errors = 21,
    loaners = 22,
    offers = 23,
    cashRegisterClients = 24,
    tokens = 25, // token balance page; nothing selects it
    placeholder = 26,
    support = 27,
};

inline constexpr int homeStatusCount = 28;

// The settings hub and every page after it.
constexpr bool isSettingsPage(HomeStatus status)
{
    return static_cast<int>(status) >= static_cast<int>(HomeStatus::settings);
}

// "HomeStatus.jobs".
QString homeStatusText(HomeStatus status);

} // namespace home

Q_DECLARE_METATYPE(home::HomeStatus)
