#include "core/bloc/text_controller.h"

TextController::TextController(QString text, QObject *parent)
    : QObject(parent)
    , m_text(std::move(text))
{
}

void TextController::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged(m_text);
}
