#pragma once

#include <QString>

#include "components/icons.h"

class QCheckBox;
class QVBoxLayout;

namespace settings {

struct SettingsSwitchRowOptions {
    QString title{};
    QString heading{};
    QString description{};
    QString objectName{};
    IconKind icon = IconKind::settings;
};

// A settings tile with a switch at its end, appended to `form`; tapping the tile turns the switch.
// Programmatic changes should block the switch's signals.
QCheckBox *addSettingsSwitchRow(QVBoxLayout *form, const SettingsSwitchRowOptions &options);

} // namespace settings
