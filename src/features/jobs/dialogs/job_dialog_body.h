#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

class QDialog;
class QVBoxLayout;
class QLabel;

namespace jobs {

// The body of the job tools' dialogs: a heading with a cancel icon in its top right corner, a grey
// explanation, then the dialog's own content; scrolls when taller than the window allows.
class JobDialogBody : public QWidget {
    Q_OBJECT

public:
    JobDialogBody(const QString &heading, const QString &explanation, int maxWidth, QWidget *parent = nullptr);

    QVBoxLayout *content() const { return m_content; }
    // Fits the body to its content within the dialog limits; call it after the content changed.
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

// A grey line of text.
QLabel *jobDialogGreyLabel(const QString &text, QWidget *parent);

} // namespace jobs
