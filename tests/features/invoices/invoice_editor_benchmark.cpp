// The invoice editor with long invoices. A stored invoice of 100 and of 300 lines opened four times
// each, the first opening of each apart from the later ones (the first in a process also pays for
// fonts, styles and icons met for the first time); a new invoice of 100 lines opened, a line added,
// changed and removed and the delivery date switched on; a new invoice of two lines beside them; the
// PDF of a stored invoice. Each step is timed from the call that asks for it until the change is
// shown, laid out and painted and the event loop is idle (with the UI thread's CPU time in it), and the
// longest the UI thread kept a post from another thread waiting meanwhile (one turn of the event loop:
// what the worker feels as a stall) is reported beside it. The lines each step builds are counted: only
// those it touches.

#include <algorithm>
#include <ctime>
#include <map>

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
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

namespace {

// The goals of a whole opening, in the optimised build: a line costs the same wherever it stands.
// The unoptimised test build runs the same code about three times slower, as its frame budget says.
constexpr qint64 unoptimisedSlowdown = frameBudgetMs / 16;
constexpr qint64 openHundredGoalMs = 300 * unoptimisedSlowdown;
constexpr qint64 openThreeHundredGoalMs = 1000 * unoptimisedSlowdown;

qint64 uiThreadCpuNs()
{
    timespec spent{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spent);
    return qint64(spent.tv_sec) * 1'000'000'000 + spent.tv_nsec;
}

struct Step {
    double ms = 0;     // from the call until shown and idle
    double cpuMs = 0;  // the UI thread's CPU time in it
    double waitMs = 0; // the longest wait of a post to the UI thread in it
    double waitCpuMs = 0;
};

// `act`, then the event loop run until `done` holds and then until it is idle: every queued call,
// deferred deletion, layout and paint the step set off done.
Step measure(const std::function<void()> &act, const std::function<bool()> &done)
{
    EventLoopLatencyProbe probe;
    QCoreApplication::processEvents();
    probe.reset();
    const qint64 cpu = uiThreadCpuNs();
    QElapsedTimer clock;
    clock.start();
    act();
    while (!done() && clock.elapsed() < 60000) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    for (int turn = 0; turn < 10000; ++turn) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
    Step step{.ms = double(clock.nsecsElapsed()) / 1e6, .cpuMs = double(uiThreadCpuNs() - cpu) / 1e6};
    // A probe that waited through the last turn comes in on the next; a post is made every 2 ms.
    QElapsedTimer linger;
    linger.start();
    while (linger.elapsed() < 10)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    step.waitMs = probe.longestMs();
    step.waitCpuMs = probe.longestCpuMs();
    return step;
}

void report(const QString &what, const Step &step, qint64 goalMs)
{
    reportFigure(QStringLiteral("InvoiceEditorBenchmark, ") + what + QStringLiteral(", until shown and idle"), step.ms,
                 goalMs, step.cpuMs);
    reportFigure(QStringLiteral("InvoiceEditorBenchmark, ") + what + QStringLiteral(", longest wait"), step.waitMs,
                 frameBudgetMs, step.waitCpuMs);
}

QList<InvoicePosition> testLines(int count)
{
    QList<InvoicePosition> positions;
    for (int i = 0; i < count; ++i)
        positions << invoiceTestLine(i + 1, 1 + i % 3, 10 + i);
    return positions;
}

// The editor is loaded, holds `count` lines and shows each of them.
bool showsLines(const AddInvoiceScreen *editor, qsizetype count)
{
    if (!editor || editor->bloc().state().status != AddInvoiceStatus::loaded ||
        editor->bloc().state().positions.size() != count)
        return false;
    const QList<QLabel *> cells = editor->findChildren<QLabel *>(QStringLiteral("positionProductCell"));
    return cells.size() == count &&
           std::all_of(cells.begin(), cells.end(), [](QLabel *cell) { return cell->isVisible(); });
}

// The first opening of each size in this process: QtTest runs a benchmark function once more after a
// warm-up run, whose first opening is the one that meets everything for the first time.
std::map<int, Step> &firstOpenings()
{
    static std::map<int, Step> first;
    return first;
}

} // namespace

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

    // A fresh page stack for the next opening, the previous one gone, outside any measurement.
    void freshFixture()
    {
        m_fixture.reset();
        m_known.clear();
        runUntilIdle();
        m_fixture = std::make_unique<InvoiceScreenFixture>();
        runUntilIdle();
    }

