// A module for the loader's test that tells on which thread it was loaded: its static initialiser runs
// inside the dynamic loader, on the thread that loaded it.
#include <functional>
#include <thread>

#include <QtGlobal>

namespace {

const std::size_t loadedOnThread = std::hash<std::thread::id>{}(std::this_thread::get_id());

} // namespace

extern "C" Q_DECL_EXPORT std::size_t morvantisLoadedOnThread()
{
    return loadedOnThread;
}
