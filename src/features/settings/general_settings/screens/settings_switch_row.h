#pragma once

#include <initializer_list>
#include <utility>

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

// Sets each switch to its holder's value without reporting that as the user's change.
void showSwitches(std::initializer_list<std::pair<QCheckBox *, bool>> switches);

} // namespace settings
