#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>

#include "cash_register_repository/models/receipt_position.h"
#include "features/pos/screens/till_dialogs.h"

class QWidget;
struct InvoiceRouteRequest;

namespace pos {

class PosBloc;

// What the till page and the till dialog need besides their PosBloc; tests script each part.
struct PosScreenServices {
    std::shared_ptr<TillDialogs> dialogs{};
    // The signed-in worker, named in drawer events and the day's closing.
    std::function<PosUser()> user{};
    // The scanner's key timing.
    std::function<QDateTime()> clock{};
    // Opens the invoice editor prefilled from the last receipt; empty: the program's entry point.
    std::function<QCoro::Task<void>(QWidget *from, InvoiceRouteRequest request)> routeToInvoice{};
    // Fetches a second-hand device's picture; empty: a plain download of the address.
    std::function<QCoro::Task<QByteArray>(QString url)> downloadPicture{};
    // Makes a till's state holder; `ownPositions` go to that till alone (the till dialog's lines).
    std::function<PosBloc *(std::optional<QList<ReceiptPosition>> ownPositions)> makeBloc{};
};

} // namespace pos
