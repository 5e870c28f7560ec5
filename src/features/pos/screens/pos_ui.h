#pragma once

#include <functional>

#include <QColor>
#include <QFrame>
#include <QScrollArea>
#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QScrollBar;
class QVBoxLayout;
class QWheelEvent;
class QWidget;

namespace pos {

// Small pieces every till screen and dialog draws with.
namespace pos_ui {

// The Material colours the till names blue, green, amber and red.
inline const QColor blue{0x21, 0x96, 0xF3};
inline const QColor green{0x4C, 0xAF, 0x50};
inline const QColor amber{0xFF, 0xC1, 0x07};
inline const QColor red{0xF4, 0x43, 0x36};
inline const QColor orange{0xFF, 0x98, 0x00};

QLabel *mutedLabel(const QString &text, QWidget *parent);
QLabel *headingLabel(const QString &text, QWidget *parent);
void setTextColor(QLabel *label, const QColor &color); // invalid: the normal text colour
// A heading with a cancel icon ("closeButton") in the top right corner; no icon without `onClose`.
QHBoxLayout *headingRow(const QString &heading, QWidget *owner, const std::function<void()> &onClose);

// The column a till dialog is laid out in: 20 all round, the heading row on top. A `width` of 0 leaves
// the dialog's width to the caller.
QVBoxLayout *dialogColumn(QWidget *owner, int width, int spacing, const QString &heading,
                          const std::function<void()> &onClose);
// A dialog column spaced 10 with a muted explanation under the heading, given back in `explanationLabel`
// when asked for.
QVBoxLayout *explainedDialogColumn(QWidget *owner, int width, const QString &heading, const QString &explanation,
                                   const std::function<void()> &onClose, QLabel **explanationLabel = nullptr);

// A dialog's closing row, to the right: the action button (`actionName`) and a red "Abbrechen"
// ("cancelButton"), each running its function when clicked.
void addActionRow(QBoxLayout *layout, QWidget *owner, const QString &actionText, const QString &actionName,
                  const std::function<void()> &onAction, const std::function<void()> &onCancel);

// A scroll area that scrolls its content only along `scrolled` and is, across, as large as the content
// needs, with the bar's room while it scrolls. Its size hint is the content's whole, or across only
// what the content needs with `leastAcross` (a long list whose entries would like to stand wide). A
// page gives it the room its content asks for where there is some, and it scrolls only where there is
// not. It takes no keyboard focus: the till keeps the keys, and a tap on it gives them back.
class FittingScrollArea : public QScrollArea {
public:
    FittingScrollArea(Qt::Orientation scrolled, const QString &name, QWidget *content, QWidget *parent,
                      bool leastAcross = false);

    // The width its page would give it by share; the size hint is at least that wide.
    void setShare(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // Sideways: a sideways swipe scrolls the area, and so does the wheel where no list or column under
    // the pointer passed its turn on at its end.
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QScrollBar *bar() const;
    int barRoom() const;
    QSize across(int room) const;
    bool overNestedScrollArea(QPoint inViewport) const;

    Qt::Orientation m_scrolled;
    bool m_leastAcross;
    int m_share = 0;
};

// A frameless scrolling list `objectName` in `parent`, as wide as its tiles or rows need, so that a
// small till screen scrolls the whole list into view rather than cutting them. Its `column` keeps 10 free
// on the right for the scroll bar and ends in a stretch: the list's tiles or rows go before it.
QScrollArea *scrolledList(const QString &objectName, QWidget *parent, QVBoxLayout *&column);
// Empties a list's column but its closing stretch; the widgets leave at once and are deleted later.
void clearList(QVBoxLayout *column);

// Runs `action` on each click of `target` (tiles, banners, cells) as reportClicks does, and shows the
// pointing hand.
void onLeftClick(QWidget *target, std::function<void()> action);

// Makes `target` (a tile) reachable with Tab, not with a click, so that a tap leaves the keys with the
// till, and pressed as a button is: Enter or Space runs `action`.
void pressableByKeys(QWidget *target, std::function<void()> action);

// A rounded panel in the panel colour, ringed while it has the keyboard; children are laid out by the
// caller.
class Panel : public QFrame {
    Q_OBJECT

public:
    explicit Panel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// A panel 80 high with a bold, double-size, right-aligned amount text; the label is "amountLabel".
Panel *amountPanel(QLabel **label, QWidget *parent);

} // namespace pos_ui

} // namespace pos
