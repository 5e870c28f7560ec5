#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "features/settings/general_settings/screens/settings_page_frame.h"

class DialogService;
class QVBoxLayout;

namespace settings {

class ExtraFieldBloc;

// "Eigene Felder": the shop's own fields of jobs and purchases. Every addition, change or removal is
// stored at once; there is no save button.
class GeneralSettingsExtraFieldScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsExtraFieldScreen(ExtraFieldBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                    QWidget *parent = nullptr);

    void openEditor(int index); // -1: a new definition
    QCoro::Task<void> removeField(int index);

private:
    void onState();
    void rebuildCards();

    ExtraFieldBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    QWidget *m_cards = nullptr;
};

} // namespace settings
