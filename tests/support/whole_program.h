#pragma once

// What the whole-program tests share besides their harness: screenshots for people to look at,
// finding the frame a dialog opened in and answering the print preview. Header-only: the test support library does not
// link the widgets.

#include <functional>

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "components/theme.h"
#include "support/settled_picture.h"

namespace wholeprogram {

// With MORVANTIS_SCREENSHOT_DIR set, saves the settled picture of `widget` there as
// "<name>_<light|dark>.png"; without it does nothing, so a test never waits for a picture nobody sees.
inline void screenshot(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR");
    if (folder.isEmpty() || !widget)
        return;
    const QString shade = Theme::instance().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    settledPicture(widget).save(folder + u'/' + name + u'_' + shade + QStringLiteral(".png"));
}

// The same in both shades, for tests that run in one; the shade in use is kept.
inline void screenshotInBothShades(QWidget *widget, const QString &name)
{
    if (qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR").isEmpty())
        return;
    const bool wasDark = Theme::instance().isDark();
    for (const bool dark : {false, true}) {
        Theme::instance().setDarkMode(dark);
        screenshot(widget, name);
    }
    Theme::instance().setDarkMode(wasDark);
}

// Whether a test's dark run is needed: `always`, or `forScreenshots` where it adds nothing but the
// pictures, so that it runs only when they are taken.
enum class DarkRun { always, forScreenshots };

// The table of a test that runs in both shades: a column "dark" with the rows "light" and "dark".
inline void lightAndDarkRows(DarkRun darkRun = DarkRun::always)
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    if (darkRun == DarkRun::always || !qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR").isEmpty())
        QTest::newRow("dark") << true;
}

// Switches the application to the dark shade when `dark`, for pages reached without the workstation
// settings that switch it in the program (stations, public pages).
inline void useShade(bool dark)
{
    if (!dark)
        return;
    Theme::instance().setDarkMode(true);
    Theme::instance().applyTo(qApp);
}

// The visible top-level window named `frameName` (a dialog's frame), or null.
inline QWidget *openFrame(const QString &frameName)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == frameName)
            return top;
    }
    return nullptr;
}

// The visible dialog that shows a widget named `bodyName` itself, or null. A dialog opened over another
// dialog's content is that content's child, but a window of its own: the outer dialog does not show it.
inline QDialog *openDialogWith(const QString &bodyName)
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(top);
        if (!dialog || !dialog->isVisible())
            continue;
        for (QWidget *body : dialog->findChildren<QWidget *>(bodyName))
            if (body->window() == dialog)
                return dialog;
    }
    return nullptr;
}

// "Bar bezahlen" on the till `page`, then `typed` keyed into the cash dialog and confirmed with Return,
// as a cashier pays; false when the dialog did not open in time.
inline bool payInCashDialog(QWidget *page, const QString &typed)
{
    const QString body = QStringLiteral("cashPaymentDialog");
    QTest::mouseClick(page->findChild<QWidget *>(QStringLiteral("payCashButton")), Qt::LeftButton);
    QDialog *cash = nullptr;
    if (!QTest::qWaitFor([&] { return (cash = openDialogWith(body)) != nullptr; }))
        return false;
    QWidget *entry = cash->findChild<QWidget *>(body);
    QTest::keyClicks(entry, typed);
    QTest::keyClick(entry, Qt::Key_Return);
    return true;
}

// The `Body` shown in a visible top-level window (a dialog's body, or the window itself), or null.
template <typename Body> Body *openDialogBody()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        if (auto *body = qobject_cast<Body *>(top))
            return body;
        if (auto *body = top->findChild<Body *>(); body && body->isVisible())
            return body;
    }
    return nullptr;
}

// The `Body` of a dialog once one shows within `timeout` milliseconds (see openDialogBody), or null.
template <typename Body> Body *awaitDialogBody(int timeout = 5000)
{
    Body *found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = openDialogBody<Body>()) != nullptr; }, timeout);
    return found;
}

// Stands at the print preview that printing a document opens: a modal dialog whose own event loop runs
// the test meanwhile. Each preview that shows is handed to `look` and then closed without printing, as
// a worker who cancels; `shown` counts them.
class PrintPreviewWatch {
public:
    explicit PrintPreviewWatch(std::function<void(QWidget *preview)> look = {})
        : m_look(std::move(look))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget *preview = QApplication::activeModalWidget();
            if (!preview || preview->objectName() != QStringLiteral("printPreviewDialog") || !preview->isVisible() ||
                preview == m_seen)
                return;
            m_seen = preview;
            ++shown;
            if (m_look)
                m_look(preview);
            QMetaObject::invokeMethod(preview, "reject", Qt::QueuedConnection);
        });
        m_timer.start(5);
    }

    int shown = 0;

private:
    std::function<void(QWidget *)> m_look;
    QTimer m_timer;
    QPointer<QWidget> m_seen;
};

} // namespace wholeprogram
