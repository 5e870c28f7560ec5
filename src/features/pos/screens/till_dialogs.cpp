#include "features/pos/screens/till_dialogs.h"

#include <QKeyEvent>
#include <QPointer>

#include "components/answering_dialog.h"
#include "components/delete_dialog.h"
#include "components/page_overlay.h"
#include "core/utils/german_number.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/dialogs/drawer_dialogs.h"
#include "features/pos/dialogs/payment_dialogs.h"
#include "features/pos/dialogs/position_dialogs.h"
#include "features/pos/dialogs/receipt_dialogs.h"

namespace pos {

namespace pos_till_dialogs {

struct NoResult {};

// Shows `body` inside the till page until it emits `signal`, Escape or the page goes: the side bar
// stays usable, and leaving the till abandons the dialog.
template <typename Body, typename Signal>
QCoro::Task<void> runTillPageDialog(QWidget *context, Body *body, Signal signal)
{
    QPointer<PageOverlay> overlay = new PageOverlay(body, context);
    QObject::connect(body, signal, overlay, [overlay] {
        if (overlay)
            overlay->finish();
    });
    overlay->show();
    co_await pageOverlayFinished(overlay);
}

// Escape in the card dialog asks the terminal to stop, wherever the focus is; the frame would
// otherwise just close and leave the payment running.
class CardEscapeFilter : public QObject {
public:
    CardEscapeFilter(QDialog *dialog, CardPaymentDialog *body)
        : QObject(dialog)
        , m_body(body)
    {
        dialog->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
            return false;
        if (m_body)
            m_body->cancel();
        return true;
    }

private:
    QPointer<CardPaymentDialog> m_body;
};

} // namespace pos_till_dialogs

using namespace pos_till_dialogs;

WidgetTillDialogs::WidgetTillDialogs(std::shared_ptr<DateTimePickers> pickers, std::function<QDateTime()> clock)
    : m_pickers(std::move(pickers))
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); })
{
}

QCoro::Task<std::optional<double>> WidgetTillDialogs::showCashPaymentDialog(QWidget *context, double amount)
{
    auto *body = new CashPaymentDialog(amount);
    co_return co_await showAnsweringDialog(context, body, &CashPaymentDialog::finished, std::optional<double>());
}

QCoro::Task<std::optional<CardPaymentResult>> WidgetTillDialogs::showCardPaymentDialog(QWidget *context, PosBloc *bloc,
                                                                                       double amount)
{
    auto *body = new CardPaymentDialog(*bloc, amount);
    const std::function<void(QDialog *)> installEscapeFilter = [body](QDialog *dialog) {
        new CardEscapeFilter(dialog, body);
    };
    co_return co_await showAnsweringDialog(context, body, &CardPaymentDialog::finished,
                                           std::optional<CardPaymentResult>(), installEscapeFilter);
}

QCoro::Task<std::optional<SplitPaymentResult>> WidgetTillDialogs::showSplitPaymentDialog(QWidget *context, double total)
{
    auto *body = new SplitPaymentDialog(total);
    co_return co_await showAnsweringDialog(context, body, &SplitPaymentDialog::finished,
                                           std::optional<SplitPaymentResult>());
}

QCoro::Task<void> WidgetTillDialogs::showPositionNameDialog(QWidget *context, PosBloc *bloc)
{
    auto *body = new PositionNameDialog(*bloc);
    co_await showAnsweringDialog(context, body, &PositionNameDialog::finished, NoResult{});
}

QCoro::Task<void> WidgetTillDialogs::showPositionPriceDialog(QWidget *context, PosBloc *bloc, ReceiptPosition position)
{
    auto *body = new PositionPriceDialog(*bloc, std::move(position));
    co_await showAnsweringDialog(context, body, &PositionPriceDialog::finished, NoResult{});
}

QCoro::Task<void> WidgetTillDialogs::showPositionQuantityDialog(QWidget *context, PosBloc *bloc,
                                                                ReceiptPosition position)
{
    auto *body = new PositionQuantityDialog(*bloc, std::move(position));
    co_await showAnsweringDialog(context, body, &PositionQuantityDialog::finished, NoResult{});
}

QCoro::Task<std::optional<IndividualPart>>
WidgetTillDialogs::showReceiptPositionPositionSerialDialog(QWidget *context, PosBloc *bloc, Part part)
{
    auto *body = new ReceiptPositionPositionSerialDialog(*bloc, std::move(part));
    co_return co_await showAnsweringDialog(context, body, &ReceiptPositionPositionSerialDialog::finished,
                                           std::optional<IndividualPart>());
}

QCoro::Task<void> WidgetTillDialogs::showCashDrawerOpeningDialog(QWidget *context, PosBloc *bloc, double amount)
{
    auto *body = new CashDrawerOpeningDialog(*bloc, amount);
    co_await runTillPageDialog(context, body, &CashDrawerOpeningDialog::finished);
}

QCoro::Task<void> WidgetTillDialogs::showDrawerEventDialog(QWidget *context, PosBloc *bloc, PosUser user)
{
    auto *body = new DrawerEventDialog(*bloc, std::move(user));
    co_await showAnsweringDialog(context, body, &DrawerEventDialog::finished, NoResult{});
}

QCoro::Task<std::optional<DailyClosingResult>>
WidgetTillDialogs::showDailyClosingDialog(QWidget *context, PosBloc *bloc, double openingCash, double expectedCash,
                                          PosUser user)
{
    auto *body = new DailyClosingDialog(*bloc, openingCash, expectedCash, std::move(user));
    co_return co_await showAnsweringDialog(context, body, &DailyClosingDialog::finished,
                                           std::optional<DailyClosingResult>());
}

QCoro::Task<void> WidgetTillDialogs::showAnnulationEventDialog(QWidget *context, PosBloc *bloc)
{
    auto *body = new AnnulationDialog(*bloc);
    co_await showAnsweringDialog(context, body, &AnnulationDialog::finished, NoResult{});
}

QCoro::Task<void> WidgetTillDialogs::showPrintMultipleReceiptsDialog(QWidget *context, PosBloc *bloc)
{
    auto *body = new PrintMultipleReceipts(*bloc, m_pickers, m_clock());
    co_await showAnsweringDialog(context, body, &PrintMultipleReceipts::finished, NoResult{});
}

QCoro::Task<void> WidgetTillDialogs::showDsfinVkExportDialog(QWidget *context, PosBloc *bloc)
{
    auto *body = new DsfinVkExportDialog(*bloc, m_pickers, m_clock());
    co_await showAnsweringDialog(context, body, &DsfinVkExportDialog::finished, NoResult{});
}

QCoro::Task<bool> WidgetTillDialogs::showPayoutConfirmation(QWidget *context, double payout, double expectedCash)
{
    const QString explanation =
        QStringLiteral("Es sollen ") + formatAmount(payout) +
        QStringLiteral(" aus der Kasse genommen werden, der erwartete Bargeldbestand beträgt aber nur ") +
        formatAmount(expectedCash) + QStringLiteral(". Danach stünde die Kasse bei ") +
        formatAmount(expectedCash - payout) + QStringLiteral(". Trotzdem buchen?");
    auto *body = new ConfirmOrCancelBody(QStringLiteral("Nicht genug Bargeld in der Kasse"), explanation, 450,
                                         {.text = QStringLiteral("Trotzdem buchen")});
    body->setObjectName(QStringLiteral("payoutConfirmation"));
    co_return co_await askInDialog(context, body);
}

} // namespace pos
