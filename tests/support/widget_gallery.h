#pragma once

// The frame of the offscreen grab programs: `<program> [folder]` draws its widgets in light and dark
// mode into PNG files, so that people can look at them. Header-only: the test support library does
// not link the widgets.

#include <functional>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include "components/theme.h"
#include "support/settled_picture.h"

namespace gallery {

inline QString &folder()
{
    static QString path;
    return path;
}

// Shows `widget`, lets it settle (animations, late layouts) and saves "<name>-<mode>.png". A picture
// that goes on changing (a spinner, a running animation) is taken after `limitMs`.
inline void save(QWidget *widget, const QString &name, int limitMs = 3000)
{
    widget->show();
    const QString mode = Theme::instance().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    settledPicture(widget, std::chrono::milliseconds(limitMs))
        .save(folder() + u'/' + name + u'-' + mode + QStringLiteral(".png"));
}

// Runs `draw` once in light and once in dark mode; returns the program's exit code.
inline int run(int argc, char **argv, const std::function<void()> &draw)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    folder() = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/morvantis-grabs");
    QDir().mkpath(folder());
    Theme::instance().applyTo(&app);
    for (const bool dark : {false, true}) {
        Theme::instance().setDarkMode(dark);
        draw();
    }
    return 0;
}

} // namespace gallery
