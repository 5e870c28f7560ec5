#pragma once

#include <optional>

#include <QString>

#include "components/style.h"

class QBoxLayout;
class QLabel;
class QWidget;

// How a heading stands out from the text around it: bold at `scale` times the size of the font it
// starts with, or in `style` (its size in pixels and its weight) when given; `pointSize` sets the size
// in points instead.
struct HeadingLook {
    qreal scale = 1.0;
    std::optional<TextStyle> style{};
    int pointSize = 0;
    // The name tests find it by.
    QString objectName{};
    Qt::Alignment alignment{};
    bool wordWrap = false;
    Qt::TextFormat format = Qt::AutoText;
};

// The heading of the program's pages, sections, cards and dialogs; `formHeading(text, scale)` in
// editor_page.h is this with the scale alone.
QLabel *formHeading(const QString &text, const HeadingLook &look, QWidget *parent = nullptr);

// A section of a form in `layout`: a gap of `gap` (none when negative), the heading and its grey
// explanation below (none when empty); returns the heading.
QLabel *addFormSection(QBoxLayout *layout, const QString &heading, const QString &explanation = {},
                       const HeadingLook &look = {}, int gap = -1);
