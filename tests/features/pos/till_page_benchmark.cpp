// The till page with a catalogue of 1,000 parts: loading it page by page and changing the cart keep
// every redraw of the page under one frame (16 ms). A cart of 200 lines: each line added, changed or
// removed redraws the page, laid out and painted, within a frame, and builds its own row only.

#include <QElapsedTimer>
#include <QLayout>
#include <QScrollArea>
#include <QSet>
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

        // Each redraw from the till's first handler of a change until the rows that went are deleted and
        // the page is laid out and painted where it changed (the last handler, connected after the page,
        // does all three at once, as the event loop would next); and the rows that were built for it.
        QElapsedTimer clock;
        qint64 slowest = 0;
        QSet<QWidget *> known;
        int built = 0;
        connect(rig.bloc.get(), &PosBloc::stateChanged, this, [&clock] { clock.start(); });
        connect(rig.bloc.get(), &PosBloc::stateChanged, this, [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
            slowest = std::max(slowest, clock.nsecsElapsed());
            const QLayout *rows = scroll->widget()->layout();
            for (int i = 0; i < rows->count(); ++i) {
                QWidget *row = rows->itemAt(i)->widget();
                if (row && !known.contains(row)) {
                    known.insert(row);
                    ++built;
                }
            }
        });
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
            int built = 0;
        };
        QList<Step> steps{{u"add a line at 181 to 200 lines"_s},
                          {u"change a line of 200"_s},
                          {u"remove a line at 200 to 181 lines"_s}};
        const auto measure = [&](Step &step, const std::function<void()> &change, qsizetype lines) {
            slowest = 0;
            built = 0;
            change();
            QTRY_COMPARE(rig.state().receiptPositions.size(), lines);
            step.slowest = std::max(step.slowest, slowest);
            step.built += built;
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
        for (const Step &step : std::as_const(steps))
            reportFigure(u"TillPageBenchmark, "_s + step.what, double(step.slowest) / 1e6);
        // Only the row of the line that changed is built: a count, not a time, so it may fail.
        QCOMPARE(steps[0].built, 20);
        QCOMPARE(steps[1].built, 20);
        QCOMPARE(steps[2].built, 0);
    }
};

MORVANTIS_TEST(TillPageBenchmark)
#include "till_page_benchmark.moc"
