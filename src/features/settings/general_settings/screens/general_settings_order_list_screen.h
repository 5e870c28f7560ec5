#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "components/field_table.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "shop_repository/models/shop_details.h"

class CustomTextField;
class DialogService;
class QLabel;
class QToolButton;

namespace settings {

class OrderListSettingsBloc;

// "Bestelllisten-Einstellungen": when and to which address the shop is told of pending orders.
class GeneralSettingsOrderListScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsOrderListScreen(OrderListSettingsBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                   QWidget *parent = nullptr);

    void save();
    QCoro::Task<void> chooseTime();

private:
    void onState();
    void render();

    OrderListSettingsBloc &m_bloc;
    // Filled once from the details the page opened with (none: the field stays empty).
    RecordDraft<ShopDetails> m_draft;
    std::shared_ptr<DialogService> m_dialogs;
    QToolButton *m_clock = nullptr;
    QLabel *m_time = nullptr;
    CustomTextField *m_email = nullptr;
};

} // namespace settings
