#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include "cash_register_repository/models/receipt_position.h"
#include "cash_register_repository/models/split_payment_result.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part.h"

class DateTimePickers;
class QWidget;

namespace pos {

class PosBloc;

enum class CardPaymentResult { success, failed, cancelled };

// What the daily closing dialog returns once it sent the closing.
struct DailyClosingResult {
    bool operator==(const DailyClosingResult &) const = default;
};

// The signed-in worker as the till's events name them.
struct PosUser {
    QString firstName;
    QString lastName;
    // "first last", as drawer events and the day's closing carry it.
    QString fullName() const { return firstName + u' ' + lastName; }
};

// The till's dialogs, behind one interface so that the screens' tests answer them with scripted
// results. Each dialog that acts on the till is given the till's own PosBloc and sends it one event.
class TillDialogs {
public:
    virtual ~TillDialogs() = default;

    // The cash handed over, or none.
    virtual QCoro::Task<std::optional<double>> showCashPaymentDialog(QWidget *context, double amount) = 0;
    virtual QCoro::Task<std::optional<CardPaymentResult>> showCardPaymentDialog(QWidget *context, PosBloc *bloc,
                                                                                double amount) = 0;
    virtual QCoro::Task<std::optional<SplitPaymentResult>> showSplitPaymentDialog(QWidget *context, double total) = 0;
    virtual QCoro::Task<void> showPositionNameDialog(QWidget *context, PosBloc *bloc) = 0;
    virtual QCoro::Task<void> showPositionPriceDialog(QWidget *context, PosBloc *bloc, ReceiptPosition position) = 0;
    virtual QCoro::Task<void> showPositionQuantityDialog(QWidget *context, PosBloc *bloc, ReceiptPosition position) = 0;
    virtual QCoro::Task<std::optional<IndividualPart>>
    showReceiptPositionPositionSerialDialog(QWidget *context, PosBloc *bloc, Part part) = 0;
    virtual QCoro::Task<void> showCashDrawerOpeningDialog(QWidget *context, PosBloc *bloc, double amount) = 0;
    virtual QCoro::Task<void> showDrawerEventDialog(QWidget *context, PosBloc *bloc, PosUser user) = 0;
    virtual QCoro::Task<std::optional<DailyClosingResult>>
    showDailyClosingDialog(QWidget *context, PosBloc *bloc, double openingCash, double expectedCash, PosUser user) = 0;
    virtual QCoro::Task<void> showAnnulationEventDialog(QWidget *context, PosBloc *bloc) = 0;
    virtual QCoro::Task<void> showPrintMultipleReceiptsDialog(QWidget *context, PosBloc *bloc) = 0;
    virtual QCoro::Task<void> showDsfinVkExportDialog(QWidget *context, PosBloc *bloc) = 0;
    // Asks whether `payout` euros may leave a drawer that should hold `expectedCash`; true to book it.
    virtual QCoro::Task<bool> showPayoutConfirmation(QWidget *context, double payout, double expectedCash) = 0;
};

// The real dialogs. The range dialogs pick their dates through `pickers` and start from `clock`.
class WidgetTillDialogs : public TillDialogs {
public:
    WidgetTillDialogs(std::shared_ptr<DateTimePickers> pickers, std::function<QDateTime()> clock = {});

    QCoro::Task<std::optional<double>> showCashPaymentDialog(QWidget *context, double amount) override;
    QCoro::Task<std::optional<CardPaymentResult>> showCardPaymentDialog(QWidget *context, PosBloc *bloc,
                                                                        double amount) override;
    QCoro::Task<std::optional<SplitPaymentResult>> showSplitPaymentDialog(QWidget *context, double total) override;
    QCoro::Task<void> showPositionNameDialog(QWidget *context, PosBloc *bloc) override;
    QCoro::Task<void> showPositionPriceDialog(QWidget *context, PosBloc *bloc, ReceiptPosition position) override;
    QCoro::Task<void> showPositionQuantityDialog(QWidget *context, PosBloc *bloc, ReceiptPosition position) override;
    QCoro::Task<std::optional<IndividualPart>> showReceiptPositionPositionSerialDialog(QWidget *context, PosBloc *bloc,
                                                                                       Part part) override;
    QCoro::Task<void> showCashDrawerOpeningDialog(QWidget *context, PosBloc *bloc, double amount) override;
    QCoro::Task<void> showDrawerEventDialog(QWidget *context, PosBloc *bloc, PosUser user) override;
    QCoro::Task<std::optional<DailyClosingResult>> showDailyClosingDialog(QWidget *context, PosBloc *bloc,
                                                                          double openingCash, double expectedCash,
                                                                          PosUser user) override;
    QCoro::Task<void> showAnnulationEventDialog(QWidget *context, PosBloc *bloc) override;
    QCoro::Task<void> showPrintMultipleReceiptsDialog(QWidget *context, PosBloc *bloc) override;
    QCoro::Task<void> showDsfinVkExportDialog(QWidget *context, PosBloc *bloc) override;
    QCoro::Task<bool> showPayoutConfirmation(QWidget *context, double payout, double expectedCash) override;

private:
    std::shared_ptr<DateTimePickers> m_pickers;
    std::function<QDateTime()> m_clock;
};

} // namespace pos
