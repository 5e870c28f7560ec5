#pragma once

#include <QObject>
#include <QString>

// The text of one form input, kept by a state holder when the holder must read or reset what the user
// typed (the form's controllers). The screen binds its input to it both ways; focus and cursor stay in
// the screen. Setting the same text again emits nothing, so binding both ways cannot loop.
class TextController : public QObject {
    Q_OBJECT

public:
    explicit TextController(QString text = {}, QObject *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    void clear() { setText(QString()); }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};
