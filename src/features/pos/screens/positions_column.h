#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "features/pos/blocs/pos_state.h"
#include "features/pos/screens/pos_services.h"

class NoticeArea;
class QLabel;
class QScrollArea;

namespace pos {

class PosBloc;
class PositionRowStack;

// The receipt being put together: its lines, their sum, the transaction chip and the three ways to
// pay. Renders the PosState it is given; its payment flows wait for the payment dialogs and book
// through PayReceipt.
class PositionsColumn : public QWidget {
    Q_OBJECT

public:
    PositionsColumn(PosBloc &bloc, PosScreenServices services, QWidget *parent = nullptr);

    void setState(const PosState &state);
    bool isPaying() const { return m_paying; }
    // Where the till's notices stand: between the lines and the sum, so that none covers the sum, the
    // payment buttons or any other control of the till.
    NoticeArea *noticeArea() const { return m_notices; }
    // Puts `widget` between the heading and the lines, which give it the room it needs.
    void placeAboveLines(QWidget *widget);

    void payCash();
    void payCard();
    void paySplit();

private:
    // A cash or split payment needs a sale with positions and no payment running.
    bool canPayInCash() const;
    // What is left to pay of the cart beside a card charged for it already.
    static qint64 openCents(const PosState &state);
    QCoro::Task<void> cashFlow();
    QCoro::Task<void> splitFlow();
    // Replaces the rows of the lines that changed, and only those: a long cart stays quick to change.
    void renderRows(const QList<ReceiptPosition> &positions);
    QWidget *buildRow(const ReceiptPosition &position);

    QPointer<PosBloc> m_bloc;
    PosScreenServices m_services;
    bool m_paying = false; // a second press while a payment runs is ignored
    QList<ReceiptPosition> m_shownPositions;
    PositionRowStack *m_rows = nullptr; // one row per shown position, in the same order
    QScrollArea *m_scroll = nullptr;
    NoticeArea *m_notices = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_sum = nullptr;
};

} // namespace pos
