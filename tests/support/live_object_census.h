#pragma once

#include <QByteArray>
#include <QMap>

// Counts the QObjects alive in the process by class. Qt calls a hook on every QObject's construction
// and destruction for debugging tools (the hook table qtHookData); the census keeps the objects made
// while it runs. One census at a time; objects of other threads are counted too.
class LiveObjectCensus {
public:
    LiveObjectCensus();
    ~LiveObjectCensus();
    LiveObjectCensus(const LiveObjectCensus &) = delete;
    LiveObjectCensus &operator=(const LiveObjectCensus &) = delete;

    // The objects made since the census began that are alive now, by the class name of their meta
    // object.
    QMap<QByteArray, int> countsByClass() const;

    // The classes that have more objects alive in `after` than in `before`, each with the difference,
    // as "Class +n" lines, most first.
    static QByteArrayList grown(const QMap<QByteArray, int> &before, const QMap<QByteArray, int> &after);
};
