#pragma once

#include <QString>

namespace pos {

// The code page numbers of a printer model, from the profiles compiled into the program.
struct PrinterProfile {
    QString name;
    // The printer's number for code page Windows-1252.
    int codePage1252 = 16;
};

// Loads a profile ("default" for the till's printers), read once and then served from memory.
// Throws std::runtime_error when the profile data cannot be read or lacks the code page.
PrinterProfile loadPrinterProfile(const QString &name = QStringLiteral("default"));

} // namespace pos
