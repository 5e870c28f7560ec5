#pragma once

#include <functional>

#include <QList>
#include <QWidget>

#include "components/icons.h"

class QHBoxLayout;

// One tile of the settings hub: it switches the home page to `targetPage` and, when `screen` is given,
// also pushes the screen it builds.
struct SettingsGridTile {
    QString title{};
    QString description{};
    IconKind icon = IconKind::settings;
    const char *drawing = nullptr; // a line drawing of the kit's grid, shown in place of `icon` when given
    int targetPage = 0;            // a home page index
    std::function<QWidget *()> screen{};
};

// A masonry grid of settings tiles with as many columns as 530 fits into the window width (at least
// one). It does not scroll by itself; the page around it does.
class SettingsGrid : public QWidget {
    Q_OBJECT

public:
    explicit SettingsGrid(QList<SettingsGridTile> tiles, QWidget *parent = nullptr);

    int columnCount() const { return m_columns; }
    const QList<SettingsGridTile> &tiles() const { return m_tiles; }

    static int columnsForWidth(int width);

Q_SIGNALS:
    // The home screen switches the page and pushes the tile's screen when it has one.
    void tileActivated(const SettingsGridTile &tile);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relayout();

    QList<SettingsGridTile> m_tiles;
    QList<QWidget *> m_tileWidgets;
    QHBoxLayout *m_columnsLayout = nullptr;
    int m_columns = 0;
};
