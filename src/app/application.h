#pragma once

#include <memory>

#include <QStringList>

#include "app/app_services.h"

class AppView;
class SessionEnding;
class FileOpener;
class QTimer;
class QTranslator;
namespace store {
class StoreBloc;
}

// The start location: the program's first argument, "/" without one.
QString startLocation(const QStringList &arguments);

// Everything the program builds at start-up: the shared client, the shop state with its repositories,
// the desktop services and the window. `main` makes one; tests make one against the test backend.
// Documents it wrote to open go when it ends; any left in their folder go after a day. `files` opens
// saved files, the desktop's default applications when not given (tests give a scripted desktop).
class MorvantisApplication {
public:
    explicit MorvantisApplication(const QStringList &arguments, std::shared_ptr<FileOpener> files = nullptr);
    ~MorvantisApplication();

    AppView &view() { return *m_view; }
    store::StoreBloc &store() { return *m_store; }
    const AppServices &services() const { return m_services; }
    SessionEnding &sessionEnding() { return *m_sessionEnding; }

private:
    // Qt's own dialogs (print, preview, file, message boxes) in German, for as long as the program runs.
    std::unique_ptr<QTranslator> m_qtTranslations;
    std::unique_ptr<store::StoreBloc> m_store;
    AppServices m_services;
    std::unique_ptr<AppView> m_view;
    std::unique_ptr<QTimer> m_documentSweep;
    // SIGTERM and the session manager end the program as the window's close does.
    std::unique_ptr<SessionEnding> m_sessionEnding;
};
