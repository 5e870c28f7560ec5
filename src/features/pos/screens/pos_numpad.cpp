#include "features/pos/screens/pos_numpad.h"

#include <QGridLayout>

#include "components/display_elements.h"
#include "features/pos/screens/pos_ui.h"

namespace pos {

QString PosNumpad::keyObjectName(const QString &text)
{
    if (text == QStringLiteral("-"))
        return QStringLiteral("numpadMinusButton");
    if (text == QStringLiteral("clear"))
        return QStringLiteral("numpadClearButton");
    if (text == QStringLiteral("save"))
        return QStringLiteral("numpadSaveButton");
    return QStringLiteral("numpad") + text + QStringLiteral("Button");
}

PosNumpad::PosNumpad(std::function<void(const QString &)> onAction, bool tillVariant, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("posNumpad"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    const auto key = [this, grid, onAction](const QString &text, int row, int column, int rowSpan, int columnSpan) {
        NumpadButton *button = nullptr;
        if (text == QStringLiteral("clear")) {
            button = new NumpadButton(text, IconKind::close, this);
            button->setFill(pos_ui::red);
            button->setForeground(Qt::white);
        } else if (text == QStringLiteral("save")) {
            button = new NumpadButton(text, IconKind::check, this);
            button->setFill(pos_ui::green);
            button->setForeground(Qt::white);
        } else {
            button = new NumpadButton(text, std::nullopt, this);
        }
        button->setObjectName(keyObjectName(text));
        button->setFocusPolicy(Qt::NoFocus); // the screen's key handling keeps the keyboard
        button->setMinimumSize(56, 56);
        connect(button, &NumpadButton::clicked, this, [onAction, text] { onAction(text); });
        grid->addWidget(button, row, column, rowSpan, columnSpan);
    };
    for (int i = 0; i < 9; ++i)
        key(QString::number(i + 1), i / 3, i % 3, 1, 1);
    key(QStringLiteral("0"), 3, 0, 1, 1);
    key(QStringLiteral("00"), 3, 1, 1, 2);
    if (tillVariant) {
        key(QStringLiteral("-"), 0, 3, 1, 1);
        key(QStringLiteral("clear"), 1, 3, 1, 1);
        key(QStringLiteral("save"), 2, 3, 2, 1);
    } else {
        key(QStringLiteral("clear"), 0, 3, 1, 1);
        key(QStringLiteral("save"), 1, 3, 3, 1);
    }
}

} // namespace pos
