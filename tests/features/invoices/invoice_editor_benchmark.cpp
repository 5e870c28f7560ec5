// The invoice editor with 100 lines: opening it, a line added, changed or removed, another change of
// the editor and the PDF of a stored invoice each hold the UI thread no longer than a frame (16 ms),
// and build only the lines they touch.

#include <algorithm>

#include <QAbstractButton>
#include <QDeadlineTimer>
#include <QLabel>
#include <QSet>
#include <QTest>

#include "features/invoices/screens/invoice_positions_view.h"
#include "invoice_screen_fixture.h"
#include "support/event_loop_latency_probe.h"
#include "support/frame_budget.h"
#include "support/test_main.h"

using namespace invoices;
using namespace invoices::add_invoice;

class InvoiceEditorBenchmark : public QObject {
    Q_OBJECT

    std::unique_ptr<InvoiceScreenFixture> m_fixture;
    QSet<QLabel *> m_known;

    // The line cells the editor shows that were not there before.
    int builtLines(const AddInvoiceScreen *editor)
    {
        int built = 0;
        for (QLabel *cell : editor->findChildren<QLabel *>(QStringLiteral("positionProductCell"))) {
            if (!m_known.contains(cell)) {
                m_known.insert(cell);
                ++built;
            }
        }
        return built;
    }

    // The editor is loaded, holds `count` lines and shows each of them.
    static bool showsLines(const AddInvoiceScreen *editor, qsizetype count)
    {
        if (!editor || editor->bloc().state().status != AddInvoiceStatus::loaded ||
            editor->bloc().state().positions.size() != count)
            return false;
        const QList<QLabel *> cells = editor->findChildren<QLabel *>(QStringLiteral("positionProductCell"));
        return cells.size() == count &&
               std::all_of(cells.begin(), cells.end(), [](QLabel *cell) { return cell->isVisible(); });
    }

    struct Stall {
        double ms = 0;
        double uiCpuMs = 0;
    };

    // The longest the UI thread is held from `act` until `done` holds and the editor is laid out and
    // painted, as a probe posted to it from another thread waits (lines built over several turns of
    // the event loop count turn by turn).
    static Stall longestStall(const std::function<void()> &act, const std::function<bool()> &done)
    {
        EventLoopLatencyProbe probe;
        QCoreApplication::processEvents();
        probe.reset();
        act();
        const QDeadlineTimer deadline(10000);
        const auto pass = [] {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        while (!done() && !deadline.hasExpired())
            pass();
        for (int settle = 0; settle < 3; ++settle)
            pass();
        // The probe posted during the last turn is let in before it is read.
        const QDeadlineTimer linger(20);
        while (!linger.hasExpired())
            pass();
        return {probe.longestMs(), probe.longestCpuMs()};
    }

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<InvoiceScreenFixture>(); }
    void cleanup()
    {
        m_fixture.reset();
        m_known.clear();
    }

    void aHundredLinesChangeLineByLine()
    {
        QList<InvoicePosition> positions;
        for (int i = 0; i < 100; ++i)
            positions << invoiceTestLine(i + 1, 1 + i % 3, 10 + i);
        AddInvoiceScreen *editor = nullptr;
        const auto lines = [&editor](qsizetype count) {
            return [&editor, count] {
                return showsLines(editor, count);
            };
        };
        QList<std::pair<QString, Stall>> figures;
        QList<std::pair<QString, int>> built;
        QBENCHMARK_ONCE
        {
            figures << std::pair{QStringLiteral("open a new invoice of 100 lines"),
                                 longestStall(
                                     [&] {
                                         editor = m_fixture->openEditor(
                                             LoadInvoiceById{.customer = invoiceTestCustomer(QStringLiteral("10014")),
                                                             .invoicePositions = positions});
                                     },
                                     lines(100))};
            built << std::pair{QStringLiteral("open"), builtLines(editor)};
            figures << std::pair{
                QStringLiteral("add a line to 100"),
                longestStall([&] { editor->bloc().add(EditPosition{.position = invoiceTestLine(101, 1, 5)}); },
                             lines(101))};
            built << std::pair{QStringLiteral("add"), builtLines(editor)};
            InvoicePosition changed = editor->bloc().state().positions.at(50);
            changed.count += 1;
            figures << std::pair{
                QStringLiteral("change a line of 101"),
                longestStall([&] { editor->bloc().add(EditPosition{.position = changed, .index = 50}); },
                             [&] { return editor->bloc().state().positions.at(50).count == changed.count; })};
            built << std::pair{QStringLiteral("change"), builtLines(editor)};
            figures << std::pair{QStringLiteral("remove the last of 101 lines"),
                                 longestStall([&] { editor->bloc().add(RemovePosition{.index = 100}); }, lines(100))};
            built << std::pair{QStringLiteral("remove"), builtLines(editor)};
            figures << std::pair{QStringLiteral("switch the delivery date on, 100 lines"),
                                 longestStall([&] { editor->bloc().add(ChangeData{.enableDeliveryDate = true}); },
                                              [&] { return editor->bloc().state().enableDeliveryDate; })};
            built << std::pair{QStringLiteral("delivery date"), builtLines(editor)};
        }
        for (const auto &[what, stall] : std::as_const(figures))
            reportFigure(QStringLiteral("InvoiceEditorBenchmark, ") + what, stall.ms, frameBudgetMs, stall.uiCpuMs);
        // Only the lines a change touches are built: counts, not times, so they may fail.
        const QList<std::pair<QString, int>> expected{{QStringLiteral("open"), 100},
                                                      {QStringLiteral("add"), 1},
                                                      {QStringLiteral("change"), 1},
                                                      {QStringLiteral("remove"), 0},
                                                      {QStringLiteral("delivery date"), 0}};
        QCOMPARE(built, expected);
    }

