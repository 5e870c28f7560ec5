#pragma once

#include <QDialog>
#include <QSize>

class DialogBodyScrollArea;
class FormChangeTracker;
class QScrollArea;
class QHBoxLayout;
class QToolButton;
class QVBoxLayout;

// The size limits of every dialog body: at most 800 wide and 80 % of the screen high.
QSize dialogConstraits(const QWidget *context);

// The surface of a frameless dialog window. Where the window system composes translucent windows it
// is rounded and lifted by a soft shadow drawn in a margin of `dialogFrameMargin()` around it; where it
// does not, transparent pixels would show black, so the surface fills the window as an opaque
// rectangle with a thin outline and the margin is that outline's one pixel. Call `prepareDialogFrame`
// once in the window's constructor and `paintDialogFrame` from its paintEvent.
int dialogFrameMargin();
void prepareDialogFrame(QWidget *window);
void paintDialogFrame(QWidget *window);

// The frame of every dialog: a modal, frameless window with the surface colour and rounded corners
// (square where translucent windows are not available), centred over the window it belongs to. It
// takes ownership of its body. Escape dismisses it, alone where it lies over another dialog, and once
// the user agreed to drop what was typed into it, as an editor asks before it is left.
//
// The frame stays on its screen, whole, however its body grows. A body too high for the screen
// scrolls between its heading and its buttons: of the body's vertical layout, the first row (the
// heading) stays at the top and the last row holding a button, with what follows it, at the bottom;
// the rows between move into a scroll area ("dialogBodyScrollArea") once the body does not fit.
class CustomDialog : public QDialog {
    Q_OBJECT

public:
    explicit CustomDialog(QWidget *body, QWidget *parent = nullptr);

    QWidget *body() const { return m_body; }

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void centreOverParent();
    QRect screenArea() const;
    void fitToScreen();
    void keepOnScreen();

    QWidget *m_body;
    FormChangeTracker *m_typed = nullptr; // what the user typed, ticked or chose in the body
    DialogBodyScrollArea *m_bodyScroll = nullptr;
    QPoint m_dragOffset;
    bool m_dragging = false;
    bool m_moved = false; // by the user, who then places it
};

// The scroll area of a dialog body: vertical only, frameless, over the dialog's own background.
QScrollArea *dialogScrollArea(QWidget *parent);

// The layout shared by the confirmation bodies and many feature dialogs: a heading, a grey
// explanation, 40 of space and a row of buttons, with a cancel icon in the top right corner that closes
// the dialog without a result. Scrolls vertically when too high for the screen.
class ConfirmationBody : public QWidget {
    Q_OBJECT

public:
    ConfirmationBody(const QString &heading, const QString &explanation, int maxWidth, QWidget *parent = nullptr);

    // The body takes ownership; buttons stand 20 apart in the order added.
    void addButton(QWidget *button);
    QString heading() const;
    QString explanation() const;

Q_SIGNALS:
    void cancelIconPressed();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void restyle();
    void fitToScreen();

    int m_maxWidth;
    QWidget *m_box = nullptr;
    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_buttonRowLayout = nullptr;
};
