#pragma once

#include <QList>

#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomTextField;
class QVBoxLayout;

namespace settings {

class TaxBloc;

// "Steuersätze": the rates offered when products and invoices are created, one field per rate. A rate
// is taken when its field's editing ends; text that cannot be read as a number is refused, never 0.
class GeneralSettingsTaxScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    explicit GeneralSettingsTaxScreen(TaxBloc &bloc, QWidget *parent = nullptr);

    void save();
    QList<CustomTextField *> rateFields() const { return m_fields; }

private:
    void render();
    void onState();
    void rebuildRows();
    void commit(int index);

    TaxBloc &m_bloc;
    QVBoxLayout *m_rows = nullptr;
    QList<CustomTextField *> m_fields;
};

} // namespace settings
