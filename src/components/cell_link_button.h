#pragma once

#include <QPushButton>

// A list cell's text that opens something when clicked (a customer, a mail address, a phone number):
// a flat text link drawn by the application's style sheet ("plain", or "mobile": blue and underlined),
// not a sheet of its own per row. Narrower than its text, it shows the text shortened with "…" instead of
// cutting it off mid-letter, and the whole text as its tool tip; `text()` stays the whole text.
class CellLinkButton : public QPushButton {
public:
    enum class Look { plain, mobile };

    CellLinkButton(const QString &text, Look look, QWidget *parent = nullptr);

    // What the cell shows at its present width.
    QString shownText() const;
    // Another text in the same cell (a list's next page): the tool tip follows it at the present width.
    void setLinkText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void updateLinkToolTip();
};
