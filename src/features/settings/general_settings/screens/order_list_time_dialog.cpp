#include "features/settings/general_settings/screens/order_list_time_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/style.h"
#include "features/settings/general_settings/blocs/order_list_settings_bloc.h"

namespace settings {

OrderListTimeDialog::OrderListTimeDialog(std::optional<int> selected, QWidget *parent)
    : QWidget(parent)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("orderListTimeDialogBody"));
    setMaximumWidth(800);
    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout();
    auto *title = new QLabel(QStringLiteral("Uhrzeit auswählen"));
    title->setFont(scaledFont(title->font(), 1.4, QFont::Bold));
    titleRow->addWidget(title, 1);
    auto *cancelIcon = new ContainerIconButton({.icon = IconKind::cancel, .small = true});
    cancelIcon->setObjectName(QStringLiteral("cancelIconButton"));
    connect(cancelIcon, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(QDialog::Rejected); });
    titleRow->addWidget(cancelIcon);
    layout->addLayout(titleRow);
    auto *hint = new QLabel(QStringLiteral("Wählen Sie die Uhrzeit in 30-Minuten-Schritten."));
    hint->setEnabled(false);
    layout->addWidget(hint);

    m_list = new QListWidget();
    m_list->setObjectName(QStringLiteral("orderListTimesList"));
    m_list->setFixedHeight(350);
    m_list->setMinimumWidth(360);
    for (int minutes = 0; minutes < 24 * 60; minutes += 30) {
        auto *item =
            new QListWidgetItem(kitIcon(IconKind::update, palette().color(QPalette::Text)), orderListTimeText(minutes));
        item->setData(Qt::UserRole, minutes);
        m_list->addItem(item);
    }
    // A stored time off the half-hour grid marks no row.
    if (m_selected && *m_selected % 30 == 0 && *m_selected >= 0 && *m_selected < 24 * 60) {
        m_list->setCurrentRow(*m_selected / 30);
        m_list->scrollToItem(m_list->currentItem(), QAbstractItemView::PositionAtCenter);
    }
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { select(m_list->row(item)); });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        select(m_list->row(item));
        Q_EMIT finished(resultForMinutes(*m_selected));
    });
    layout->addWidget(m_list);

    auto *buttons = new QHBoxLayout();
    auto *take = new ContainerIconButton({.text = QStringLiteral("Übernehmen"), .icon = IconKind::check});
    take->setObjectName(QStringLiteral("takeTimeButton"));
    connect(take, &QAbstractButton::clicked, this,
            [this] { Q_EMIT finished(m_selected ? resultForMinutes(*m_selected) : int(QDialog::Rejected)); });
    auto *none = new ContainerIconButton({.text = QStringLiteral("Keine Benachrichtigung"), .icon = IconKind::close});
    none->setObjectName(QStringLiteral("noNotificationButton"));
    connect(none, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(noNotificationResult()); });
    auto *cancel = new ContainerIconButton(
        {.text = QStringLiteral("Abbrechen"), .icon = IconKind::cancel, .background = QColor(0xE5, 0x39, 0x35)});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(QDialog::Rejected); });
    buttons->addWidget(take);
    buttons->addWidget(none);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void OrderListTimeDialog::select(int row)
{
    if (QListWidgetItem *item = m_list->item(row)) {
        m_selected = item->data(Qt::UserRole).toInt();
        m_list->setCurrentRow(row);
    }
}

std::optional<int> orderListTimeFromResult(int result)
{
    if (result == QDialog::Rejected)
        return std::nullopt;
    if (result == OrderListTimeDialog::noNotificationResult())
        return -1;
    return result - 2;
}

QCoro::Task<std::optional<int>> showOrderListTimeDialog(QWidget *context, std::shared_ptr<DialogService> dialogs,
                                                        std::optional<int> current)
{
    auto *body = new OrderListTimeDialog(current);
    auto *dialog = new CustomDialog(body, context);
    dialog->setObjectName(QStringLiteral("orderListTimeDialog"));
    QObject::connect(body, &OrderListTimeDialog::finished, dialog, [dialog](int result) { dialog->done(result); });
    const int result = co_await dialogs->showDialog(dialog);
    co_return orderListTimeFromResult(result);
}

} // namespace settings
