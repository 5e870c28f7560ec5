#include "features/settings/general_settings/screens/settings_page_frame.h"

#include <QLabel>
#include <QToolButton>

#include "components/editor_page.h"
#include "components/icons.h"
#include "components/style.h"

namespace settings {

SettingsPageFrame::SettingsPageFrame(const QString &title, QWidget *parent)
    : EditorPage(EditorPageOptions{.title = title,
                                   .scrollName = QStringLiteral("settingsScroll"),
                                   .formName = QStringLiteral("settingsForm"),
                                   .formSpacing = 6,
                                   .outerSpacing = 0,
                                   .saveText = title},
                 parent)
{
}

QToolButton *removeRowButton(const RemoveRowLook &look, QObject *context, std::function<void()> remove)
{
    auto *button = new QToolButton();
    button->setObjectName(look.objectName);
    button->setIcon(kitIcon(IconKind::deleteForever, look.colour));
    if (look.iconSize > 0)
        button->setIconSize(QSize(look.iconSize, look.iconSize));
    button->setAutoRaise(true);
    if (look.pointingCursor)
        button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, context, std::move(remove));
    return button;
}

} // namespace settings
