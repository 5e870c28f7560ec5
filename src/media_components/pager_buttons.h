#pragma once

#include <QtGlobal>

class MediaButton;
class QSize;
class QWidget;

// The buttons a full-screen picture pager lays over its pictures: "closeButton" in the top right
// corner, "previousButton" and "nextButton" at the middle of the left and right edges. The pager
// connects them and places them again on each resize.
struct PagerButtons {
    MediaButton *close = nullptr;
    MediaButton *previous = nullptr;
    MediaButton *next = nullptr;

    // Creates the three round buttons on `pager`; they never take the focus from it.
    static PagerButtons create(QWidget *pager);

    // Moves them to their places in a pager of `size`.
    void place(const QSize &size) const;
    // Above the pager's other children.
    void raise() const;
};

// Moves a pager's `index` one picture by `step` (-1 or 1) among `count`; false, and `index` as it was,
// at either end: paging stops there instead of wrapping around.
bool stepPagerIndex(int &index, int step, qsizetype count);
