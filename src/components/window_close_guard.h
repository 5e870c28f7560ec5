#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

// Makes closing the window that shows an unattended station (kiosk, signature station, time
// terminal, television) go through that station's own way out. It follows the station into whichever
// window shows it; a close of that window goes to `onClose`, which returns whether it took the close
// over: the window then stays open.
class WindowCloseGuard : public QObject {
    Q_OBJECT

public:
    using Handler = std::function<bool()>;

    WindowCloseGuard(QWidget *station, Handler onClose);
    ~WindowCloseGuard() override;

    QWidget *watchedWindow() const { return m_window; }
    // For a station that was left for good: its window closes normally again.
    void release();

Q_SIGNALS:
    // The station is shown in a window it was not watching before.
    void attached(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void follow();

    QWidget *m_station;
    Handler m_onClose;
    QPointer<QWidget> m_window;
    bool m_released = false;
};
