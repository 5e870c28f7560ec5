#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class QLabel;

// The busy overlay: covers the widget it is placed on, blurs what lies behind it, catches input and
// shows the busy element (a progress indicator in the primary colour unless given) with an optional
// message 50 below it. Follows the covered widget's size.
class LoadingOverlay : public QWidget {
    Q_OBJECT

public:
    // What shows behind the veil: a blurred picture of the covered widget, or the covered widget itself
    // where it draws nothing worth a picture (blurring a whole window costs a few frames).
    enum class Backdrop { blurred, plain };

    explicit LoadingOverlay(QWidget *covered, const QString &message = {}, QWidget *busyElement = nullptr,
                            Backdrop backdrop = Backdrop::blurred);
    ~LoadingOverlay() override;

    QString message() const;
    void setMessage(const QString &message);

    // Takes a new picture of what lies behind, e.g. after the covered page changed.
    void refreshBackdrop();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void fitToCovered();
    void returnFocus();

    QPointer<QWidget> m_covered;
    QWidget *m_busy = nullptr;
    QLabel *m_message = nullptr;
    QImage m_backdrop;
    Backdrop m_backdropKind = Backdrop::blurred;
    // Grabbing a page that was never laid out resizes it, which asks for a new backdrop again.
    bool m_refreshing = false;
    // What had the focus before the overlay took it, and has it again once the overlay goes: otherwise
    // the focus would move to the next widget of the window and a form would scroll to it.
    QPointer<QWidget> m_previousFocus;
};

// Keeps a screen's busy overlay in step with its state: made over `covered` when `busy` begins (named
// `objectName`), given each new `message` while busy, and removed when `busy` ends. Made only when
// needed, because the overlay takes a picture of a page that must be laid out by then.
void updateLoadingOverlay(LoadingOverlay *&overlay, QWidget *covered, bool busy, const QString &message = {},
                          const QString &objectName = QStringLiteral("loadingOverlay"));
