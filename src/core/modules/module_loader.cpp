#include "core/modules/module_loader.h"

#include <map>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QLibrary>

#include "core/logging/logger.h"

namespace {

std::mutex &modulesMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Never unloaded: code of a module may still be on a stack or own objects when the program ends.
std::map<QString, std::unique_ptr<QLibrary>, std::less<>> &loadedModules()
{
    static std::map<QString, std::unique_ptr<QLibrary>, std::less<>> modules;
    return modules;
}

[[noreturn]] void refuse(QStringView name, const QString &reason)
{
    logger().error(QStringLiteral("Programmteil %1 nicht ladbar").arg(name), reason);
    throw ModuleUnavailable(
        QStringLiteral("Ein Programmteil (%1) fehlt oder ist beschädigt. Bitte Morvantis neu installieren.")
            .arg(name)
            .toStdString());
}

} // namespace

QFunctionPointer moduleSymbol(QStringView name, const char *symbol)
{
    const std::lock_guard lock(modulesMutex());
    auto &modules = loadedModules();
    auto found = modules.find(name);
    if (found == modules.end()) {
        auto library = std::make_unique<QLibrary>(QCoreApplication::applicationDirPath() + QStringLiteral("/lib") +
                                                  name + QStringLiteral(".so"));
        if (!library->load())
            refuse(name, library->errorString());
        found = modules.emplace(name.toString(), std::move(library)).first;
    }
    const QFunctionPointer function = found->second->resolve(symbol);
    if (!function)
        refuse(name, found->second->errorString());
    return function;
}

bool isModuleLoaded(QStringView name)
{
    const std::lock_guard lock(modulesMutex());
    return loadedModules().contains(name);
}
