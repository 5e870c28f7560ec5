#pragma once

#include <functional>

#include <QDateTime>
#include <QWidget>

#include "version_history/version_notes_browser.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace home {

// The what's-new overlay: a veil over the whole home screen with a panel that shows the release notes
// of one version at a time, starting at the running version. The arrows page through the versions;
// five quick taps on the heading ask for the hidden game. Closing is the home state holder's business:
// the overlay only reports it.
class VersionOverlay : public QWidget {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // `reducedColor` greys the note icons (the shop's setting). The overlay covers `parent`.
    VersionOverlay(bool reducedColor, QWidget *parent, Clock clock = &QDateTime::currentDateTime);

    const VersionNotesBrowser &browser() const { return m_browser; }
    bool reducedColor() const { return m_reducedColor; }

    void back();
    void forward();
    void tapHeading();

Q_SIGNALS:
    void closeRequested();
    void gameRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void rebuild();
    QHBoxLayout *buildHeader(QWidget *content);
    void buildWarning(QWidget *content);
    void placePanel();
    int textColumnWidth() const;
    QWidget *noteRow(const VersionInfo &info, QWidget *parent) const;

    Clock m_clock;
    bool m_reducedColor;
    VersionNotesBrowser m_browser;
    QWidget *m_panel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QToolButton *m_close = nullptr;
    QToolButton *m_backButton = nullptr;
    QToolButton *m_forwardButton = nullptr;
    QLabel *m_heading = nullptr;
    QLabel *m_question = nullptr;
    QWidget *m_warning = nullptr;
    QWidget *m_notes = nullptr;
    QVBoxLayout *m_notesLayout = nullptr;
    QLabel *m_warningText = nullptr;
};

} // namespace home
