#include "components/theme.h"

#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QFont>
#include <QWidget>

namespace {

QString css(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

int roundChannel(double value)
{
    return std::clamp(static_cast<int>(std::lround(value)), 0, 255);
}

} // namespace

Theme &Theme::instance()
{
    static Theme theme;
    return theme;
}

Theme::Theme()
{
    reset();
}

QColor Theme::defaultPrimary()
{
    return QColor(0x25, 0x63, 0xeb);
}

QColor Theme::defaultSecondary()
{
    return QColor(0x0d, 0x9f, 0x8f);
}

void Theme::reset()
{
    m_primary = defaultPrimary();
    m_secondary = defaultSecondary();
    m_dark = false;
    rebuild();
}

void Theme::setShopColors(const QColor &primary, const QColor &secondary)
{
    // The shop record may carry a translucent colour; buttons and bars need an opaque one.
    QColor nextPrimary = primary.isValid() ? primary : defaultPrimary();
    QColor nextSecondary = secondary.isValid() ? secondary : defaultSecondary();
    nextPrimary.setAlpha(255);
    nextSecondary.setAlpha(255);
    if (nextPrimary == m_primary && nextSecondary == m_secondary)
        return;
    m_primary = nextPrimary;
    m_secondary = nextSecondary;
    rebuild();
}

void Theme::setDarkMode(bool dark)
{
    if (dark == m_dark)
        return;
    m_dark = dark;
    rebuild();
}

QColor Theme::contrastingText(const QColor &fill)
{
    // Of dark text and white, the one with the higher contrast ratio after WCAG. A fixed luminance
    // midpoint put white on mid-light fills (a green or a light blue status colour, an orange shop
    // colour) where it stood out less than 3 to 1 and dark text would have stood out more than 5 to 1.
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double channel) {
            channel /= 255.0;
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
    };
    const QColor dark(0x1b, 0x1e, 0x23);
    const double onFill = luminance(fill) + 0.05;
    const double darkContrast = onFill / (luminance(dark) + 0.05);
    const double whiteContrast = 1.05 / onFill;
    return darkContrast > whiteContrast ? dark : QColor(Qt::white);
}

QColor Theme::darken(const QColor &color, double factor)
{
    return QColor(roundChannel(color.red() * factor), roundChannel(color.green() * factor),
                  roundChannel(color.blue() * factor), color.alpha());
}

QColor Theme::mix(const QColor &a, const QColor &b, double amount)
{
    return QColor(roundChannel(a.red() + (b.red() - a.red()) * amount),
                  roundChannel(a.green() + (b.green() - a.green()) * amount),
                  roundChannel(a.blue() + (b.blue() - a.blue()) * amount),
                  roundChannel(a.alpha() + (b.alpha() - a.alpha()) * amount));
}

void Theme::rebuild()
{
    ThemeColors c;
    c.primary = m_primary;
    c.onPrimary = contrastingText(m_primary);
    c.secondary = m_secondary;
    c.onSecondary = contrastingText(m_secondary);
    c.flushBar = QColor(0x21, 0x21, 0x21);
    if (m_dark) {
        c.background = QColor(0x14, 0x16, 0x1a);
        c.surface = QColor(0x1e, 0x21, 0x26);
        c.onSurface = QColor(0xe6, 0xe8, 0xec);
        // A trace of the shop's colour keeps the dark panels from looking like a foreign program.
        c.panel = mix(QColor(0x26, 0x29, 0x30), m_primary, 0.06);
        c.surfaceContainerHighest = mix(QColor(0x32, 0x36, 0x3e), m_primary, 0.08);
        c.fieldOnPanel = QColor(0x42, 0x42, 0x42);
        c.muted = QColor(0x9a, 0xa1, 0xac);
        c.disabled = QColor(0x4a, 0x4e, 0x56);
        c.onDisabled = QColor(0x9a, 0xa1, 0xac);
        c.outline = QColor(0x3a, 0x3e, 0x46);
        c.hover = QColor(0x42, 0x42, 0x42);
        c.error = QColor(0xef, 0x53, 0x50);
        c.success = QColor(0x4c, 0xaf, 0x50);
    } else {
        c.background = mix(QColor(0xf3, 0xf5, 0xf8), m_primary, 0.02);
        c.surface = QColor(Qt::white);
        c.onSurface = QColor(0x1b, 0x1e, 0x23);
        c.panel = mix(QColor(0xf1, 0xf3, 0xf6), m_primary, 0.04);
        c.surfaceContainerHighest = mix(QColor(0xe7, 0xea, 0xef), m_primary, 0.05);
        c.fieldOnPanel = c.panel;
        c.muted = QColor(0x6b, 0x72, 0x80);
        c.disabled = QColor(0xbd, 0xc1, 0xc8);
        c.onDisabled = QColor(0x5f, 0x65, 0x6e);
        c.outline = QColor(0xdf, 0xe3, 0xe8);
        c.hover = QColor(0xf5, 0xf5, 0xf5);
        c.error = QColor(0xd3, 0x2f, 0x2f);
        c.success = QColor(0x2e, 0x7d, 0x32);
    }
    c.onError = Qt::white;

    m_colors = c;
    if (m_application) {
        m_application->setPalette(palette());
        m_application->setStyleSheet(styleSheet());
    }
    Q_EMIT changed();
}

