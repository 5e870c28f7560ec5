#pragma once

// A picture of a widget for people to look at, taken once it has settled. Header-only: the test support
// library does not link the widgets.

#include <chrono>

#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <QWidget>

// Waits until `widget` draws the same picture twice in a row, 50 ms apart: animations have ended and
// late layouts are done. A picture that never settles (a spinner) is taken after `limit`.
inline QImage settledPicture(QWidget *widget, std::chrono::milliseconds limit = std::chrono::milliseconds(3000))
{
    QImage last = widget->grab().toImage();
    QElapsedTimer sinceLast;
    sinceLast.start();
    (void)QTest::qWaitFor(
        [&] {
            if (sinceLast.elapsed() < 50)
                return false;
            QImage next = widget->grab().toImage();
            sinceLast.restart();
            const bool same = next == last;
            last = std::move(next);
            return same;
        },
        int(limit.count()));
    return last;
}
