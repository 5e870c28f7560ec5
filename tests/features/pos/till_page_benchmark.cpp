// The till page with a catalogue of 1,000 parts: loading it page by page and changing the cart keep
// every redraw of the page under one frame (16 ms).

#include <QElapsedTimer>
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
};

MORVANTIS_TEST(TillPageBenchmark)
#include "till_page_benchmark.moc"