QPalette Theme::palette() const
{
    const ThemeColors &c = m_colors;
    QPalette p;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Window, c.background);
        p.setColor(group, QPalette::WindowText, c.onSurface);
        p.setColor(group, QPalette::Base, c.surface);
        p.setColor(group, QPalette::AlternateBase, c.panel);
        p.setColor(group, QPalette::Text, c.onSurface);
        p.setColor(group, QPalette::Button, c.surface);
        p.setColor(group, QPalette::ButtonText, c.onSurface);
        p.setColor(group, QPalette::BrightText, c.onPrimary);
        p.setColor(group, QPalette::Highlight, c.primary);
        p.setColor(group, QPalette::HighlightedText, c.onPrimary);
        p.setColor(group, QPalette::ToolTipBase, c.flushBar);
        p.setColor(group, QPalette::ToolTipText, Qt::white);
        p.setColor(group, QPalette::PlaceholderText, c.muted);
        p.setColor(group, QPalette::Link, c.primary);
        p.setColor(group, QPalette::Mid, c.outline);
        p.setColor(group, QPalette::Midlight, c.panel);
        p.setColor(group, QPalette::Dark, c.muted);
        p.setColor(group, QPalette::Light, c.surface);
        p.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 60));
    }
    p.setColor(QPalette::Disabled, QPalette::Window, c.background);
    p.setColor(QPalette::Disabled, QPalette::Base, c.surface);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.muted);
    p.setColor(QPalette::Disabled, QPalette::Text, c.muted);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.muted);
    p.setColor(QPalette::Disabled, QPalette::Button, c.disabled);
    p.setColor(QPalette::Disabled, QPalette::Highlight, c.disabled);
    p.setColor(QPalette::Disabled, QPalette::PlaceholderText, c.muted);
    return p;
}

