#pragma once

#include <functional>

#include <QtGlobal>

class MediaButton;
class QSize;
class QWidget;

// The buttons a full-screen picture pager lays over its pictures: "closeButton" in the top right
// corner, "previousButton" and "nextButton" at the middle of the left and right edges. The pager
// places them again on each resize.
struct PagerButtons {
    MediaButton *close = nullptr;
    MediaButton *previous = nullptr;
    MediaButton *next = nullptr;

    // Creates the three round buttons on `pager`; they never take the focus from it. Close runs
    // `onClose`, previous and next run `onStep` with -1 and 1.
    static PagerButtons create(QWidget *pager, const std::function<void()> &onClose,
                               const std::function<void(int)> &onStep);

    // Moves them to their places in a pager of `size`.
    void place(const QSize &size) const;
    // Above the pager's other children.
    void raise() const;
};

// Moves a pager's `index` one picture by `step` (-1 or 1) among `count`; false, and `index` as it was,
// at either end: paging stops there instead of wrapping around.
bool stepPagerIndex(int &index, int step, qsizetype count);

// The step the arrow keys page by: -1 for left, 1 for right, 0 for any other key.
int pagerKeyStep(int key);
