#include "features/settings/general_settings/screens/settings_switch_row.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "components/custom_list_tile.h"

namespace settings {

QCheckBox *addSettingsSwitchRow(QVBoxLayout *form, const SettingsSwitchRowOptions &options)
{
    auto *toggle = new QCheckBox();
    toggle->setObjectName(options.objectName);
    auto *tile = new CustomListTile({.icon = options.icon,
                                     .title = options.title,
                                     .heading = options.heading,
                                     .description = options.description,
                                     .trailingIsSwitch = true},
                                    toggle);
    QObject::connect(tile, &CustomListTile::tapped, toggle, [toggle] {
        if (toggle->isEnabled())
            toggle->toggle();
    });
    form->addWidget(tile);
    return toggle;
}

void showSwitches(std::initializer_list<std::pair<QCheckBox *, bool>> switches)
{
    for (const auto &[toggle, on] : switches) {
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(on);
    }
}

} // namespace settings
