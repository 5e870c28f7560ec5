#pragma once

// The frame of the offscreen grab programs: `<program> [folder]` draws its widgets in light and dark
// mode into PNG files, so that people can look at them. Header-only: the test support library does
// not link the widgets.
//
// Both draw on a screen of 1280×720, the smallest the program is made for. With "-fit" in place of the
// folder a gallery draws nothing into files: it checks instead that every dialog it draws (a QDialog:
// the shared dialog frame or one of Qt's) lies on that screen with its title and its buttons shown
// whole, lists each one that does not and fails. A dialog body drawn outside its frame fails too, since
// its fit cannot be told. A gallery may add faults of its own to misfits() (Qt's widgets: texts cut).

#include <functional>

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "components/custom_dialog.h"
#include "components/theme.h"
#include "support/offscreen_screen.h"
#include "support/settled_picture.h"
#include "support/shown_whole.h"

namespace gallery {

inline const QSize screenSize(1280, 720);

inline QString &folder()
{
    static QString path;
    return path;
}

// An offer's picture as the shop uploads it: a phone before an evening sky, encoded as `format`.
inline QByteArray offerPicture(const char *format)
{
    QImage image(900, 500, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 500);
    sky.setColorAt(0, QColor(0xff, 0xb7, 0x4d));
    sky.setColorAt(1, QColor(0x4e, 0x34, 0x2e));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor(0x26, 0x32, 0x38));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRect(380, 120, 140, 260), 20, 20);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline bool &checkingFit()
{
    static bool checking = false;
    return checking;
}

// What the fit check found, one line a fault.
inline QStringList &misfits()
{
    static QStringList found;
    return found;
}

inline QString rectText(const QRect &rect)
{
    return QStringLiteral("%1×%2 at %3,%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y());
}

// The dialog's title: the label named "headingLabel", else the visible label highest up.
inline QLabel *dialogTitle(QDialog *dialog)
{
    QLabel *highest = nullptr;
    for (QLabel *label : dialog->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().trimmed().isEmpty())
            continue;
        if (label->objectName() == QStringLiteral("headingLabel"))
            return label;
        if (!highest || label->mapTo(dialog, QPoint(0, 0)).y() < highest->mapTo(dialog, QPoint(0, 0)).y())
            highest = label;
    }
    return highest;
}

inline void checkDialog(QDialog *dialog, const QString &name)
{
    const QRect screen = dialog->screen()->availableGeometry();
    if (screen.size() != screenSize) {
        misfits() << name + QStringLiteral(": the screen is ") + rectText(screen);
        return;
    }
    const QRect frame = dialog->frameGeometry();
    if (!screen.contains(frame))
        misfits() << name + QStringLiteral(": the dialog lies at ") + rectText(frame);
    if (QLabel *title = dialogTitle(dialog); title && !shownWholeOn(title, screen))
        misfits() << name + QStringLiteral(": the title \"") + title->text() + QStringLiteral("\" shows ") +
                         rectText(shownPart(title)) + QStringLiteral(" of ") +
                         rectText(QRect(title->mapToGlobal(QPoint(0, 0)), title->size()));
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty() || shownWholeOn(button, screen))
            continue;
        misfits() << name + QStringLiteral(": the button \"") + button->text() + QStringLiteral("\" shows ") +
                         rectText(shownPart(button)) + QStringLiteral(" of ") +
                         rectText(QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    }
}

// Shows `widget`, lets it settle (animations, late layouts) and saves "<name>-<mode>.png", or checks
// its fit. A picture that goes on changing (a spinner, a running animation) is taken after `limitMs`.
inline void save(QWidget *widget, const QString &name, int limitMs = 3000)
{
    widget->show();
    const QImage picture = settledPicture(widget, std::chrono::milliseconds(limitMs));
    if (checkingFit()) {
        if (auto *dialog = qobject_cast<QDialog *>(widget))
            checkDialog(dialog, name);
        else if (QString::fromLatin1(widget->metaObject()->className()).endsWith(QStringLiteral("Dialog")))
            misfits() << name + QStringLiteral(": a dialog body drawn outside the dialog frame");
        return;
    }
    const QString mode = Theme::instance().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    QImage shown = picture;
    // A translucent window (a dialog's rounded frame) on the page's background, as it shows over a page.
    if (widget->testAttribute(Qt::WA_TranslucentBackground)) {
        shown = QImage(picture.size(), QImage::Format_ARGB32_Premultiplied);
        shown.setDevicePixelRatio(picture.devicePixelRatio());
        shown.fill(themeColors().background);
        QPainter painter(&shown);
        painter.drawImage(0, 0, picture);
    }
    shown.save(folder() + u'/' + name + u'-' + mode + QStringLiteral(".png"));
}

// Draws the dialog body `body` in the shared dialog frame, as the program opens it; the frame takes the
// body and goes with it.
inline void saveDialog(QWidget *body, const QString &name, int limitMs = 3000)
{
    CustomDialog frame(body);
    save(&frame, name, limitMs);
}

enum class Modes {
    // Draws light and dark; checks the fit in light mode only, as the dark colours change no size.
    lightWhenChecking,
    // Checks in both modes too: what is drawn decides what is checked (a text too faint to read).
    bothWhenChecking,
};

// Runs `draw` once in light and once in dark mode (when checking, as `modes` says); returns the
// program's exit code.
inline int run(int argc, char **argv, const std::function<void()> &draw, Modes modes = Modes::lightWhenChecking)
{
    const std::unique_ptr<QTemporaryDir> screen = useOffscreenScreen(screenSize);
    if (!screen)
        return 1;
    QApplication app(argc, argv);
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    checkingFit() = argument == QStringLiteral("-fit");
    folder() = !argument.isEmpty() && !checkingFit() ? argument : QStringLiteral("/tmp/morvantis-grabs");
    if (!checkingFit())
        QDir().mkpath(folder());
    Theme::instance().applyTo(&app);
    for (const bool dark : {false, true}) {
        if (dark && checkingFit() && modes == Modes::lightWhenChecking)
            break;
        Theme::instance().setDarkMode(dark);
        draw();
    }
    for (const QString &misfit : std::as_const(misfits()))
        qWarning("%s", qPrintable(misfit));
    return misfits().isEmpty() ? 0 : 1;
}

} // namespace gallery
