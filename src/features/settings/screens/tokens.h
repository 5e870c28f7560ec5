#pragma once

#include <QWidget>

class HomeBloc;

// The home page `tokens`: an empty page whose back arrow leads to the settings hub. Nothing selects it.
class Tokens : public QWidget {
    Q_OBJECT

public:
    explicit Tokens(HomeBloc &homeBloc, QWidget *parent = nullptr);
};
