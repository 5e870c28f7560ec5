#pragma once

#include <functional>

#include <QObject>

class QWidget;

// Redraws a widget whose colours are taken from the theme when drawn: after a switch between light and
// dark, `redraw` runs once the application has finished restyling its widgets (replacing them during
// that walk would crash). Only a real change of the theme counts: other palette notices come with every
// redraw. Owned by the widget.
class ThemeRedraw : public QObject {
    Q_OBJECT

public:
    ThemeRedraw(QWidget *widget, std::function<void()> redraw);

    // The widget was drawn with the current theme (its render calls this first).
    void drawn();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_redraw;
    bool m_restyling = false;
    bool m_drawnDark = false;
};
