#pragma once

#include <variant>

#include <QColor>
#include <QString>

#include "components/icons.h"
#include "components/kit_button.h"
#include "media_components/media_icons.h"

using AnyIcon = std::variant<IconKind, MediaIcon>;

// The rounded icon buttons of the picture screens: an icon, optionally followed by a label, on a fill
// of their own. Without a foreground colour the icon and label take the text colour of the mode.
class MediaButton : public KitButton {
    Q_OBJECT

public:
    MediaButton(AnyIcon icon, const QString &text = {}, QWidget *parent = nullptr);

    void setIcon(AnyIcon icon);
    void setForeground(const QColor &color);
    void setIconSize(int size);
    void setFixedButtonSize(int width, int height);

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter &painter, const QRectF &inner) override;

private:
    AnyIcon m_icon;
    QColor m_foreground;
    int m_iconSize = 22;
};
