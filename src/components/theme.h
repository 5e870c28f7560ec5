#pragma once

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QString>

class QAbstractItemView;
class QWidget;

class QApplication;

// The colours every kit element paints with, derived from the shop's two colours and the mode.
struct ThemeColors {
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor background; // behind everything: the window
    QColor surface;    // dialogs, cards on the narrow layout
    QColor onSurface;
    QColor surfaceContainerHighest; // table header rows
    QColor panel;                   // shadowed panels, text field boxes, tiles
    QColor fieldOnPanel;            // a text field placed on a panel (the search panel)
    QColor muted;                   // grey secondary text
    QColor disabled;                // fill of inactive buttons and arrows
    QColor onDisabled;
    QColor outline; // thin separators
    QColor hover;   // hovered and selected table rows
    QColor error;
    QColor onError;
    QColor success;
    QColor flushBar; // background of the notification bar in both modes

    bool operator==(const ThemeColors &) const = default;
};

// The program's look. One process-wide instance: the home screen passes the shop's colours and the
// dark-mode flag, every kit element reads the colours when it paints. `changed` fires after a change
// so that elements holding derived values can refresh; elements that only paint get the palette
// change event from the application.
class Theme : public QObject {
    Q_OBJECT

public:
    static Theme &instance();

    static QColor defaultPrimary();
    static QColor defaultSecondary();

    // An invalid colour keeps the default: a shop record without colours still looks finished.
    void setShopColors(const QColor &primary, const QColor &secondary);
    void setDarkMode(bool dark);
    bool isDark() const { return m_dark; }

    const ThemeColors &colors() const { return m_colors; }
    QPalette palette() const;
    QString styleSheet() const;

    // Applies palette, font and style sheet to the application, now and after every later change.
    void applyTo(QApplication *application);

    // Back to the default colours in light mode; for tests that need a known start.
    void reset();

    // Text colour that reads best on `fill`: dark text or white, whichever stands out more.
    static QColor contrastingText(const QColor &fill);
    // Each channel multiplied by `factor` (0.95 darkens slightly); alpha unchanged.
    static QColor darken(const QColor &color, double factor);
    // `a` blended towards `b` by `amount` (0 keeps `a`).
    static QColor mix(const QColor &a, const QColor &b, double amount);

Q_SIGNALS:
    void changed();

private:
    Theme();
    void rebuild();

    QColor m_primary;
    QColor m_secondary;
    bool m_dark = false;
    ThemeColors m_colors;
    QApplication *m_application = nullptr;
};

inline const ThemeColors &themeColors()
{
    return Theme::instance().colors();
}

// Gives a label (or any widget that writes in its window-text colour) its own text colour through its
// palette: cheaper than a style sheet of its own, which is parsed and gives the widget a style object.
void setTextColor(QWidget *widget, const QColor &color);

// The style sheet's rules for tables (no grid, padded cells, the bold rounded header) reach only the
// tables marked here: Qt's own widgets hold tables too (the calendar's days, the file dialog's list),
// and a cell padding meant for a record list left the calendar's two-digit days no room at all.
inline constexpr char kitTableProperty[] = "kitTable";
void markKitTable(QAbstractItemView *table);
