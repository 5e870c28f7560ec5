#pragma once

#include <type_traits>

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QWidget>

class ContainerIconButton;
enum class IconKind;
class QLayout;
class QVBoxLayout;
class QLabel;

namespace jobs {

// The body of the job tools' dialogs: a heading with a cancel icon in its top right corner, a grey
// explanation, then the dialog's own content, its buttons last; the dialog frame scrolls the rows
// between heading and buttons when taller than the screen allows.
class JobDialogBody : public QWidget {
    Q_OBJECT

public:
    JobDialogBody(const QString &heading, const QString &explanation, int maxWidth, QWidget *parent = nullptr);

    QVBoxLayout *content() const { return m_content; }
    // Fits the body's width to its content within the dialog limits; call it after the content changed.
    void refit();

Q_SIGNALS:
    void cancelIconPressed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QVBoxLayout *m_content = nullptr;
    int m_maxWidth;
};

// Opens `body` in the shared dialog frame over `from`'s window (non-blocking) and completes with the
// frame's result code when it closes. The cancel icon rejects.
QCoro::Task<int> showJobDialog(QWidget *from, JobDialogBody *body, QDialog **frame = nullptr);

// Opens `body` like showJobDialog; its signal `answer` closes the frame, and the answer's value is the
// result (`Result{}` when the frame closed otherwise). `Result` defaults to the signal's value type.
template <typename Result = void, typename Body, typename Value>
QCoro::Task<std::conditional_t<std::is_void_v<Result>, std::decay_t<Value>, Result>>
showJobDialogForAnswer(QWidget *from, Body *body, void (Body::*answer)(Value))
{
    QDialog *frame = nullptr;
    std::conditional_t<std::is_void_v<Result>, std::decay_t<Value>, Result> result{};
    QObject::connect(body, answer, body, [&result, &frame](Value value) {
        result = value;
        if (frame)
            frame->accept();
    });
    co_await showJobDialog(from, body, &frame);
    co_return result;
}

// Opens `body` like showJobDialog; its signal `done` closes the frame. Completes with whether it came.
template <typename Body> QCoro::Task<bool> showJobDialogUntil(QWidget *from, Body *body, void (Body::*done)())
{
    QDialog *frame = nullptr;
    bool came = false;
    QObject::connect(body, done, body, [&came, &frame] {
        came = true;
        if (frame)
            frame->accept();
    });
    co_await showJobDialog(from, body, &frame);
    co_return came;
}

// A grey line of text.
QLabel *jobDialogGreyLabel(const QString &text, QWidget *parent);

// The small red button of a dialog's row for the step that drops or declines something.
ContainerIconButton *jobDialogWarningButton(const QString &text, IconKind icon, QWidget *parent,
                                            const QString &tooltip = {});

// The small button in the fixed red, white text, of a row's step that gives something back or removes
// it.
ContainerIconButton *jobDialogRedButton(const QString &text, QWidget *parent = nullptr);

} // namespace jobs
