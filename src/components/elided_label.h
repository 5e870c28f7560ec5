#pragma once

#include <QLabel>

// A one-line label that shortens its text with "…" where it is narrower than the text, instead of cutting
// it off mid-letter; the whole text is its tool tip while it is shortened. It may shrink to its first three
// letters, so that a crowded row gives way here first.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};
