#pragma once

#include <QLabel>

// A word-wrapped label of plain text whose words also break inside themselves where the label is
// narrower than a word, so that a long name (a German compound, a serial number) never makes its row
// wider than its column. It shrinks to a few letters' width.
class BreakingLabel : public QLabel {
public:
    explicit BreakingLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
