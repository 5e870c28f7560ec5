#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class FormChangeTracker;

// A dialog inside a page instead of in a window of its own: it dims the page, takes the page's clicks
// and keys and shows `body` on a surface in its middle, while the rest of the window (side bar, top
// bar) stays usable. It ends when `finish` is called, on Escape (once the user agreed to drop what was
// typed into it), or with the page, so that leaving the page abandons it. It takes ownership of its
// body and follows the page's size.
class PageOverlay : public QWidget {
    Q_OBJECT

public:
    PageOverlay(QWidget *body, QWidget *page);

    QWidget *body() const { return m_body; }
    bool isFinished() const { return m_finished; }
    // Hides the overlay and reports `finished` once; the overlay is deleted later.
    void finish();

Q_SIGNALS:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void followSibling(QObject *sibling);

    QWidget *m_body;
    QWidget *m_surface = nullptr;
    FormChangeTracker *m_typed = nullptr; // what the user typed, ticked or chose in the body
    bool m_finished = false;
};

// Completes when the overlay finished or went with its page.
QCoro::Task<void> pageOverlayFinished(PageOverlay *overlay);
