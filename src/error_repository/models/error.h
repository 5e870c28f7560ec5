#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

struct ErrorEntity;
struct CsvImportAttribute;

// A repair error of the catalogue. The number identifies it in paths, in device prices and in jobs.
struct Error {
    int errorIndex = 0;
    QString name;
    std::optional<QString> description;

    bool operator==(const Error &) const = default;
    QString toString() const { return name; }

    static Error fromEntity(const ErrorEntity &entity);
    ErrorEntity toEntity() const;

    // The columns of a CSV import, each assigned to the file column of its own position; built anew per call.
    static QList<CsvImportAttribute> csvFields();
};
Q_DECLARE_METATYPE(Error)
