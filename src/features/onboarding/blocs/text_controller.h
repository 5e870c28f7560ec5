#pragma once

#include <QObject>
#include <QString>

// An editable text shared between a holder and the field that shows it: the field writes what the
// user types, the holder reads it when it saves. Owned by the holder.
class TextController : public QObject {
    Q_OBJECT

public:
    explicit TextController(QString text = {}, QObject *parent = nullptr)
        : QObject(parent)
        , m_text(std::move(text))
    {
    }

    QString text() const { return m_text; }
    void setText(const QString &text)
    {
        if (text == m_text)
            return;
        m_text = text;
        Q_EMIT textChanged(m_text);
    }

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString m_text;
};
