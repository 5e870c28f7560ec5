#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

struct ProcessEntity;
struct CsvImportAttribute;

// A way of handling repair jobs. Exactly one process should be the main one that new jobs get; the
// backend and the editor keep it so, this record does not.
struct Process {
    int processIndex = 0;
    QString name;
    bool main = false;
    bool important = false; // jobs with this process stand out in the job list

    bool operator==(const Process &) const = default;
    QString toString() const { return name; }

    static Process fromEntity(const ProcessEntity &entity);
    ProcessEntity toEntity() const;

    // The columns of a CSV import, each assigned to the file column of its own position; built anew per call.
    static QList<CsvImportAttribute> csvFields();
};
Q_DECLARE_METATYPE(Process)
