#pragma once

#include <QList>
#include <QString>

namespace settings {

// The pages of the general settings hub, in its order.
enum class GeneralSettingsTile {
    shopData,
    smtp,
    letterLogo,
    additionalPdfs,
    style,
    numbers,
    emailText,
    kva,
    invoiceSettings,
    calendar,
    timeTracking,
    maintenance,
    orderList,
    footer,
    checklist,
    extraFields,
    tax,
    kiosk,
};

struct GeneralSettingsTileInfo {
    GeneralSettingsTile tile;
    QString title;
    int group = 1; // a gap stands between groups
};

// The eighteen tiles, top to bottom.
const QList<GeneralSettingsTileInfo> &generalSettingsTiles();
QString generalSettingsTileTitle(GeneralSettingsTile tile);

} // namespace settings
