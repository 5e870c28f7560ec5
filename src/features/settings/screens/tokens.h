#pragma once

#include <QWidget>

namespace home {
class HomeBloc;
}

namespace settings {

// The home page `tokens`: an empty page whose back arrow leads to the settings hub. Nothing selects it.
class Tokens : public QWidget {
    Q_OBJECT

public:
    explicit Tokens(home::HomeBloc &homeBloc, QWidget *parent = nullptr);
};

} // namespace settings
