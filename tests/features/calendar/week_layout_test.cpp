// The week view's geometry as plain functions: week numbers and titles, tiles side by side where
// entries overlap, and what lies under the pointer.

#include <QTest>

#include "features/calendar/blocs/week_layout.h"
#include "support/test_main.h"

using namespace calendar;

using namespace WeekLayout;

namespace {

CalendarWeekEntry layoutEntry(const QDateTime &start, const QDateTime &end)
{
    CalendarEventData data;
    data.startTime = start;
    data.endTime = end;
    return {start, QString(), QString(), start, end, CalendarEvent(data)};
}

QDateTime layoutAt(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 10, 20 + day), QTime(hour, minute));
}

Geometry layoutGeometry()
{
    Geometry geometry;
    geometry.size = QSizeF(64 + 7 * 100, 44 + 48 + 16 * 40);
    return geometry;
}

} // namespace

class WeekLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { qputenv("TZ", "Europe/Berlin"); }

    void weekNumbersFollowIso_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QString>("text");
        QTest::newRow("1 Jan 2021 in the last week of 2020") << QDate(2021, 1, 1) << QStringLiteral("KW 53");
        QTest::newRow("4 Jan 2021") << QDate(2021, 1, 4) << QStringLiteral("KW 1");
        QTest::newRow("29 Dec 2025 in the first week of 2026") << QDate(2025, 12, 29) << QStringLiteral("KW 1");
        QTest::newRow("20 Oct 2025") << QDate(2025, 10, 20) << QStringLiteral("KW 43");
    }
    void weekNumbersFollowIso()
    {
        QFETCH(QDate, day);
        QFETCH(QString, text);
        QCOMPARE(weekNumberText(day), text);
    }

    void theTitleNamesMondayAndSunday()
    {
        QCOMPARE(weekTitle(QDate(2025, 10, 20)), QStringLiteral("20.10.2025 - 26.10.2025"));
        QCOMPARE(mondayOf(QDate(2025, 10, 26)), QDate(2025, 10, 20));
        QCOMPARE(mondayOf(QDate(2025, 10, 20)), QDate(2025, 10, 20));
    }

    void overlappingEntriesStandSideBySide()
    {
        const Geometry geometry = layoutGeometry();
        const QList<CalendarWeekEntry> entries{
            layoutEntry(layoutAt(0, 9), layoutAt(0, 10, 30)), // A
            layoutEntry(layoutAt(0, 10), layoutAt(0, 11)),    // B overlaps A
            layoutEntry(layoutAt(0, 10), layoutAt(0, 12)),    // C overlaps A and B
            layoutEntry(layoutAt(0, 11), layoutAt(0, 12)),    // D overlaps C and B, takes the column A left
            layoutEntry(layoutAt(0, 14), layoutAt(0, 15)),    // E alone
            layoutEntry(layoutAt(1, 10), layoutAt(1, 11)),    // F another day
            layoutEntry(layoutAt(0, 4), layoutAt(0, 5)),      // before the shown hours
            layoutEntry(layoutAt(7, 10), layoutAt(7, 11)),    // next week
        };
        const QList<Tile> tiles = placeTiles(entries, QDate(2025, 10, 20), geometry);
        QCOMPARE(tiles.size(), 6);
        auto tileOf = [&](int entry) {
            for (const Tile &tile : tiles)
                if (tile.entry == entry)
                    return tile;
            return Tile{-1, -1, -1, 0, QRectF()};
        };
        QCOMPARE(tileOf(0).columns, 3);
        QCOMPARE(tileOf(0).column, 0);
        QCOMPARE(tileOf(2).column, 1);
        QCOMPARE(tileOf(1).column, 2);
        QCOMPARE(tileOf(3).column, 0);
        QCOMPARE(tileOf(4).columns, 1);
        QCOMPARE(tileOf(5).day, 1);
        QCOMPARE(tileOf(5).columns, 1);
        // 09:00 to 10:30 on Monday: three hours below the grid's top, one and a half high, a third wide.
        QCOMPARE(tileOf(0).rect, QRectF(64, 92 + 3 * 40, 100.0 / 3, 60));
    }

    // A five-minute entry is still a line high (hours are 40 here), and the next one right after it
    // stands beside it instead of under its title; at the grid's end the tile grows upwards.
    void shortEntriesKeepALineOfTitle()
    {
        const QList<Tile> tiles = placeTiles({layoutEntry(layoutAt(0, 9), layoutAt(0, 9, 5)),
                                              layoutEntry(layoutAt(0, 9, 10), layoutAt(0, 9, 15)),
                                              layoutEntry(layoutAt(1, 21, 55), layoutAt(1, 22))},
                                             QDate(2025, 10, 20), layoutGeometry());
        QCOMPARE(tiles.size(), 3);
        for (const Tile &tile : tiles)
            QCOMPARE(tile.rect.height(), minimumTileHeight);
        QCOMPARE(tiles[0].columns, 2);
        QCOMPARE(tiles[1].column, 1);
        QCOMPARE(tiles[0].rect.top(), 92.0 + 3 * 40);
        QCOMPARE(tiles[2].rect.bottom(), 92.0 + 16 * 40);
    }

    void entriesAreClippedToTheShownHours()
    {
        const QList<Tile> tiles =
            placeTiles({layoutEntry(layoutAt(2, 5), layoutAt(2, 7)), layoutEntry(layoutAt(2, 21), layoutAt(2, 23, 59))},
                       QDate(2025, 10, 20), layoutGeometry());
        QCOMPARE(tiles.size(), 2);
        QCOMPARE(tiles[0].rect.top(), 92.0);
        QCOMPARE(tiles[0].rect.height(), 40.0);
        QCOMPARE(tiles[1].rect.bottom(), 92.0 + 16 * 40);
    }

    void thePointerFindsTilesSlotsAndHeaders_data()
    {
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("entry");
        QTest::addColumn<QDateTime>("time");
        QTest::newRow("tile") << QPointF(64 + 50, 92 + 3.5 * 40) << int(HitKind::tile) << 0 << QDateTime();
        QTest::newRow("empty Tuesday 14:00 slot")
            << QPointF(64 + 150, 92 + 8.2 * 40) << int(HitKind::slot) << -1 << layoutAt(1, 14);
        QTest::newRow("last slot") << QPointF(64 + 650, 92 + 15.9 * 40) << int(HitKind::slot) << -1 << layoutAt(6, 21);
        QTest::newRow("Thursday header") << QPointF(64 + 350, 60) << int(HitKind::dayHeader) << -1 << layoutAt(3, 0);
        QTest::newRow("previous arrow") << QPointF(10, 10) << int(HitKind::previousWeek) << -1 << QDateTime();
        QTest::newRow("next arrow") << QPointF(64 + 690, 10) << int(HitKind::nextWeek) << -1 << QDateTime();
        QTest::newRow("dates") << QPointF(382, 20) << int(HitKind::dates) << -1 << QDateTime();
        QTest::newRow("time column") << QPointF(20, 300) << int(HitKind::none) << -1 << QDateTime();
    }
    void thePointerFindsTilesSlotsAndHeaders()
    {
        QFETCH(QPointF, point);
        QFETCH(int, kind);
        QFETCH(int, entry);
        QFETCH(QDateTime, time);
        const Geometry geometry = layoutGeometry();
        const QList<Tile> tiles =
            placeTiles({layoutEntry(layoutAt(0, 9), layoutAt(0, 10, 30))}, QDate(2025, 10, 20), geometry);
        const Hit hit = hitTest(tiles, point, QDate(2025, 10, 20), geometry);
        QCOMPARE(int(hit.kind), kind);
        QCOMPARE(hit.entry, entry);
        QCOMPARE(hit.time, time);
    }
};

MORVANTIS_GUILESS_TEST(WeekLayoutTest)
#include "week_layout_test.moc"
