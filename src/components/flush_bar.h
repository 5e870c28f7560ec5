#pragma once

#include <memory>

#include <QWidget>

class FileOpener;
class NoticeArea;
class QLabel;
class QPropertyAnimation;
class QTimer;

// The notification bar through which screens report errors and successes. It stands in a NoticeArea (the
// program window's strip below its pages, or a page's own), or floats at the bottom of a window that has
// none (a dialog) without blocking it; it stays 15 s for errors and 5 s otherwise, and can
// be swiped away. Bars shown while others are up stack above them; a bar with the message of one on show replaces it,
// and a NoticeArea keeps the newest two. A bar that says where a document lies which the
// desktop did not open stays until the worker closes it, and offers to copy the path and to open the folder.
class FlushBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int errorDurationMs = 15000;
    static constexpr int noticeDurationMs = 5000;

    FlushBar(QWidget *window, const QString &message, const QString &title, bool error);

    // Slides the bar in and starts its timer.
    void show();
    // Slides it out and deletes it.
    void dismiss();
    // Dismisses every bar over the window, so that a customer-facing station opens without the staff's
    // notices still floating over it.
    static void dismissAll(QWidget *window);

    // How "Ordner öffnen" opens a kept document's folder; the program sets its desktop's opener, and
    // without one the bar offers only to copy the path.
    static void setFileOpener(std::shared_ptr<FileOpener> opener);

    bool isError() const { return m_error; }
    // Whether the bar stays until it is closed rather than for its duration.
    bool isLasting() const { return !m_keptPath.isEmpty(); }
    int durationMs() const { return m_error ? errorDurationMs : noticeDurationMs; }
    QString title() const;
    QString message() const;

Q_SIGNALS:
    void dismissed();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    friend class NoticeArea;

    void addDocumentActions();
    void restartDismissTimer();
    // Moves a docked bar into `area`, keeping the time it has left.
    void moveInto(NoticeArea *area);
    void placeAll();
    QRect restingGeometry(int bottom) const;

    bool m_error;
    bool m_docked;      // in a NoticeArea's layout rather than floating over the window
    QString m_keptPath; // the document the bar tells of, empty for any other bar
    bool m_dismissing = false;
    QLabel *m_title = nullptr;
    QLabel *m_message = nullptr;
    QTimer *m_timer = nullptr;
    QPropertyAnimation *m_slide = nullptr;
    QPoint m_pressPosition;
    int m_dragOffset = 0;
    bool m_pressed = false;
};

// A strip in a page's own layout that takes the page's notices, for a page that has no place where a bar
// floating at the window's bottom would cover none of its controls (the till: its keypad, catalogue and
// payment buttons reach down to the bottom). The page's layout makes room for each bar, stacked newest
// at the bottom; an older bar that does not fit whole waits out of sight; the strip is hidden while it
// holds none.
class NoticeArea : public QWidget {
    Q_OBJECT

public:
    explicit NoticeArea(QWidget *parent = nullptr);

    // Notices raised for `page` or for a widget inside it go into `area`, but those of a dialog over the
    // page (a window of its own or a page overlay), which float over the window above the dialog.
    static void serve(QWidget *page, NoticeArea *area);
    // The area that takes the notices of `context`, or none. A window can be served as well (a strip below
    // its pages); the notices of the window itself then go to the area of the page on show that has one.
    static NoticeArea *of(QWidget *context);

    // None of its height is claimed: the bars share what the page's layout can spare. Nor any width:
    // they take that of the column the area stands in, so that a long notice never widens the column
    // and moves its neighbours.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Its height for its width is only what it would like: a page's column gives a height-for-width
    // child at least that much, and the notices would push the controls below them out of the window.
    // It asks for the height its bars need at the width it has.
    bool hasHeightForWidth() const override { return false; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A served page that comes on show takes over the notices of its window's strip.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The area of a page inside `window` that is on show, or none.
    static NoticeArea *shownPageAreaIn(QWidget *window);
};

// Builds the bar for `context`'s window, or in the notice area that serves `context`; the caller shows
// it. Error reports pass the title "Fehler" and `error` true.
FlushBar *generateCustomFlushBar(QWidget *context, const QString &message, const QString &title, bool error = false);
