#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

class DialogService;
class QListWidget;

namespace settings {

// The body of "Uhrzeit auswählen": the 48 half hours of a day. It ends its dialog with a result code
// that `orderListTimeFromResult` reads: rejected for nothing, or a chosen time or "no notification".
class OrderListTimeDialog : public QWidget {
    Q_OBJECT

public:
    explicit OrderListTimeDialog(std::optional<int> selected, QWidget *parent = nullptr);

    QListWidget *list() const { return m_list; }
    std::optional<int> selected() const { return m_selected; }

    // The result codes; QDialog::Rejected (0) stands for nothing.
    static int resultForMinutes(int minutes) { return minutes + 2; }
    static int noNotificationResult() { return 1; }

Q_SIGNALS:
    void finished(int result);

private:
    void select(int row);

    std::optional<int> m_selected;
    QListWidget *m_list = nullptr;
};

// None when cancelled, -1 for "Keine Benachrichtigung", else the chosen minutes.
std::optional<int> orderListTimeFromResult(int result);

QCoro::Task<std::optional<int>> showOrderListTimeDialog(QWidget *context, std::shared_ptr<DialogService> dialogs,
                                                        std::optional<int> current);

} // namespace settings