    // The editor's own share of an opening, beside which the 100 lines are measured: a new invoice of two.
    void aNewInvoiceOfTwoLinesOpens()
    {
        AddInvoiceScreen *editor = nullptr;
        Stall stall;
        QBENCHMARK_ONCE
        {
            stall = longestStall(
                [&] {
                    editor = m_fixture->openEditor(
                        LoadInvoiceById{.customer = invoiceTestCustomer(QStringLiteral("10014")),
                                        .invoicePositions = QList<InvoicePosition>{invoiceTestLine(1, 1, 10),
                                                                                   invoiceTestLine(2, 2, 20)}});
                },
                [&] { return showsLines(editor, 2); });
        }
        reportFigure(QStringLiteral("InvoiceEditorBenchmark, open a new invoice of 2 lines"), stall.ms, frameBudgetMs,
                     stall.uiCpuMs);
        QCOMPARE(builtLines(editor), 2);
    }

    // A stored invoice of 100 lines opened, and its PDF asked for with the print button.
    void aStoredInvoiceOfAHundredLinesOpensAndPrints()
    {
        Invoice stored = invoiceTestInvoice(QStringLiteral("RE-100"), 5950, 0, Invoice::openStatus);
        stored.positions.clear();
        for (int i = 0; i < 100; ++i)
            stored.positions << invoiceTestLine(i + 1, 1 + i % 3, 10 + i);
        m_fixture->invoices->stored.insert(stored.invoiceNumber, stored);
        AddInvoiceScreen *editor = nullptr;
        QList<std::pair<QString, Stall>> figures;
        QList<std::pair<QString, int>> built;
        QBENCHMARK_ONCE
        {
            figures << std::pair{
                QStringLiteral("open a stored invoice of 100 lines"),
                longestStall(
                    [&] { editor = m_fixture->openEditor(LoadInvoiceById{.invoiceId = stored.invoiceNumber}); },
                    [&] { return showsLines(editor, 100); })};
            built << std::pair{QStringLiteral("open"), builtLines(editor)};
            auto *print = editor->findChild<QAbstractButton *>(QStringLiteral("printInvoiceButton"));
            QVERIFY(print && print->isVisible());
            const QString asked = QStringLiteral("getInvoicePdf RE-100 0");
            figures << std::pair{QStringLiteral("print a stored invoice of 100 lines"),
                                 longestStall([&] { QTest::mouseClick(print, Qt::LeftButton); },
                                              [&] {
                                                  return m_fixture->invoices->script.calls.contains(asked) &&
                                                         editor->bloc().state().status != AddInvoiceStatus::loading;
                                              })};
            built << std::pair{QStringLiteral("print"), builtLines(editor)};
        }
        for (const auto &[what, stall] : std::as_const(figures))
            reportFigure(QStringLiteral("InvoiceEditorBenchmark, ") + what, stall.ms, frameBudgetMs, stall.uiCpuMs);
        const QList<std::pair<QString, int>> expected{{QStringLiteral("open"), 100}, {QStringLiteral("print"), 0}};
        QCOMPARE(built, expected);
    }
};

MORVANTIS_TEST(InvoiceEditorBenchmark)
#include "invoice_editor_benchmark.moc"
