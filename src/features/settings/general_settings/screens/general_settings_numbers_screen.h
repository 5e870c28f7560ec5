#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "components/field_table.h"
#include "features/settings/general_settings/blocs/numbers_bloc.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomTextField;
class DialogService;

namespace settings {

class NumbersBloc;

// "Nummernkreise": the next customer, supplier, job, invoice and purchase numbers. Lowering the job or
// invoice number below what the backend had asks first, since numbers could then repeat.
class GeneralSettingsNumbersScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsNumbersScreen(NumbersBloc &bloc, std::shared_ptr<DialogService> dialogs, QWidget *parent = nullptr);

    void save();

private:
    void render();
    void onState();
    QCoro::Task<void> confirmAndSave(NumbersState typed);

    NumbersBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    RecordDraft<NumbersState> m_draft{fieldTable()};
    // The job and invoice numbers as the backend last had them (loaded or saved); none before.
    std::optional<qint64> m_knownJob;
    std::optional<qint64> m_knownInvoice;
    bool m_loadedOnce = false;
};

} // namespace settings
