#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "features/settings/blocs/lexoffice_initial_sync_bloc.h"

class DialogService;
class LoadingOverlay;
class QScrollArea;
class QLabel;
class ContainerIconButton;
class QVBoxLayout;

namespace settings {

class LexofficeSyncSection;

// "Lexware Office Synchronisieren": the customers and invoices of Lexware Office beside the local ones
// of the same number, the differing values in red, and the upload of the chosen ones after the user
// saw how many records are added and overwritten. Rows are built as they scroll into view, so that
// thousands of records never hold the window.
class LexofficeInitialSyncScreen : public QWidget {
    Q_OBJECT

public:
    // `shopNumber` is read when a sync is sent: the shop StoreBloc holds at that moment.
    LexofficeInitialSyncScreen(LexofficeInitialSyncBloc &bloc, std::shared_ptr<DialogService> dialogs,
                               std::function<int()> shopNumber, QWidget *parent = nullptr);

    LexofficeSyncSection *customerSection() const { return m_customers; }
    LexofficeSyncSection *invoiceSection() const { return m_invoices; }
    // Builds the rows that have come into view.
    void fillView();

Q_SIGNALS:
    void closeRequested();

private:
    void onState();
    QCoro::Task<void> confirmSync(bool isCustomer);
    static QString issuedInvoicesText(const QStringList &numbers);

    LexofficeInitialSyncBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    std::function<int()> m_shopNumber;
    LexofficeInitialSyncState m_shown;
    QScrollArea *m_scroll = nullptr;
    LexofficeSyncSection *m_customers = nullptr;
    LexofficeSyncSection *m_invoices = nullptr;
    QPointer<LoadingOverlay> m_overlay;
};

// One section of the page (customers or invoices): heading, rows and buttons.
class LexofficeSyncSection : public QWidget {
    Q_OBJECT

public:
    LexofficeSyncSection(bool isCustomer, QWidget *parent = nullptr);

    void render(const LexofficeInitialSyncState &state);
    // Adds the next rows; false when every visible row is built.
    bool buildMore();
    int builtRows() const;
    int visibleRows() const { return int(m_visible.size()); }

Q_SIGNALS:
    void loadRequested();
    void syncRequested();
    void toggleRequested();
    void selectionChanged(bool selected, int index);

private:
    QWidget *rowWidget(int position);

    bool m_isCustomer;
    LexofficeInitialSyncState m_state;
    QList<int> m_visible; // positions in the section's full row list
    QLabel *m_heading = nullptr;
    ContainerIconButton *m_toggle = nullptr;
    ContainerIconButton *m_sync = nullptr;
    ContainerIconButton *m_load = nullptr;
    QVBoxLayout *m_rows = nullptr;
    QList<QWidget *> m_rowWidgets;
};

} // namespace settings
