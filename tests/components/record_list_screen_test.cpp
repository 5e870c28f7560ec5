// The list page frame on a small list of names: what the user does in the list reaches the holder as
// its load and export events, the holder's states show as rows, a busy list and flush bars, and the
// editor opened from a row or the add button reloads the first page once it was left.

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/record_list_screen.h"
#include "components/theme.h"
#include "core/bloc/paged_list_bloc.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

namespace {

enum class NameListStatus { loading, loaded, error, csvSuccess };
using NameListState = SearchedListState<QString, NameListStatus>;

struct LoadNames {
    std::optional<int> offset;
    std::optional<QString> query;
};
struct ExportNames {};

// Stands in for a list holder: writes down the events it gets ("load 25 'ab'", "load - -", "export")
// and shows the states the test gives it.
class NameListHolder : public Bloc<NameListState> {
public:
    NameListHolder()
        : Bloc(u"NameListHolder"_s, loadedPage(25, 80, u"ab"_s))
    {
    }

    QStringList events;

    void add(const LoadNames &event)
    {
        events << u"load %1 %2"_s.arg(event.offset ? QString::number(*event.offset) : u"-"_s,
                                      event.query ? u'\'' + *event.query + u'\'' : u"-"_s);
    }
    void add(const ExportNames &) { events << u"export"_s; }
    void show(NameListState next) { emitState(std::move(next)); }

    static NameListState loadedPage(int offset, int total, const QString &query)
    {
        NameListState state;
        state.status = NameListStatus::loaded;
        state.offset = offset;
        state.totalDocumentCount = total;
        state.query = query;
        QList<QString> names;
        for (int i = offset; i < qMin(total, offset + listPageSize); ++i)
            names << u"Name %1"_s.arg(i);
        state.data = names;
        return state;
    }
    NameListState with(NameListStatus status, std::optional<QString> message = std::nullopt) const
    {
        NameListState next = state();
        next.status = status;
        next.message = std::move(message);
        return next;
    }
};

// The editor a row opens: records which record it was opened with ("neu" for a new one) and stays
// open until the test leaves it.
class NameEditor : public QObject {
    Q_OBJECT

public:
    QStringList opened;

    QCoro::Task<void> open(QWidget *, std::optional<QString> name)
    {
        opened << name.value_or(u"neu"_s);
        co_await qCoro(this, &NameEditor::left);
    }
    void leave() { Q_EMIT left(); }

Q_SIGNALS:
    void left();
};

class NameListScreen : public RecordListScreen<NameListHolder, LoadNames, ExportNames> {
public:
    NameListScreen(NameListHolder &holder, NameEditor &editor, bool failuresOnce)
        : RecordListScreen(
              holder, [&editor](QWidget *from, std::optional<QString> name) { return editor.open(from, name); },
              {.noun = {.singular = u"Name"_s, .plural = u"Namen"_s}, .admin = true}, u"namesScreen"_s, u"namesTable"_s)
    {
        if (failuresOnce)
            reportFailuresOnce();
        buildTable();
    }

    QStringList dataColumns() const override { return {u"Name"_s, QString()}; }
    QList<TableCell> cells(int record) const override { return {{.text = records().at(record)}, editCell(record)}; }
};

QStringList flushBars(QWidget *window)
{
    QStringList bars;
    for (FlushBar *bar : window->findChildren<FlushBar *>())
        bars << (bar->isError() ? u"error "_s : QString()) + bar->title() + u": "_s + bar->message();
    return bars;
}

} // namespace

class RecordListScreenTest : public QObject {
    Q_OBJECT

    std::unique_ptr<NameListHolder> m_holder;
    NameEditor m_editor;
    std::unique_ptr<NameListScreen> m_screen;

