#pragma once

#include <QAbstractButton>

namespace settings {

// The add button of the settings lists: full width, 50 high, a grey dotted frame with rounded corners
// and a grey plus sign.
class DottedAddButton : public QAbstractButton {
    Q_OBJECT

public:
    explicit DottedAddButton(QWidget *parent = nullptr);
    QSize sizeHint() const override { return {300, 50}; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace settings
