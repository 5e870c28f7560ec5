#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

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
    QCoro::Task<void> confirmAndSave();

    NumbersBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    CustomTextField *m_customer = nullptr;
    CustomTextField *m_supplier = nullptr;
    CustomTextField *m_job = nullptr;
    CustomTextField *m_invoice = nullptr;
    CustomTextField *m_boughtDevice = nullptr;
    // The job and invoice numbers as the backend last had them (loaded or saved); none before.
    std::optional<qint64> m_knownJob;
    std::optional<qint64> m_knownInvoice;
    bool m_loadedOnce = false;
};

} // namespace settings
