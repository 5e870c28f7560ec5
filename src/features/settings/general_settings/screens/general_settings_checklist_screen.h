#pragma once

#include <QList>
#include <QStringList>

#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomTextField;

namespace settings {

class ChecklistBloc;
class DottedAddButton;

// "Checklisten-Template": the criteria checked when a device comes in and goes out.
class GeneralSettingsChecklistScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    explicit GeneralSettingsChecklistScreen(ChecklistBloc &bloc, QWidget *parent = nullptr);

    void save();
    const QList<CustomTextField *> &rowFields() const { return m_fields; }

private:
    void onState();
    void rebuildRows();

    ChecklistBloc &m_bloc;
    QWidget *m_rows = nullptr;
    DottedAddButton *m_add = nullptr;
    QList<CustomTextField *> m_fields;
    QStringList m_shownIds;
};

} // namespace settings
