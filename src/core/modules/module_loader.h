#pragma once

#include <stdexcept>

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include "core/utils/shown_error.h"

// The few pages that need a heavy library (mail delivery, the camera, PDF documents, charts) reach it
// through a module of the program's own, loaded the first time one of them is used. Linked into the
// program, those libraries and the forty shared objects they bring would be mapped and relocated on
// every start, whether or not the session ever sends a mail or opens a PDF.
//
// A module is a shared object named lib<name>.so in the program's own folder (never a folder taken
// from the environment, which would let anyone who can set a variable run code of theirs). It exports
// plain functions with C linkage and links no package of the program, so no state of the program
// exists twice.

// The module is missing, damaged, or lacks the function asked for. `shown()` is for the user; `what()`
// and the log keep the loader's own reason.
class ModuleUnavailable : public ShownError {
public:
    using ShownError::ShownError;
};

// The function `symbol` of module `name`, loading the module on first use; loaded modules stay loaded.
// Safe from any thread. Throws ModuleUnavailable.
QFunctionPointer moduleSymbol(QStringView name, const char *symbol);

template <typename Function> Function *moduleFunction(QStringView name, const char *symbol)
{
    return reinterpret_cast<Function *>(moduleSymbol(name, symbol));
}

// Starts loading module `name` on a worker thread and returns at once, so that a page that will need
// it soon does not hold the UI thread in the dynamic loader when it first asks. A module that cannot be
// loaded is reported only when it is used.
void preloadModule(QStringView name);

// Whether module `name` has been loaded into this process, for tests that a start leaves it alone.
bool isModuleLoaded(QStringView name);
