#include "core/modules/module_loader.h"

#include <map>
#include <memory>
#include <mutex>

#include <QCoreApplication>
#include <QLibrary>
#include <QThreadPool>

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
        QStringLiteral("Module %1 could not be loaded: %2").arg(name, reason).toStdString(),
        QStringLiteral("Ein Programmteil (%1) fehlt oder ist beschädigt. Bitte Morvantis neu installieren.").arg(name));
}

// The module, loaded now if it is not yet; none when it cannot be loaded, with the loader's reason.
// Called with the modules' mutex held.
QLibrary *loadLocked(QStringView name, QString &reason)
{
    auto &modules = loadedModules();
    auto found = modules.find(name);
    if (found == modules.end()) {
        auto library = std::make_unique<QLibrary>(QCoreApplication::applicationDirPath() + QStringLiteral("/lib") +
                                                  name + QStringLiteral(".so"));
        if (!library->load()) {
            reason = library->errorString();
            return nullptr;
        }
        found = modules.emplace(name.toString(), std::move(library)).first;
    }
    return found->second.get();
}

} // namespace

QFunctionPointer moduleSymbol(QStringView name, const char *symbol)
{
    const std::lock_guard lock(modulesMutex());
    QString reason;
    QLibrary *library = loadLocked(name, reason);
    if (!library)
        refuse(name, reason);
    const QFunctionPointer function = library->resolve(symbol);
    if (!function)
        refuse(name, library->errorString());
    return function;
}

void preloadModule(QStringView name)
{
    QThreadPool::globalInstance()->start([name = name.toString()] {
        const std::lock_guard lock(modulesMutex());
        QString reason;
        loadLocked(name, reason);
    });
}

bool isModuleLoaded(QStringView name)
{
    const std::lock_guard lock(modulesMutex());
    return loadedModules().contains(name);
}
