/*
 * Filters devices by the tags chosen so far and offers the tags to choose next. validateTags runs
 * validateDevicesByTags on the same path and collects what the remaining devices have at the
 * following level, so both must agree on what "*" means.
 */
#include "record_helpers/device_tags.h"

#include <algorithm>

namespace {

const QString anyTag = QStringLiteral("*");

} // namespace

QList<Device> validateDevicesByTags(const QList<Device> &devices, const QString &groupName,
                                    const QString &manufacturerName, const QStringList &chosenTags)
{
    QList<Device> candidates;
    for (const Device &device : devices) {
        if (device.group == groupName && device.manufacturer.name == manufacturerName)
            candidates << device;
    }

    for (qsizetype level = 0; level < chosenTags.size(); ++level) {
        // A named tag leaves only devices with more than that level's tags, so this fails only
        // once no candidate is left.
        const bool anyDeepEnough = std::any_of(candidates.cbegin(), candidates.cend(),
                                               [level](const Device &device) { return device.tags.size() >= level; });
        if (!anyDeepEnough)
            break;
        const QString &chosen = chosenTags[level];
        if (chosen == anyTag) {
            // An empty tag counts as the end of the path: after "Pro", a "*" keeps [Pro] and [Pro,
            // ""] but drops [Pro, 128].
            candidates.removeIf(
                [level](const Device &device) { return device.tags.size() > level && !device.tags[level].isEmpty(); });
            break;
        }
        candidates.removeIf([level, &chosen](const Device &device) {
            return device.tags.size() <= level || device.tags[level] != chosen;
        });
    }
    return candidates;
}

QStringList validateTags(const QList<Device> &devices, const QString &groupName, const QString &manufacturerName,
                         const QStringList &chosenTags)
{
    if (chosenTags.contains(anyTag))
        return {};

    const qsizetype level = chosenTags.size();
    QStringList choices;
    for (const Device &device : validateDevicesByTags(devices, groupName, manufacturerName, chosenTags)) {
        // With one tag chosen, level is 1: [Pro, 128] offers "128" and [Pro] offers "*".
        const QString choice = device.tags.size() > level ? device.tags[level] : anyTag;
        if (!choices.contains(choice))
            choices << choice;
    }
    // A single choice that only says the path ends leaves nothing to ask.
    if (choices.size() == 1 && (choices.first() == anyTag || choices.first().isEmpty()))
        return {};

    std::sort(choices.begin(), choices.end(), [](const QString &a, const QString &b) {
        // By code unit "*" would come before digits and letters, so it is ordered separately.
        if ((a == anyTag) != (b == anyTag))
            return b == anyTag;
        return a < b; // code-unit order, as the kiosk lists them
    });
    return choices;
}
