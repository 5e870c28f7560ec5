#pragma once

#include <QList>
#include <QStringList>

#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomTextField;
class QCheckBox;
class QVBoxLayout;

namespace settings {

class CalendarSettingsBloc;

// "Kalender-Einstellungen": the public booking calendar, its links per branch and the bookable weekly
// periods of every branch.
class GeneralSettingsCalendarScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    explicit GeneralSettingsCalendarScreen(CalendarSettingsBloc &bloc, QWidget *parent = nullptr);

    void save();
    void copyLink(int branchNumber);

    struct RowFields {
        CustomTextField *branch = nullptr;
        CustomTextField *weekday = nullptr;
        CustomTextField *start = nullptr;
        CustomTextField *end = nullptr;
        CustomTextField *duration = nullptr;
    };
    // The fields of every row, in the order of the holder's rows.
    const QList<RowFields> &rows() const { return m_rowFields; }

private:
    void onState();
    void rebuild();
    void takeRow(int index);
    QWidget *rowCard(int index);

    CalendarSettingsBloc &m_bloc;
    QCheckBox *m_enabled = nullptr;
    QWidget *m_content = nullptr;
    QList<RowFields> m_rowFields;
    QStringList m_shownKey;
};

} // namespace settings
