#pragma once

#include <chrono>

#include <QColor>
#include <QWidget>

#include "app/app_services.h"
#include "app/routes.h"

class LoadingOverlay;
class PageStack;
namespace store {
struct StoreState;
}

// The colours and mode of the program's look for a shop state.
struct ThemeChoice {
    QColor primary;
    QColor secondary;
    bool dark = false;

    bool operator==(const ThemeChoice &) const = default;
};

// The shop's two colours (the program's own without a shop); while the shop loads in dark mode the
// primary colour is white.
ThemeChoice themeChoice(const store::StoreState &state);

// The application frame: the window with the page of the router's location and the pages pushed
// above it, coloured by the shop state.
class AppView : public QWidget {
    Q_OBJECT

public:
    AppView(AppServices services, const QString &startLocation, QWidget *parent = nullptr);
    ~AppView() override;

    Router &router() { return m_router; }
    PageStack *pages() const { return m_pages; }
    QWidget *routePage() const;

    // The longest the window waits, once closed, for what closing the pages started.
    static constexpr std::chrono::seconds closingLimit{10};

protected:
    // Closing the window ends the program: the holders of every page close first, as leaving the page
    // does, and the window goes once what that started has ended (a till cancels its open transaction
    // and logs off from its card terminal), after closingLimit at the latest.
    void closeEvent(QCloseEvent *event) override;

private:
    void showLocation(const QString &location);
    void applyTheme();

    AppServices m_services;
    Router m_router;
    PageStack *m_pages = nullptr;
    enum class Ending { no, waiting, done };
    Ending m_ending = Ending::no;
    LoadingOverlay *m_endingOverlay = nullptr;
};