QString Theme::styleSheet() const
{
    const ThemeColors &c = m_colors;
    const QColor handle = m_dark ? QColor(0x55, 0x5a, 0x63) : QColor(0xc4, 0xc9, 0xd1);
    const QColor handleHover = m_dark ? QColor(0x6e, 0x74, 0x7e) : QColor(0xa3, 0xa9, 0xb3);
    QString sheet = QStringLiteral(R"(
QToolTip { background: @tip; color: #ffffff; border: none; border-radius: 6px; padding: 6px 9px; }
QScrollArea, QScrollArea > QWidget > QWidget#scrollContents { background: transparent; border: none; }
QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }
QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }
QScrollBar::handle { background: @handle; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 28px; }
QScrollBar::handle:horizontal { min-width: 28px; }
QScrollBar::handle:hover { background: @handleHover; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QAbstractScrollArea::corner { background: transparent; border: none; }
QTableView[kitTable="true"] { background: transparent; border: none; gridline-color: transparent; outline: 0;
    selection-background-color: transparent; selection-color: @onSurface; }
QTableView[kitTable="true"]::item { padding: 0 10px; border: none; }
QTableView[kitTable="true"] QHeaderView { background: transparent; border: none; }
QTableView[kitTable="true"] QHeaderView::section { background: @header; color: @onSurface; border: none;
    padding: 0 10px; font-weight: 700; height: 44px; }
QTableView[kitTable="true"] QHeaderView::section:first { border-top-left-radius: 8px; }
QTableView[kitTable="true"] QHeaderView::section:last { border-top-right-radius: 8px; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 18px; height: 18px; border-radius: 4px; border: 2px solid @checkBorder; background: transparent; }
QCheckBox::indicator:checked { background: @primary; border-color: @primary; image: url(:/components/check.svg); }
QCheckBox::indicator:disabled { border-color: @outline; }
QMenu { background: @surface; color: @onSurface; border: 1px solid @outline; border-radius: 8px; padding: 6px; }
QMenu::item { padding: 7px 22px; border-radius: 6px; }
QMenu::item:selected { background: @hover; }
QComboBox { background: @panel; color: @onSurface; border: 1px solid transparent; border-radius: 10px;
    padding: 7px 14px; min-height: 20px; }
QComboBox:focus { border-color: @primary; }
QComboBox::drop-down { border: none; width: 28px; }
QComboBox::down-arrow { image: url(:/components/chevron_down.svg); width: 16px; height: 16px; }
QComboBox QAbstractItemView { background: @surface; color: @onSurface; border: 1px solid @outline;
    selection-background-color: @hover; selection-color: @onSurface; outline: 0; }
QLineEdit { background: @panel; color: @onSurface; border: 1px solid transparent; border-radius: 10px;
    padding: 8px 12px; selection-background-color: @primary; }
QLineEdit:focus { border-color: @primary; }
QComboBox QLineEdit { background: transparent; border: none; padding: 0px; }
QLineEdit[fieldInput="regular"], QLineEdit[fieldInput="dense"] { background: transparent; border: none;
    color: @onSurface; selection-background-color: @primary; selection-color: @onPrimary; }
QLineEdit[fieldInput="regular"] { padding: 11px 0; }
QLineEdit[fieldInput="dense"] { padding: 6px 0; }
QLineEdit[fieldInput="regular"]:disabled, QLineEdit[fieldInput="dense"]:disabled { color: @muted; }
QPushButton { background: @surface; color: @onSurface; border: 1px solid @outline; border-radius: 10px;
    padding: 7px 18px; }
QPushButton:hover { background: @hover; }
QPushButton:disabled { color: @muted; }
QPushButton[cellLink="plain"] { border: none; text-align: left; padding: 0; background: transparent; }
QPushButton[cellLink="mobile"] { color: blue; text-decoration: underline; border: none; text-align: left;
    padding: 0; background: transparent; }
)");
    sheet.replace(QStringLiteral("@tip"), css(c.flushBar))
        .replace(QStringLiteral("@handleHover"), css(handleHover))
        .replace(QStringLiteral("@handle"), css(handle))
        .replace(QStringLiteral("@onSurface"), css(c.onSurface))
        .replace(QStringLiteral("@outline"), css(c.outline))
        .replace(QStringLiteral("@header"), css(c.surfaceContainerHighest))
        .replace(QStringLiteral("@surface"), css(c.surface))
        .replace(QStringLiteral("@hover"), css(c.hover))
        .replace(QStringLiteral("@panel"), css(c.panel))
        .replace(QStringLiteral("@onPrimary"), css(c.onPrimary))
        .replace(QStringLiteral("@primary"), css(c.primary))
        .replace(QStringLiteral("@muted"), css(c.muted))
        .replace(QStringLiteral("@checkBorder"), css(Theme::mix(c.muted, c.background, 0.3)));
    return sheet;
}

void Theme::applyTo(QApplication *application)
{
    m_application = application;
    QFont font;
    font.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")});
    font.setPixelSize(14);
    font.setStyleStrategy(QFont::PreferAntialias);
    QApplication::setFont(font);
    QApplication::setStyle(QStringLiteral("Fusion"));
    rebuild();
}

void markKitTable(QAbstractItemView *table)
{
    table->setProperty(kitTableProperty, true);
}

void setTextColor(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}
