#pragma once

#include <QString>

// How saved files reach the user: the desktop's default application and its way of passing a file
// on. Screens get it injected; tests record the calls.
class FileOpener {
public:
    virtual ~FileOpener() = default;

    // Opens the file with the system's default application; the outcome is not examined.
    virtual void openFile(const QString &path) = 0;

    // Offers the file to the user for passing it on (the share sheet of the desktop).
    virtual void share(const QString &path) = 0;
};
