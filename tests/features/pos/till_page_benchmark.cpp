// The till page with a catalogue of 1,000 parts: loading it page by page and changing the cart keep
// every redraw of the page under one frame (16 ms). A cart of 200 lines: each line added, changed or
// removed is shown (laid out, painted and the event loop idle) within a frame, and builds its own row
// only.

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QLayout>
#include <QScrollArea>
#include <QTest>

#include "features/pos/screens/pos_screen.h"
#include "features/pos/till_screen_rig.h"
#include "support/frame_budget.h"
#include "support/test_main.h"

using namespace pos;

using namespace Qt::StringLiterals;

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
        Pos page(*rig.bloc, tillScreenServices(std::make_shared<ScriptedTillDialogs>()));
        page.resize(1280, 800);
        page.show();
        auto *scroll = page.findChild<QScrollArea *>(u"positionsScroll"_s);
        QVERIFY(scroll);

        // Each change from the event that asks for it until it is shown: the event loop idle, every queued
        // call, deferred deletion, layout and paint it set off done; and the rows that were built for it.
        // A row seen is marked: a new one may take the place in memory of one deleted meanwhile.
        const auto newRows = [&] {
            int built = 0;
            const QLayout *rows = scroll->widget()->layout();
            for (int i = 0; i < rows->count(); ++i) {
                QWidget *row = rows->itemAt(i)->widget();
                if (row && !row->property("benchmarkSeen").toBool()) {
                    row->setProperty("benchmarkSeen", true);
                    ++built;
                }
            }
            return built;
        };
        const auto line = [](int i) {
            ReceiptPosition position;
            position.quantity = 2;
            position.name = u"Reparatur %1"_s.arg(i);
            position.unitPrice = 10 + i;
            position.totalPrice = 2 * position.unitPrice;
            position.taxRate = 19;
            return position;
        };
        struct Step {
            QString what;
            qint64 slowest = 0;
            qint64 first = -1;
            int built = 0;
        };
        QList<Step> steps{{u"add a line at 181 to 200 lines"_s},
                          {u"change a line of 200"_s},
                          {u"remove a line at 200 to 181 lines"_s}};
        const auto measure = [&](Step &step, const std::function<void()> &change, qsizetype lines) {
            QElapsedTimer clock;
            clock.start();
            change();
            while (rig.state().receiptPositions.size() != lines && clock.elapsed() < 10000)
                QCoreApplication::processEvents();
            QCOMPARE(rig.state().receiptPositions.size(), lines);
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
        };

        QBENCHMARK_ONCE
        {
            for (int i = 0; i < 200; ++i) {
                Step ignored;
                measure(
                    i < 180 ? ignored : steps[0],
                    [&] {
                        rig.bloc->add(AddReceiptPosition{line(i), std::nullopt});
                    },
                    i + 1);
            }
            // A piece taken off a line of two changes it; every tenth line from the top.
            for (int i = 0; i < 200; i += 10) {
                measure(
                    steps[1],
                    [&] {
                        rig.bloc->add(RemoveReceiptPosition{i, false});
                    },
                    200);
                QCOMPARE(rig.state().receiptPositions.at(i).quantity, 1.0);
            }
            // Lines removed whole, from 200 down, each at a new place.
            for (int i = 0; i < 20; ++i)
                measure(
                    steps[2],
                    [&] {
                        rig.bloc->add(RemoveReceiptPosition{i * 7, true});
                    },
                    199 - i);
        }
        for (const Step &step : std::as_const(steps)) {
            reportFigure(u"TillPageBenchmark, "_s + step.what + u", the first"_s, double(step.first) / 1e6);
            reportFigure(u"TillPageBenchmark, "_s + step.what + u", the longest"_s, double(step.slowest) / 1e6);
        }
        // Only the row of the line that changed is built: a count, not a time, so it may fail.
        QCOMPARE(steps[0].built, 20);
        QCOMPARE(steps[1].built, 20);
        QCOMPARE(steps[2].built, 0);
    }
};

MORVANTIS_TEST(TillPageBenchmark)
#include "till_page_benchmark.moc"
