#include "features/jobs/dialogs/order_dialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "core/utils/shown_error.h"
#include "features/jobs/dialogs/job_list_dialogs.h"
#include "job_repository/job_repository.h"
#include "navigation/entry_points.h"

namespace jobs {

namespace {

QToolButton *orderDeleteIcon(const QString &tooltip, QWidget *parent)
{
    auto *button =
        iconToolButton(kitIcon(IconKind::deleteForever, QColor(0xFFF44336u)), QString(), tooltip, 22, parent);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *orderGreyLine(const QString &text, const QString &name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    return label;
}

QString orderTimeText(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QCoro::Task<std::optional<QList<OrderItem>>> jobsShowOrderItemsDialog(QWidget *from, Job savedJob)
{
    auto *body = new OrderItemsDialog(savedJob);
    QDialog *frame = nullptr;
    std::optional<QList<OrderItem>> result;
    QPointer<OrderItemsDialog> self(body);
    QObject::connect(body, &OrderItemsDialog::saveRequested, body, [&result, &frame, self] {
        result = self->result();
        frame->accept();
    });
    QObject::connect(body, &OrderItemsDialog::cancelRequested, body, [&frame] { frame->reject(); });
    const int code = co_await showJobDialog(from, body, &frame);
    if (code != QDialog::Accepted)
        co_return std::nullopt;
    co_return result;
}

OrderItemData namedOrderItem(const QString &itemName)
{
    OrderItemData data;
    data.itemName = itemName;
    return data;
}

} // namespace

OrderItemPosition::OrderItemPosition(const QString &itemName, QWidget *parent)
    : QWidget(parent)
    , m_draft(m_table, namedOrderItem(itemName))
{
    setObjectName(QStringLiteral("orderItemPosition"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const auto field = [this](const QString &label, const QString &name, CustomKeyboardType kind,
                              std::optional<QString> OrderItemData::*member) {
        return FieldRow{.label = label,
                        .objectName = name,
                        .keyboardType = kind,
                        .topSpacing = 0,
                        .hintText = label,
                        .bind = m_draft.bindAlways(member)};
    };
    const QList<CustomTextField *> fields =
        m_table->add(row, {field(QStringLiteral("Bezeichnung"), QStringLiteral("itemNameField"),
                                 CustomKeyboardType::text, &OrderItemData::itemName),
                           field(QStringLiteral("Lieferant"), QStringLiteral("supplierField"), CustomKeyboardType::text,
                                 &OrderItemData::supplier),
                           field(QStringLiteral("Notizen"), QStringLiteral("notesField"), CustomKeyboardType::multiline,
                                 &OrderItemData::notes)});
    m_name = fields.first();
    // The three share the row equally.
    for (int i = 0; i < fields.size(); ++i)
        row->setStretch(i, 1);
    auto *remove = orderDeleteIcon(QStringLiteral("Position entfernen"), this);
    remove->setObjectName(QStringLiteral("removePositionButton"));
    connect(remove, &QToolButton::clicked, this, &OrderItemPosition::removeRequested);
    row->addWidget(remove, 0, Qt::AlignBottom);
}

OrderItem OrderItemPosition::getOrderItem() const
{
    OrderItemData data = m_draft.typed();
    data.createdAt = QDateTime::currentDateTime();
    return OrderItem(data);
}

void OrderItemPosition::focusName()
{
    m_name->focusInput();
}

QString orderItemSubtitle(const OrderItem &item)
{
    QString subtitle = item.supplier.value_or(QStringLiteral("-")) + QStringLiteral("  ");
    if (item.notes && !item.notes->isEmpty())
        subtitle += QStringLiteral("- (") + *item.notes + u')';
    return subtitle;
}

OrderItemsDialog::OrderItemsDialog(const Job &savedJob, QWidget *parent)
    : JobDialogBody(QStringLiteral("Bestellung hinzufügen"),
                    QStringLiteral("Geben Sie an, welche Teile Sie bestellen müssen, damit Sie später daran erinnert "
                                   "werden können."),
                    800, parent)
    , m_existing(savedJob.orderItems)
{
    setObjectName(QStringLiteral("orderItemsDialog"));
    m_positionLayout = new QVBoxLayout;
    m_positionLayout->setSpacing(10);
    content()->addLayout(m_positionLayout);
    if (m_existing.isEmpty()) {
        for (const Error &error : savedJob.errors)
            addPosition(new OrderItemPosition(error.name, this));
    }
    auto *add = iconToolButton(kitIcon(IconKind::add, themeColors().primary), QStringLiteral("addPositionButton"),
                               QString(), 26, this);
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QToolButton::clicked, this, [this] {
        auto *position = OrderItemPosition::empty(this);
        addPosition(position);
        refit();
        QPointer<OrderItemPosition> target(position);
        QTimer::singleShot(100, this, [target] {
            if (target)
                target->focusName();
        });
    });
    content()->addWidget(add, 0, Qt::AlignLeft);

    m_existingLayout = new QVBoxLayout;
    m_existingLayout->setSpacing(6);
    content()->addLayout(m_existingLayout);
    rebuildExisting();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    auto *save = new ContainerIconButton({.text = QStringLiteral("Speichern")}, this);
    save->setObjectName(QStringLiteral("saveButton"));
    auto *cancel = new ContainerIconButton(
        {.text = QStringLiteral("Abbrechen"), .background = QColor(0xFFF44336u), .foreground = Qt::white}, this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    content()->addSpacing(20);
    content()->addLayout(buttons);
    connect(save, &ContainerIconButton::clicked, this, &OrderItemsDialog::saveRequested);
    connect(cancel, &ContainerIconButton::clicked, this, &OrderItemsDialog::cancelRequested);
}

void OrderItemsDialog::addPosition(OrderItemPosition *position)
{
    m_positions << position;
    m_positionLayout->addWidget(position);
    QPointer<OrderItemPosition> removed(position);
    connect(position, &OrderItemPosition::removeRequested, this, [this, removed] {
        if (!removed)
            return;
        m_positions.removeAll(removed.data());
        removed->deleteLater();
        refit();
    });
}

void OrderItemsDialog::rebuildExisting()
{
    deleteLayoutItems(m_existingLayout);
    if (m_existing.isEmpty())
        return;
    auto *caption = new QLabel(QStringLiteral("Bereits aufgenommene Teile:"), this);
    caption->setObjectName(QStringLiteral("existingCaptionLabel"));
    m_existingLayout->addWidget(caption);
    for (int i = 0; i < m_existing.size(); ++i) {
        const OrderItem &item = m_existing.at(i);
        auto *tile = new QWidget(this);
        tile->setObjectName(QStringLiteral("existingOrderItemTile"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(item.itemName.value_or(QStringLiteral("-")), tile);
        title->setObjectName(QStringLiteral("itemTitleLabel"));
        texts->addWidget(title);
        texts->addWidget(orderGreyLine(orderItemSubtitle(item), QStringLiteral("itemSubtitleLabel"), tile));
        row->addLayout(texts, 1);
        auto *state = new QLabel(item.orderedAt ? QStringLiteral("Bestellt") : QStringLiteral("Offen"), tile);
        state->setObjectName(QStringLiteral("itemStateLabel"));
        state->setStyleSheet(
            QStringLiteral("color: %1;").arg(item.orderedAt ? QStringLiteral("#4CAF50") : QStringLiteral("#F44336")));
        state->setToolTip(item.orderedAt ? orderTimeText(*item.orderedAt) : QStringLiteral("Offen"));
        row->addWidget(state);
        auto *remove = orderDeleteIcon(QStringLiteral("Bestellung löschen"), tile);
        remove->setObjectName(QStringLiteral("removeExistingButton"));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            // Only the dialog's copy changes; nothing reaches the job unless "Speichern" is pressed.
            QTimer::singleShot(0, this, [this, i] {
                if (i < m_existing.size())
                    m_existing.removeAt(i);
                rebuildExisting();
                refit();
            });
        });
        row->addWidget(remove);
        m_existingLayout->addWidget(tile);
    }
}

QList<OrderItem> OrderItemsDialog::result() const
{
    QList<OrderItem> items;
    for (const OrderItemPosition *position : m_positions)
        items << position->getOrderItem();
    return items + m_existing;
}

OrderListDialog::OrderListDialog(std::shared_ptr<JobRepository> jobs, QWidget *parent)
    : JobDialogBody(QStringLiteral("Bestellliste"),
                    QStringLiteral("Eine Übersicht über alle Produkte, die noch bestellt werden müssen. Änderungen "
                                   "werden direkt übernommen!"),
                    800, parent)
    , m_jobs(std::move(jobs))
{
    setObjectName(QStringLiteral("orderListDialog"));
    m_busy = new BusyIndicator(36, this);
    m_busy->setObjectName(QStringLiteral("orderListBusyIndicator"));
    content()->addWidget(m_busy, 0, Qt::AlignCenter);
    m_list = new QVBoxLayout;
    m_list->setSpacing(8);
    content()->addLayout(m_list);
}

void OrderListDialog::load()
{
    if (m_loadStarted)
        return;
    m_loadStarted = true;
    QCoro::connect(loadItems(), this, [] {});
}

QCoro::Task<void> OrderListDialog::loadItems()
{
    QPointer<OrderListDialog> self(this);
    auto jobs = m_jobs;
    try {
        const auto [count, items] = co_await jobs->queryOrderItems();
        Q_UNUSED(count);
        if (!self)
            co_return;
        m_items = items;
        rebuild();
    } catch (const std::exception &error) {
        if (self)
            showFailure(QStringLiteral("Fehler beim Laden der Bestellliste (") + shownErrorText(error) + u')');
    }
}

std::optional<OrderItem> OrderListDialog::listedItem(const QString &itemId) const
{
    std::optional<OrderItem> item;
    for (const OrderItem &candidate : m_items.value_or(QList<OrderItem>())) {
        if (candidate.orderItemId == itemId)
            item = candidate;
    }
    return item;
}

QCoro::Task<void> OrderListDialog::setOrdered(QString itemId, bool ordered)
{
    QPointer<OrderListDialog> self(this);
    auto jobs = m_jobs;
    const std::optional<OrderItem> item = listedItem(itemId);
    if (!item)
        co_return;
    const OrderItem changed = item->copyWith(ordered ? std::optional(QDateTime::currentDateTime()) : std::nullopt);
    try {
        OrderItem stored = co_await jobs->editOrderItem(changed);
        if (!self || !m_items)
            co_return;
        // The answer carries no job; the tile keeps showing the job it had.
        if (!stored.job)
            stored.job = item->job;
        for (OrderItem &candidate : *m_items) {
            if (candidate.orderItemId == itemId)
                candidate = stored;
        }
    } catch (const std::exception &error) {
        if (self)
            showFailure(QStringLiteral("Fehler beim Bearbeiten der Bestellung (") + shownErrorText(error) + u')');
    }
    if (self)
        rebuild();
}

QCoro::Task<void> OrderListDialog::remove(QString itemId)
{
    QPointer<OrderListDialog> self(this);
    auto jobs = m_jobs;
    const std::optional<OrderItem> item = listedItem(itemId);
    if (!item)
        co_return;
    try {
        co_await jobs->deleteOrderItem(*item);
        if (!self || !m_items)
            co_return;
        m_items->removeIf([&](const OrderItem &candidate) { return candidate.orderItemId == itemId; });
        rebuild();
    } catch (const std::exception &error) {
        if (self)
            showFailure(QStringLiteral("Fehler beim Löschen der Bestellung (") + shownErrorText(error) + u')');
    }
}

void OrderListDialog::showFailure(const QString &message)
{
    generateCustomFlushBar(parentWidget() ? parentWidget() : this, message, QStringLiteral("Fehler"), true)->show();
}

void OrderListDialog::rebuild()
{
    m_busy->setVisible(!m_items);
    clearLayout(m_list);
    for (const OrderItem &item : m_items.value_or(QList<OrderItem>())) {
        auto *tile = new QWidget(this);
        tile->setObjectName(QStringLiteral("orderListTile"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto *tick = new QCheckBox(tile);
        tick->setObjectName(QStringLiteral("orderedCheckBox"));
        tick->setToolTip(QStringLiteral("Produkt bestellt"));
        tick->setChecked(item.orderedAt.has_value());
        const QString id = item.orderItemId;
        connect(tick, &QCheckBox::clicked, this,
                [this, id](bool checked) { QCoro::connect(setOrdered(id, checked), this, [] {}); });
        row->addWidget(tick, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new QLabel(item.itemName.value_or(QStringLiteral("-")), tile);
        title->setObjectName(QStringLiteral("itemTitleLabel"));
        makeBold(title);
        texts->addWidget(title);
        if (item.job && item.job->device) {
            auto *jobLine =
                new QLabel(item.job->jobNumber + QStringLiteral(" - ") + item.job->device->toString(), tile);
            jobLine->setObjectName(QStringLiteral("itemJobLabel"));
            texts->addWidget(jobLine);
        }
        if (item.supplier && !item.supplier->isEmpty())
            texts->addWidget(orderGreyLine(*item.supplier, QStringLiteral("itemSupplierLabel"), tile));
        if (item.notes && !item.notes->isEmpty())
            texts->addWidget(orderGreyLine(*item.notes, QStringLiteral("itemNotesLabel"), tile));
        row->addLayout(texts, 1);
        auto *remove = orderDeleteIcon(QStringLiteral("Bestellung löschen"), tile);
        remove->setObjectName(QStringLiteral("deleteOrderItemButton"));
        connect(remove, &QToolButton::clicked, this, [this, id] { QCoro::connect(this->remove(id), this, [] {}); });
        row->addWidget(remove, 0, Qt::AlignTop);
        m_list->addWidget(tile);
    }
    refit();
    // Removed tiles leave only once the event loop ran; fit again after that.
    QTimer::singleShot(0, this, [this] { refit(); });
}

QCoro::Task<void> showOrderListDialog(QWidget *from, std::shared_ptr<JobRepository> jobs)
{
    auto *body = new OrderListDialog(std::move(jobs));
    QTimer::singleShot(0, body, [body] { body->load(); });
    co_await showJobDialog(from, body);
}

void installOrderItemsDialog()
{
    entryPoints().showOrderItemsDialog = jobsShowOrderItemsDialog;
}

} // namespace jobs
