#pragma once

// The till page against the test backend with a receipt printer double and the card terminal double
// on the till's record, and what a cashier does and reads there that several tests share.

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_screen.h"
#include "features/pos/till_page_rig.h"
#include "support/escpos_test_printer.h"
#include "support/whole_program.h"
#include "support/zvt_test_terminal.h"

class TillPageFixture {
protected:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<EscPosTestPrinter> m_printer;
    std::unique_ptr<ZvtTestTerminal> m_terminal;
    std::unique_ptr<QWidget> m_window;
    QPointer<pos::Pos> m_page;

    TestBackend &backend() { return m_env->backend(); }
    pos::PosBloc &till() { return *m_page->findChild<pos::PosBloc *>(); }

    // The workstation's till on the demo shop, its record naming the printer and the terminal double,
    // which listen on this machine; false when one of them could not listen.
    bool startTillBackend()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        seedWorkstationTill(*m_env);
        m_printer = std::make_unique<EscPosTestPrinter>();
        m_terminal = std::make_unique<ZvtTestTerminal>();
        if (!m_printer->listenOnLoopback() || !m_terminal->listenOnLoopback())
            return false;
        m_terminal->paymentDelayMs = 200;
        backend().updateRecord(QStringLiteral("cash-register-clients"), QStringLiteral("kasse-1"),
                               Json{{"printer_address", "127.0.0.1"},
                                    {"printer_port", m_printer->serverPort()},
                                    {"zvt_address", "127.0.0.1"},
                                    {"zvt_port", m_terminal->serverPort()}});
        return true;
    }

    void click(const QString &name)
    {
        auto *button = m_page->findChild<QWidget *>(name);
        QVERIFY2(button && button->isVisible(), qPrintable(name));
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(button->width() / 2, button->height() / 2));
    }

    // "Mit Karte bezahlen": the card dialog, or null when it did not open.
    QDialog *payByCard()
    {
        click(QStringLiteral("payCardButton"));
        QDialog *card = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] { return (card = wholeprogram::openDialogWith(QStringLiteral("cardPaymentDialog"))) != nullptr; });
        return opened ? card : nullptr;
    }

    // What the till dialog told the page that opened it; `answered` once it did.
    struct TillDialogAnswer {
        bool answered = false;
        std::optional<pos::PosDialogResult> result;
    };

    // The till dialog as another page opens it to sell one piece of `name` at `gross` with 19 % tax, on
    // `services`: its body once its sale's transaction is open, or null. Its answer goes to `answer`.
    pos::PosDialog *openTillDialog(const QString &name, double gross, pos::PosScreenServices services,
                                   TillDialogAnswer &answer)
    {
        ReceiptPosition line;
        line.quantity = 1;
        line.name = name;
        line.unitPrice = line.totalPrice = gross;
        line.taxRate = 19;
        QCoro::connect(pos::showPosDialog(m_window.get(), {line}, std::move(services)), m_window.get(),
                       [&answer](std::optional<pos::PosDialogResult> result) {
                           answer.answered = true;
                           answer.result = std::move(result);
                       });
        pos::PosDialog *body = nullptr;
        const bool open = QTest::qWaitFor(
            [&] {
                body = m_window->findChild<pos::PosDialog *>();
                return body && body->findChild<pos::PosBloc *>()->state().activeTransaction.has_value();
            },
            10000);
        return open ? body : nullptr;
    }

    // The receipts the backend holds as finished.
    QList<Json> bookedReceipts() { return bookedTillReceipts(backend()); }

    int cancelledTransactions()
    {
        int cancelled = 0;
        for (const BackendRequest &request : backend().requests("PUT", QStringLiteral("/receipts/transactions")))
            cancelled += request.queryValue(QStringLiteral("state")) == QStringLiteral("CANCELLED") ? 1 : 0;
        return cancelled;
    }

    // The banner of a card charge whose receipt is not booked; empty while none shows.
    QString heldCardText() const
    {
        auto *banner = m_page->findChild<QWidget *>(QStringLiteral("heldCardBanner"));
        return banner && banner->isVisible() ? m_page->findChild<QLabel *>(QStringLiteral("heldCardLabel"))->text()
                                             : QString();
    }
};
