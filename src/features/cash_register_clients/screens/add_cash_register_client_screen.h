#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "components/editor_page.h"
#include "components/field_table.h"
#include "components/suggestion.h"
#include "features/cash_register_clients/blocs/add_cash_register_client_bloc.h"
#include "features/cash_register_clients/screens/till_screen_services.h"

class ContainerIconButton;
class CustomTextField;
class QLabel;
class QToolButton;

namespace cash_register_clients {

// The till editor: name, TSE, printer and card terminal of a till, its creation on this workstation
// and its deactivation. The page stays open after saving; the back arrow pops it.
//
// The name lives only in its field: it is filled from the stored till when the page opens and when a
// save returns the till, never on ChangeData, so a name typed before pairing printer or terminal stays.
class AddCashRegisterClientScreen : public EditorPage {
    Q_OBJECT

public:
    AddCashRegisterClientScreen(AddCashRegisterClientBloc &bloc, TillScreenServices services,
                                QWidget *parent = nullptr);
    ~AddCashRegisterClientScreen() override;

    // "Die Kasse wurde am 05.03.2025 deaktiviert und kann ..." with the date as the record holds it.
    static QString deactivatedNotice(const QDateTime &revokedAt);
    // "address:port", or "-" without an address.
    static QString deviceText(const std::optional<QString> &address, const std::optional<int> &port);

private:
    void buildNotices();
    void buildTssFields();
    void buildDeviceRows();
    void onState();
    void render();
    void fillFromTill();
    void save();
    void chooseTss(const std::optional<SuggestionItem> &item, bool moveFocus);
    QCoro::Task<void> pairPrinter();
    QCoro::Task<void> pairTerminal();
    QCoro::Task<void> confirmDeactivation();
    void closePage();
    bool isNew() const;
    bool isDeactivated() const;

    AddCashRegisterClientBloc &m_bloc;
    TillScreenServices m_services;
    AddCashRegisterClientState m_shown;
    bool m_closed = false;

    QToolButton *m_deactivateButton = nullptr;
    QWidget *m_form = nullptr;
    QWidget *m_newNotice = nullptr;
    QWidget *m_deactivatedNotice = nullptr;
    QLabel *m_deactivatedText = nullptr;
    RecordDraft<CashRegisterClient> m_draft{fieldTable()};
    CustomTextField *m_nameField = nullptr;
    CustomTextField *m_tssField = nullptr;
    QLabel *m_tssChosenIcon = nullptr;
    ContainerIconButton *m_printerButton = nullptr;
    QLabel *m_printerText = nullptr;
    ContainerIconButton *m_terminalButton = nullptr;
    QLabel *m_terminalText = nullptr;
};

} // namespace cash_register_clients