private Q_SLOTS:
    void init() { freshFixture(); }
    void cleanup()
    {
        m_fixture.reset();
        m_known.clear();
    }

    void aStoredInvoiceOpens_data()
    {
        QTest::addColumn<int>("lines");
        QTest::newRow("100 lines") << 100;
        QTest::newRow("300 lines") << 300;
    }

    // A stored invoice opened four times, each on a fresh page, and its PDF asked for with the print button.
    void aStoredInvoiceOpens()
    {
        QFETCH(int, lines);
        const QString number = QStringLiteral("RE-%1").arg(lines);
        Invoice stored = invoiceTestInvoice(number, 5950, 0, Invoice::openStatus);
        stored.positions = testLines(lines);
        const qint64 goal = lines <= 100 ? openHundredGoalMs : openThreeHundredGoalMs;
        AddInvoiceScreen *editor = nullptr;
        QList<Step> later;
        QList<int> built;
        Step print;
        int builtByPrint = -1;
        QBENCHMARK_ONCE
        {
            later.clear();
            built.clear();
            for (int opening = 0; opening < 4; ++opening) {
                freshFixture();
                m_fixture->invoices->stored.insert(stored.invoiceNumber, stored);
                const Step step =
                    measure([&] { editor = m_fixture->openEditor(LoadInvoiceById{.invoiceId = stored.invoiceNumber}); },
                            [&] { return showsLines(editor, lines); });
                QVERIFY2(showsLines(editor, lines), "the invoice's lines are not all shown");
                if (opening == 0)
                    firstOpenings().try_emplace(lines, step);
                else
                    later << step;
                built << builtLines(editor);
            }
            auto *button = editor->findChild<QAbstractButton *>(QStringLiteral("printInvoiceButton"));
            QVERIFY(button && button->isVisible());
            const QString asked = QStringLiteral("getInvoicePdf %1 0").arg(number);
            print = measure([&] { QTest::mouseClick(button, Qt::LeftButton); },
                            [&] {
                                return m_fixture->invoices->script.calls.contains(asked) &&
                                       editor->bloc().state().status != AddInvoiceStatus::loading;
                            });
            builtByPrint = builtLines(editor);
        }
        const QString what = QStringLiteral("open a stored invoice of %1 lines").arg(lines);
        report(what + QStringLiteral(", the first"), firstOpenings().at(lines), goal);
        const auto slowest = [&](double Step::*figure) {
            return *std::max_element(later.begin(), later.end(),
                                     [figure](const Step &a, const Step &b) { return a.*figure < b.*figure; });
        };
        const auto fastest = [&](double Step::*figure) {
            return *std::min_element(later.begin(), later.end(),
                                     [figure](const Step &a, const Step &b) { return a.*figure < b.*figure; });
        };
        report(what + QStringLiteral(", later the slowest of 3"), slowest(&Step::ms), goal);
        report(what + QStringLiteral(", later the fastest of 3"), fastest(&Step::ms), goal);
        report(QStringLiteral("print a stored invoice of %1 lines").arg(lines), print, frameBudgetMs);
        // Every line is built once an opening: counts, not times, so they may fail.
        QCOMPARE(built, QList<int>(4, lines));
        QCOMPARE(builtByPrint, 0);
    }

    void aHundredLinesChangeLineByLine()
    {
        const QList<InvoicePosition> positions = testLines(100);
        AddInvoiceScreen *editor = nullptr;
        const auto lines = [&editor](qsizetype count) {
            return [&editor, count] {
                return showsLines(editor, count);
            };
        };
        QList<std::pair<QString, Step>> figures;
        QList<std::pair<QString, int>> built;
        QBENCHMARK_ONCE
        {
            figures.clear();
            built.clear();
            figures << std::pair{QStringLiteral("open a new invoice of 100 lines"),
                                 measure(
                                     [&] {
                                         editor = m_fixture->openEditor(
                                             LoadInvoiceById{.customer = invoiceTestCustomer(QStringLiteral("10014")),
                                                             .invoicePositions = positions});
                                     },
                                     lines(100))};
            built << std::pair{QStringLiteral("open"), builtLines(editor)};
            figures << std::pair{
                QStringLiteral("add a line to 100"),
                measure([&] { editor->bloc().add(EditPosition{.position = invoiceTestLine(101, 1, 5)}); }, lines(101))};
            built << std::pair{QStringLiteral("add"), builtLines(editor)};
            InvoicePosition changed = editor->bloc().state().positions.at(50);
            changed.count += 1;
            figures << std::pair{
                QStringLiteral("change a line of 101"),
                measure([&] { editor->bloc().add(EditPosition{.position = changed, .index = 50}); },
                        [&] { return editor->bloc().state().positions.at(50).count == changed.count; })};
            built << std::pair{QStringLiteral("change"), builtLines(editor)};
            figures << std::pair{QStringLiteral("remove the last of 101 lines"),
                                 measure([&] { editor->bloc().add(RemovePosition{.index = 100}); }, lines(100))};
            built << std::pair{QStringLiteral("remove"), builtLines(editor)};
            figures << std::pair{QStringLiteral("switch the delivery date on, 100 lines"),
                                 measure([&] { editor->bloc().add(ChangeData{.enableDeliveryDate = true}); },
                                         [&] { return editor->bloc().state().enableDeliveryDate; })};
            built << std::pair{QStringLiteral("delivery date"), builtLines(editor)};
        }
        for (const auto &[what, step] : std::as_const(figures))
            report(what, step, what.startsWith(QStringLiteral("open")) ? openHundredGoalMs : frameBudgetMs);
        // Only the lines a change touches are built: counts, not times, so they may fail.
        const QList<std::pair<QString, int>> expected{{QStringLiteral("open"), 100},
                                                      {QStringLiteral("add"), 1},
                                                      {QStringLiteral("change"), 1},
                                                      {QStringLiteral("remove"), 0},
                                                      {QStringLiteral("delivery date"), 0}};
        QCOMPARE(built, expected);
    }

    // The editor's own share of an opening, beside which the long invoices are measured: a new invoice of two.
    void aNewInvoiceOfTwoLinesOpens()
    {
        AddInvoiceScreen *editor = nullptr;
        Step step;
        QBENCHMARK_ONCE
        {
            step = measure(
                [&] {
                    editor = m_fixture->openEditor(
                        LoadInvoiceById{.customer = invoiceTestCustomer(QStringLiteral("10014")),
                                        .invoicePositions = QList<InvoicePosition>{invoiceTestLine(1, 1, 10),
                                                                                   invoiceTestLine(2, 2, 20)}});
                },
                [&] { return showsLines(editor, 2); });
        }
        report(QStringLiteral("open a new invoice of 2 lines"), step, frameBudgetMs);
        QCOMPARE(builtLines(editor), 2);
    }
};

MORVANTIS_TEST(InvoiceEditorBenchmark)
#include "invoice_editor_benchmark.moc"
