#include "features/settings/general_settings/screens/settings_page_frame.h"

#include <QLabel>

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

QLabel *settingsHeading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(scaledFont(label->font(), 1.1, QFont::Bold));
    return label;
}

} // namespace settings
