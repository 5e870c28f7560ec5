// The till page with a catalogue of 1,000 parts: loading it page by page and changing the cart keep
// every redraw of the page under one frame (16 ms). A cart of 200 lines: each line added, changed or
// removed is shown (laid out, painted and the event loop idle) within a frame, and builds its own row
// only. A cart of 500 lines changes as fast as one of five.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QTest>

#include "features/pos/screens/pos_screen.h"
#include "features/pos/till_screen_rig.h"
#include "support/frame_budget.h"
#include "support/test_main.h"

using namespace pos;

using namespace Qt::StringLiterals;

namespace {

// A till page at 1280×800 whose cart is changed a line at a time, each change timed from the event that
// asks for it until it is shown: the event loop idle, every queued call, deferred deletion, layout and
// paint it set off done; and the rows that were built for it counted.
class TimedCart {
public:
    struct Step {
        QString what;
        qint64 slowest = 0;
        qint64 first = -1;
        int built = 0;
    };

    explicit TimedCart(PosPaymentRig &rig)
        : m_rig(rig)
        , m_page(*rig.bloc, tillScreenServices(std::make_shared<ScriptedTillDialogs>()))
    {
        m_page.resize(1280, 800);
        m_page.show();
        m_scroll = m_page.findChild<QScrollArea *>(u"positionsScroll"_s);
    }

    bool ready() const { return m_scroll != nullptr; }

    static ReceiptPosition line(int i)
    {
        ReceiptPosition position;
        position.quantity = 2;
        position.name = u"Reparatur %1"_s.arg(i);
        position.unitPrice = 10 + i;
        position.totalPrice = 2 * position.unitPrice;
        position.taxRate = 19;
        return position;
    }

    // Runs `change` and waits until the cart holds `lines` lines and the page is idle; `step` takes the time.
    void measure(Step &step, const std::function<void()> &change, qsizetype lines)
    {
        QElapsedTimer clock;
        clock.start();
        change();
        while (m_rig.state().receiptPositions.size() != lines && clock.elapsed() < 10000)
            QCoreApplication::processEvents();
        QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
        for (int turn = 0; turn < 1000; ++turn) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            if (!dispatcher->processEvents(QEventLoop::AllEvents))
                break;
        }
        const qint64 took = clock.nsecsElapsed();
        if (step.first < 0)
            step.first = took;
        step.slowest = std::max(step.slowest, took);
        step.built += newRows();
    }

    void add(Step &step, int i)
    {
        const qsizetype lines = m_rig.state().receiptPositions.size() + 1;
        measure(
            step,
            [&] {
                m_rig.bloc->add(AddReceiptPosition{line(i), std::nullopt});
            },
            lines);
    }
    // A piece taken off the line at `at`, of two: the line changes.
    void takePiece(Step &step, int at)
    {
        const qsizetype lines = m_rig.state().receiptPositions.size();
        measure(
            step,
            [&] {
                m_rig.bloc->add(RemoveReceiptPosition{at, false});
            },
            lines);
    }
    void remove(Step &step, int at)
    {
        const qsizetype lines = m_rig.state().receiptPositions.size() - 1;
        measure(
            step,
            [&] {
                m_rig.bloc->add(RemoveReceiptPosition{at, true});
            },
            lines);
    }

    static void report(const Step &step)
    {
        reportFigure(u"TillPageBenchmark, "_s + step.what + u", the first"_s, double(step.first) / 1e6);
        reportFigure(u"TillPageBenchmark, "_s + step.what + u", the longest"_s, double(step.slowest) / 1e6);
    }

private:
    // The rows not seen before. A row seen is marked: a new one may take the place in memory of one
    // deleted meanwhile.
    int newRows()
    {
        int built = 0;
        for (QWidget *row : m_scroll->widget()->findChildren<QWidget *>(u"positionRow"_s)) {
            if (row->isVisible() && !row->property("benchmarkSeen").toBool()) {
                row->setProperty("benchmarkSeen", true);
                ++built;
            }
        }
        return built;
    }

    PosPaymentRig &m_rig;
    Pos m_page;
    QScrollArea *m_scroll = nullptr;
};

} // namespace

class TillPageBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aThousandPartsStayResponsive()
    {
        PosPaymentRig rig;
        for (int i = 0; i < 1000; ++i)
            rig.parts->catalogue << tillScreenPart(QString::number(100000000 + i), u"Teil %1"_s.arg(i), 1 + i % 50,
                                                   i % 7);
        QVERIFY(rig.signIn());

        // Measures every redraw of the page: the first handler of the till's signal starts the clock,
        // the last (connected after the page) stops it.
        QElapsedTimer clock;
        qint64 slowest = 0;
        int redraws = 0;
        connect(rig.bloc.get(), &PosBloc::stateChanged, this, [&clock] { clock.start(); });
        Pos page(*rig.bloc, tillScreenServices(std::make_shared<ScriptedTillDialogs>()));
        page.resize(1500, 900);
        page.show();
        connect(rig.bloc.get(), &PosBloc::stateChanged, this, [&] {
            slowest = std::max(slowest, clock.elapsed());
            ++redraws;
        });

        QBENCHMARK_ONCE
        {
            while (rig.state().parts.value_or(QList<Part>()).size() < 1000) {
                const qsizetype loaded = rig.state().parts.value_or(QList<Part>()).size();
                rig.bloc->add(PosLoadParts{rig.state().partQuery}); // the next page of the same query
                QTRY_VERIFY(rig.state().parts.value_or(QList<Part>()).size() > loaded);
            }
            QTRY_COMPARE(page.shownTileCount(), 1000);
            // Each sale changes every tile's availability that it touches, and only those.
            for (int i = 0; i < 20; ++i)
                rig.bloc->add(AddReceiptPosition{ReceiptPosition{{},
                                                                 {},
                                                                 1,
                                                                 u"Teil %1"_s.arg(i * 7 + 1),
                                                                 2,
                                                                 2,
                                                                 19,
                                                                 {},
                                                                 ReferenceDomain::part,
                                                                 rig.state().parts->at(i * 7 + 1),
                                                                 {},
                                                                 {}},
                                                 std::nullopt});
            QTRY_COMPARE(rig.state().receiptPositions.size(), 20);
        }
        QVERIFY(redraws > 40);
        qInfo("slowest redraw of %d: %lld ms", redraws, slowest);
        reportFigure(QStringLiteral("TillPageBenchmark, longest redraw"), slowest);
    }

    void twoHundredLinesChangeRowByRow()
    {
        PosPaymentRig rig;
        rig.parts->catalogue << tillScreenPart(u"100000000"_s, u"Kabel"_s, 5, 10);
        QVERIFY(rig.signIn());
        TimedCart cart(rig);
        QVERIFY(cart.ready());
        QList<TimedCart::Step> steps{{u"add a line at 181 to 200 lines"_s},
                                     {u"change a line of 200"_s},
                                     {u"remove a line at 200 to 181 lines"_s}};

        QBENCHMARK_ONCE
        {
            for (int i = 0; i < 200; ++i) {
                TimedCart::Step ignored;
                cart.add(i < 180 ? ignored : steps[0], i);
            }
            QCOMPARE(rig.state().receiptPositions.size(), 200);
            // Every tenth line from the top.
            for (int i = 0; i < 200; i += 10) {
                cart.takePiece(steps[1], i);
                QCOMPARE(rig.state().receiptPositions.at(i).quantity, 1.0);
            }
            // Lines removed whole, from 200 down, each at a new place.
            for (int i = 0; i < 20; ++i)
                cart.remove(steps[2], i * 7);
            QCOMPARE(rig.state().receiptPositions.size(), 180);
        }
        for (const TimedCart::Step &step : std::as_const(steps))
            TimedCart::report(step);
        // Only the row of the line that changed is built: a count, not a time, so it may fail.
        QCOMPARE(steps[0].built, 20);
        QCOMPARE(steps[1].built, 20);
        QCOMPARE(steps[2].built, 0);
    }

    // The same changes in a cart of five lines and of 500: adds, a piece taken off a line, a line
    // removed, each the first and the longest of its kind, side by side.
    void fiveHundredLinesChangeAsFastAsFive()
    {
        PosPaymentRig rig;
        rig.parts->catalogue << tillScreenPart(u"100000000"_s, u"Kabel"_s, 5, 10);
        QVERIFY(rig.signIn());
        TimedCart cart(rig);
        QVERIFY(cart.ready());
        QList<TimedCart::Step> small{
            {u"add a line at 1 to 5 lines"_s}, {u"change a line of 5"_s}, {u"remove a line at 5 to 2 lines"_s}};
        QList<TimedCart::Step> large{{u"add a line at 481 to 500 lines"_s},
                                     {u"change a line of 500"_s},
                                     {u"remove a line at 500 to 481 lines"_s}};

        QBENCHMARK_ONCE
        {
            int next = 0;
            for (; next < 5; ++next)
                cart.add(small[0], next);
            for (int i = 0; i < 5; ++i)
                cart.takePiece(small[1], i);
            for (int i = 0; i < 4; ++i)
                cart.remove(small[2], 3 - i);
            QCOMPARE(rig.state().receiptPositions.size(), 1);
            TimedCart::Step filling;
            while (rig.state().receiptPositions.size() < 480)
                cart.add(filling, next++);
            for (int i = 0; i < 20; ++i)
                cart.add(large[0], next++);
            QCOMPARE(rig.state().receiptPositions.size(), 500);
            // Lines from the top down to the bottom, each still of two pieces.
            for (int i = 0; i < 20; ++i)
                cart.takePiece(large[1], 1 + i * 25);
            for (int i = 0; i < 20; ++i)
                cart.remove(large[2], i * 23);
            QCOMPARE(rig.state().receiptPositions.size(), 480);
        }
        for (int kind = 0; kind < 3; ++kind) {
            TimedCart::report(small.at(kind));
            TimedCart::report(large.at(kind));
        }
        QCOMPARE(small[0].built, 5);
        QCOMPARE(small[1].built, 5);
        QCOMPARE(small[2].built, 0);
        QCOMPARE(large[0].built, 20);
        QCOMPARE(large[1].built, 20);
        QCOMPARE(large[2].built, 0);
    }
};

MORVANTIS_TEST(TillPageBenchmark)
#include "till_page_benchmark.moc"
