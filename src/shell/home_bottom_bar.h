#pragma once

#include <QList>
#include <QWidget>

#include "navigation/home/home_status.h"

class QToolButton;

namespace home {

// The tab bar of the narrow home screen: "Dashboard", "Kunden", "Aufträge" and "Weitere". Choosing a tab
// only reports it; the home screen selects the tab of the page it shows.
class HomeBottomBar : public QWidget {
    Q_OBJECT

public:
    explicit HomeBottomBar(QWidget *parent = nullptr);

    int selectedIndex() const { return m_selected; }
    // Selects the tab of `page`; a page without a tab changes nothing.
    void selectPage(HomeStatus page);
    QList<QToolButton *> tabs() const { return m_tabs; }

Q_SIGNALS:
    void pageChosen(HomeStatus page);
    void moreChosen();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void select(int index);
    void restyle();

    QList<QToolButton *> m_tabs;
    int m_selected = 0;
};

} // namespace home
