#pragma once

#include <QColor>
#include <QWidget>

#include "app/app_services.h"
#include "app/routes.h"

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

private:
    void showLocation(const QString &location);
    void applyTheme();

    AppServices m_services;
    Router m_router;
    PageStack *m_pages = nullptr;
};
