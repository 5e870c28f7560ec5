#pragma once

#include <QString>

// How saved files reach the user: the desktop's default application and its way of passing a file
// on. Screens get it injected; tests record the calls.
class FileOpener {
public:
    virtual ~FileOpener() = default;

    // Asks the system's default application to open the file: false when the desktop refused, for
    // instance because no application is set up for the file's kind. Whether the application then
    // shows the file is not known.
    virtual bool openFile(const QString &path) = 0;

    // Offers the file to the user for passing it on (the share sheet of the desktop).
    virtual void share(const QString &path) = 0;
};