    bool showScreen(bool failuresOnce = false)
    {
        m_screen = std::make_unique<NameListScreen>(*m_holder, m_editor, failuresOnce);
        m_screen->resize(1200, 800);
        m_screen->show();
        return QTest::qWaitForWindowExposed(m_screen.get());
    }
    template <typename T = QWidget> T *child(const QString &name) { return m_screen->findChild<T *>(name); }
    QTableView *view() { return child<QTableView>(u"recordsTable"_s); }
    // The edit button shown in the row's last cell.
    QWidget *editButtonOf(int row)
    {
        const QRect cell = view()->visualRect(view()->model()->index(row, 1));
        for (auto *button : view()->findChildren<QToolButton *>(u"editButton"_s)) {
            const QPoint centre = view()->viewport()->mapFromGlobal(button->mapToGlobal(button->rect().center()));
            if (button->isVisible() && cell.contains(centre))
                return button;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        Theme::instance().reset();
        m_holder = std::make_unique<NameListHolder>();
        m_editor.opened.clear();
    }
    void cleanup()
    {
        m_screen.reset();
        m_holder.reset();
    }

    // Paging, reloading, searching and exporting go to the holder as its events, with the page and
    // search on screen.
    void whatTheUserDoesReachesTheHolder_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("events");
        QTest::newRow("next page") << u"nextPageButton"_s << QString() << QStringList{u"load 50 'ab'"_s};
        QTest::newRow("previous page") << u"previousPageButton"_s << QString() << QStringList{u"load 0 'ab'"_s};
        QTest::newRow("reload") << u"reloadButton"_s << QString() << QStringList{u"load 25 'ab'"_s};
        QTest::newRow("export") << u"exportButton"_s << QString() << QStringList{u"export"_s};
        QTest::newRow("search reset") << u"resetButton"_s << QString() << QStringList{u"load - ''"_s};
        QTest::newRow("typed search") << QString() << u"47"_s << QStringList{u"load - '4'"_s, u"load - '47'"_s};
    }
    void whatTheUserDoesReachesTheHolder()
    {
        QFETCH(QString, button);
        QFETCH(QString, typed);
        QFETCH(QStringList, events);
        QVERIFY(showScreen());
        if (!button.isEmpty())
            QTest::mouseClick(child(button), Qt::LeftButton);
        else
            QTest::keyClicks(child<CustomTextField>(u"searchField"_s)->inputWidget(), typed);
        QCOMPARE(m_holder->events, events);
    }

    // A page on its way shows no rows and holds the pager; the arrived page shows its records and
    // count.
    void theHoldersStatesShowAsTheList()
    {
        QVERIFY(showScreen());
        QCOMPARE(view()->model()->rowCount(), 25);
        QCOMPARE(view()->model()->index(0, 0).data().toString(), u"Name 25"_s);
        QCOMPARE(child<QToolButton>(u"pageCounterButton"_s)->text(), u"2 / 4"_s);

        m_holder->show(m_holder->with(NameListStatus::loading));
        QCOMPARE(view()->model()->rowCount(), 0);
        QVERIFY(child(u"busyIndicator"_s)->isVisible());
        QVERIFY(!child(u"nextPageButton"_s)->isEnabled());

        m_holder->show(NameListHolder::loadedPage(75, 78, u"ab"_s));
        QVERIFY(!child(u"busyIndicator"_s)->isVisible());
        QCOMPARE(view()->model()->rowCount(), 3);
        QCOMPARE(view()->model()->index(2, 0).data().toString(), u"Name 77"_s);
        QCOMPARE(child<QToolButton>(u"pageCounterButton"_s)->text(), u"4 / 4"_s);
        QVERIFY(!child(u"nextPageButton"_s)->isEnabled());
        QVERIFY(flushBars(m_screen.get()).isEmpty());
    }

