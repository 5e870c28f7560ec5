#pragma once

#include <QString>

#include "components/editor_page.h"

class QLabel;

namespace settings {

// The frame every general settings page shares: the editor frame with the page's title, the save
// button "<title> speichern" below the fields, and the form named for the settings tests.
class SettingsPageFrame : public EditorPage {
    Q_OBJECT

public:
    explicit SettingsPageFrame(const QString &title, QWidget *parent = nullptr);
};

// A bold label such as "Appfarbe:".
QLabel *settingsHeading(const QString &text, QWidget *parent = nullptr);

} // namespace settings
