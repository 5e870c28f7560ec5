/*
 * Keeps a set of living QObjects by putting its own functions into two slots of Qt's hook table,
 * one adding each new object and one erasing each destroyed one. The constructor saves the hooks
 * it finds there, the replacements pass each call on to them, and the destructor puts them back.
 * The state is file-wide because the hooks receive nothing but the object.
 */
#include "support/live_object_census.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include <QObject>

// Qt's hook table for debugging tools (qhooks_p.h, not among the installed headers): the version of
// the table, its size, Qt's version, then the hooks. Stable across Qt 5 and 6.
extern quintptr Q_CORE_EXPORT qtHookData[];

namespace {

enum HookIndex : int { hookDataSize = 1, addQObject = 3, removeQObject = 4 };
using ObjectHook = void (*)(QObject *);

struct CensusData {
    std::mutex mutex;
    std::unordered_set<QObject *> alive;
    ObjectHook previousAdd = nullptr;
    ObjectHook previousRemove = nullptr;
};

CensusData *census = nullptr;

void onAdd(QObject *object)
{
    {
        // The lock ends before the earlier hook runs, so a QObject made inside that hook can
        // re-enter here without deadlock.
        const std::lock_guard lock(census->mutex);
        census->alive.insert(object);
    }
    if (census->previousAdd)
        census->previousAdd(object);
}

void onRemove(QObject *object)
{
    {
        const std::lock_guard lock(census->mutex);
        // Objects older than the census are not in the set; erasing them does nothing.
        census->alive.erase(object);
    }
    if (census->previousRemove)
        census->previousRemove(object);
}

} // namespace

LiveObjectCensus::LiveObjectCensus()
{
    Q_ASSERT(!census);
    Q_ASSERT(qtHookData[hookDataSize] > removeQObject);
    census = new CensusData;
    // Saved before the slots change, since the new hooks use census unchecked.
    census->previousAdd = reinterpret_cast<ObjectHook>(qtHookData[addQObject]);
    census->previousRemove = reinterpret_cast<ObjectHook>(qtHookData[removeQObject]);
    qtHookData[addQObject] = reinterpret_cast<quintptr>(&onAdd);
    qtHookData[removeQObject] = reinterpret_cast<quintptr>(&onRemove);
}

LiveObjectCensus::~LiveObjectCensus()
{
    qtHookData[addQObject] = reinterpret_cast<quintptr>(census->previousAdd);
    qtHookData[removeQObject] = reinterpret_cast<quintptr>(census->previousRemove);
    delete census;
    census = nullptr;
}

QMap<QByteArray, int> LiveObjectCensus::countsByClass() const
{
    QMap<QByteArray, int> counts;
    const std::lock_guard lock(census->mutex);
    // The class is read now because during QObject's constructor metaObject() would still answer
    // QObject.
    for (QObject *object : census->alive)
        ++counts[object->metaObject()->className()];
    return counts;
}

QByteArrayList LiveObjectCensus::grown(const QMap<QByteArray, int> &before, const QMap<QByteArray, int> &after)
{
    QList<std::pair<int, QByteArray>> growth;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        // A class missing from before counts as 0: 2 then 5 gives +3, none then 1 gives +1.
        const int more = it.value() - before.value(it.key());
        if (more > 0)
            growth.append({more, it.key()});
    }
    std::sort(growth.begin(), growth.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QByteArrayList lines;
    for (const auto &[more, name] : growth)
        lines << name + " +" + QByteArray::number(more);
    return lines;
}