    // A failure shows its text in an error bar (a general text where the holder has none); a page
    // that reports failures once shows no second bar while its states stay failed, but again after a
    // state that is not. A finished export says where the file went.
    void failuresAndExportsShowAFlushBar_data()
    {
        QTest::addColumn<bool>("failuresOnce");
        QTest::addColumn<QStringList>("bars");
        const QString failed = u"error Fehler: Keine Verbindung"_s;
        const QString general = u"error Fehler: Es ist ein unbekannter Fehler aufgetreten"_s;
        const QString exported = u"Exportiert: Die CSV Datei wurde im Downloads Ordner gespeichert"_s;
        QTest::newRow("every failure") << false << QStringList{failed, failed, general, exported, failed};
        QTest::newRow("failures once") << true << QStringList{failed, exported, failed};
    }
    void failuresAndExportsShowAFlushBar()
    {
        QFETCH(bool, failuresOnce);
        QFETCH(QStringList, bars);
        QVERIFY(showScreen(failuresOnce));
        m_holder->show(m_holder->with(NameListStatus::error, u"Keine Verbindung"_s));
        // Another failed state (the records went), then one without a text.
        NameListState gone = m_holder->state();
        gone.data = std::nullopt;
        m_holder->show(gone);
        m_holder->show(m_holder->with(NameListStatus::error));
        m_holder->show(m_holder->with(NameListStatus::csvSuccess));
        m_holder->show(m_holder->with(NameListStatus::error, u"Keine Verbindung"_s));
        QCOMPARE(flushBars(m_screen.get()), bars);
    }

    // The add button and a row's edit button open the editor; the first page is asked for once it
    // was left, not before.
    void theEditorReloadsTheFirstPageOnceLeft_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("opened");
        QTest::newRow("add button") << -1 << u"neu"_s;
        QTest::newRow("edit button of the third row") << 2 << u"Name 27"_s;
    }
    void theEditorReloadsTheFirstPageOnceLeft()
    {
        QFETCH(int, row);
        QFETCH(QString, opened);
        QVERIFY(showScreen());
        if (row < 0) {
            QTest::mouseClick(child(u"addButton"_s), Qt::LeftButton);
        } else {
            QWidget *edit = editButtonOf(row);
            QVERIFY(edit);
            QTest::mouseClick(edit, Qt::LeftButton);
        }
        QCOMPARE(m_editor.opened, QStringList{opened});
        runUntilIdle();
        QVERIFY(m_holder->events.isEmpty());
        m_editor.leave();
        QTRY_COMPARE(m_holder->events, QStringList{u"load - -"_s});
    }

    // Left after its page or its holder went, the editor asks nothing of them.
    void anEditorLeftAfterThePageWentReloadsNothing_data()
    {
        QTest::addColumn<bool>("pageGone");
        QTest::newRow("page deleted") << true;
        QTest::newRow("holder closed") << false;
    }
    void anEditorLeftAfterThePageWentReloadsNothing()
    {
        QFETCH(bool, pageGone);
        QVERIFY(showScreen());
        QTest::mouseClick(child(u"addButton"_s), Qt::LeftButton);
        QCOMPARE(m_editor.opened.size(), 1);
        if (pageGone)
            m_screen.reset();
        else
            m_holder->close();
        m_editor.leave();
        runUntilIdle();
        QVERIFY(m_holder->events.isEmpty());
    }

    // A page's own buttons sit where it asks, named for people and tests alike.
    void aPagesOwnButtonsSitWhereItAsks()
    {
        class ButtonScreen : public NameListScreen {
        public:
            ButtonScreen(NameListHolder &holder, NameEditor &editor)
                : NameListScreen(holder, editor, false)
            {
                addTableButton(TableButtonPlace::filters, u"folderButton"_s, IconKind::search, u"Ordner"_s);
                addTableButton(TableButtonPlace::header, u"printButton"_s, IconKind::print, u"Drucken"_s);
            }
        };
        ButtonScreen screen(*m_holder, m_editor);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        auto *folder = screen.findChild<QWidget *>(u"folderButton"_s);
        auto *print = screen.findChild<QWidget *>(u"printButton"_s);
        QVERIFY(folder && print);
        QCOMPARE(folder->accessibleName(), u"Ordner"_s);
        QCOMPARE(print->accessibleName(), u"Drucken"_s);
        QVERIFY(screen.findChild<QWidget *>(u"searchPanel"_s)->isAncestorOf(folder));
        QVERIFY(!screen.findChild<QWidget *>(u"searchPanel"_s)->isAncestorOf(print));
        QVERIFY(folder->isVisible() && print->isVisible());
    }
};

MORVANTIS_TEST(RecordListScreenTest)
#include "record_list_screen_test.moc"
