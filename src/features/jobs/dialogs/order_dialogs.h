#pragma once

#include <memory>
#include <optional>

#include <QList>

#include "components/field_table.h"
#include "features/jobs/dialogs/job_dialog_body.h"
#include "job_repository/models/job.h"
#include "job_repository/models/order_item.h"

class BusyIndicator;
class CustomTextField;
class JobRepository;
class QVBoxLayout;

namespace jobs {

// One new order item while it is typed: name, supplier and notes.
class OrderItemPosition : public QWidget {
    Q_OBJECT

public:
    explicit OrderItemPosition(const QString &itemName = {}, QWidget *parent = nullptr);

    static OrderItemPosition *empty(QWidget *parent = nullptr) { return new OrderItemPosition({}, parent); }
    // An unsaved item with the three texts as typed (empty stays empty), created now, open, no job.
    OrderItem getOrderItem() const;
    void focusName();

Q_SIGNALS:
    void removeRequested();

private:
    CustomTextField *m_name = nullptr;
    FieldTable *m_table = new FieldTable(this);
    RecordDraft<OrderItemData> m_draft;
};

// "Bestellung hinzufügen": new items for a saved job and the job's existing ones. It writes nothing:
// `result` is the job's complete new list (new items first) once "Speichern" was pressed.
class OrderItemsDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit OrderItemsDialog(const Job &savedJob, QWidget *parent = nullptr);

    QList<OrderItem> result() const;
    QList<OrderItem> existingItems() const { return m_existing; }
    int positionCount() const { return int(m_positions.size()); }

Q_SIGNALS:
    void saveRequested();
    void cancelRequested();

private:
    void addPosition(OrderItemPosition *position);
    void rebuildExisting();

    QVBoxLayout *m_positionLayout = nullptr;
    QVBoxLayout *m_existingLayout = nullptr;
    QList<OrderItemPosition *> m_positions;
    QList<OrderItem> m_existing;
};

// The subtitle of an existing item: supplier or "-", two blanks, then "- (notes)" when there are notes.
QString orderItemSubtitle(const OrderItem &item);

// "Bestellliste": the shop's open order items, each ticked or deleted at the backend at once.
class OrderListDialog : public JobDialogBody {
    Q_OBJECT

public:
    explicit OrderListDialog(std::shared_ptr<JobRepository> jobs, QWidget *parent = nullptr);

    // Asks the backend for the open items; called once the dialog is shown.
    void load();
    std::optional<QList<OrderItem>> items() const { return m_items; }

private:
    QCoro::Task<void> loadItems();
    // The listed item of that id (the last one, should the list hold it twice).
    std::optional<OrderItem> listedItem(const QString &itemId) const;
    QCoro::Task<void> setOrdered(QString itemId, bool ordered);
    QCoro::Task<void> remove(QString itemId);
    void rebuild();
    void showFailure(const QString &message);

    std::shared_ptr<JobRepository> m_jobs;
    std::optional<QList<OrderItem>> m_items;
    BusyIndicator *m_busy = nullptr;
    QVBoxLayout *m_list = nullptr;
    bool m_loadStarted = false;
};

void installOrderItemsDialog();

} // namespace jobs
