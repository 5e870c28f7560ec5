#pragma once

#include <functional>

#include <QWidget>

namespace pos {

// The till's keypad: a grid of four columns whose keys hand their text ("0" to "9", "00", "-",
// "clear", "save") to the callback. The till variant has the minus key; the payment dialogs' has not,
// and its "save" key is three rows high.
class PosNumpad : public QWidget {
    Q_OBJECT

public:
    PosNumpad(std::function<void(const QString &)> onAction, bool tillVariant, QWidget *parent = nullptr);

    // The object name of the key that hands `text` ("numpad7Button", "numpadClearButton" ...).
    static QString keyObjectName(const QString &text);
};

} // namespace pos
