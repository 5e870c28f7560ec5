/*
 * Checks CustomDataTable from the outside: what it shows, which actions it asks its page for, and
 * how its pixels look. FakeListPage plays the page; a test fills its fields, showTable() puts a
 * table on the screen, and child() finds the parts by object name. Clicks and keys then lead to
 * entries in the page's call log, which is compared as a whole. Changes to the page reach an
 * existing table through refresh(), and settleTable() has to follow where cell widgets are
 * counted. The theme is shared by the whole process, so init() resets it before each run.
 */
#include <algorithm>
#include <functional>

#include <QAbstractItemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_data_table.h"
#include "components/custom_text_field.h"
#include "components/form_fields.h"
#include "components/style.h"
#include "components/theme.h"
#include "support/legibility.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

// Lets a QVariant carry the noun, as the data column of the German texts needs. The macro has to
// stand outside any namespace and before the type's first use in a QVariant.
Q_DECLARE_METATYPE(GermanNoun)

namespace {

// A list page that shows what the test puts into it and writes down every action the view asks for.
class FakeListPage : public ListPage {
public:
    // Handed out as it stands. Its members are the offset of the first record, the total, the
    // search text and the loading mark; the tests fill them by position.
    ListPageState state;
    // The last column holds the action cell. Each entry in rows needs one text for each column,
    // the action column included, where the text stays empty.
    QStringList columns = {QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Ort"),
                           QStringLiteral("Aktionen")};
    QList<QStringList> rows;
    // Selection and colours go by the index in rows, not by the position in the whole list: on the
    // second page record 0 is still the first row.
    QSet<int> selected;
    QHash<int, QColor> colours;
    bool query = true;
    bool select = false;
    // True by default while select is false, so a plain list also proves that an active selection
    // means nothing to a page that cannot select.
    bool selecting = true;
    bool exporting = true;
    bool importing = true;
    bool addAllowed = true;
    // One line for each request from the view, in order. Tests compare the whole list, so a call
    // too many fails as surely as a missing one.
    QStringList calls;
    // How often the rows' contents were read: cells, colours and selection marks.
    mutable int rowReads = 0;
    // The action column: its widget, where it sits in the cell and a fixed width (0: fitted).
    std::function<QWidget *(QWidget *)> actionWidget = [](QWidget *parent) {
        auto *button = new QToolButton(parent);
        // The name under which the tests find the row buttons again; rowButtonTabOrder() relies on
        // it standing for tool buttons.
        button->setObjectName(QStringLiteral("rowActionButton"));
        return button;
    };
    Qt::Alignment actionAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int actionWidth = 0;
    int actionMinimum = 0; // the action element's least width
    // Drawn by the table instead of built, when given.
    std::function<void(QPainter *, const QRect &)> actionPaint;
    // Size and shrinking describe the drawn element as sizeHint() and a flexible size describe a
    // widget; they go with actionPaint.
    QSize actionPaintSize;
    bool actionPaintShrinks = false;
    // The action column's widget as a later page can take it over, when given: `actionBind` gives it a
    // record's content, when it is built and when it is taken over.
    QString actionReuseKey;
    // Once this is set, cells() adds a reuse key and a rebind step to the action cell. Left empty,
    // the widget is simply built.
    std::function<void(QWidget *, int record)> actionBind;
    QColor placeColour; // the place column's text colour; invalid: the table's
    Qt::Alignment placeAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool boldNumbers = false;

    // Makes records numbered from first: fill(3, 25) gives K-1025 to K-1027. It replaces the rows
    // but leaves state alone, so offset and total have to be set apart from it. Each row has four
    // texts, to match the default columns.
    void fill(int count, int first = 0)
    {
        rows.clear();
        for (int i = first; i < first + count; ++i)
            rows.append(
                {QStringLiteral("K-%1").arg(1000 + i), QStringLiteral("Kunde %1").arg(i), QStringLiteral("Köln"), {}});
    }

    ListPageState listState() const override { return state; }
    int recordCount() const override { return static_cast<int>(rows.size()); }
    QStringList dataColumns() const override { return columns; }
    QList<TableCell> cells(int record) const override
    {
        // Counted here, in rowColor() and in isSelected(), so a test can prove that the view did
        // not come back to the page between refreshes.
        ++rowReads;
        QList<TableCell> cells;
        for (const QString &text : rows.at(record))
            cells.append({.text = text});
        // The fixed indexes 0 and 2 ask for rows of at least three texts. In a page with exactly
        // three columns, index 2 is the action cell as well; its alignment is set again further
        // down, so the action settings have to come after these lines.
        cells[0].bold = boldNumbers;
        cells[2].foreground = placeColour;
        cells[2].alignment = placeAlignment;
        // The last column holds the row's actions, as on every list page.
        cells.last().widget = actionWidget;
        cells.last().alignment = actionAlignment;
        cells.last().paint = actionPaint;
        cells.last().paintSize = actionPaintSize;
        cells.last().paintShrinks = actionPaintShrinks;
        cells.last().minimumWidth = actionMinimum;
        // Replaces the plain builder set above. Building and taking over both end in the same
        // actionBind call, so a widget that is reused gets its content in the same way as a new
        // one.
        if (actionBind) {
            // Captures the page and the row's index, not the row's texts. The page therefore has
            // to outlive the cells, and the content is whatever stands at that index when the
            // widget is bound.
            cells.last().widget = [this, record](QWidget *parent) {
                QWidget *widget = actionWidget(parent);
                actionBind(widget, record);
                return widget;
            };
            cells.last().reuseKey = actionReuseKey;
            cells.last().rebind = [this, record](QWidget *widget) {
                actionBind(widget, record);
            };
        }
        return cells;
    }
    // Just the action column can be given a width; 0 leaves a column to be fitted by the table.
    int columnWidth(int column) const override { return column == columns.size() - 1 ? actionWidth : 0; }
    std::optional<QColor> rowColor(int record) const override
    {
        ++rowReads;
        // Asking contains() first keeps "no colour given" apart from the invalid colour that
        // value() returns for an unknown key.
        return colours.contains(record) ? std::optional<QColor>(colours.value(record)) : std::nullopt;
    }
    bool isSelected(int record) const override
    {
        ++rowReads;
        return selected.contains(record);
    }
    bool canAdd() const override { return addAllowed; }
    bool selectionActive() const override { return selecting; }
    void changePage(int offset, const QString &text) override
    {
        // The quotes make an empty search text visible in the log, as ''.
        calls.append(QStringLiteral("changePage %1 '%2'").arg(offset).arg(text));
    }
    void addElement(std::optional<int> record) override
    {
        // Tells the add button, which passes no record, from a tap on a row, which passes its
        // index.
        calls.append(record ? QStringLiteral("addElement %1").arg(*record) : QStringLiteral("addElement none"));
    }
    bool hasQuery() const override { return query; }
    void queryData(const QString &text, bool reset) override
    {
        // The second word tells a text typed by the user from the reset button. Both texts go into
        // one arg() call, so a percent sign in the first is not taken for a placeholder.
        calls.append(
            QStringLiteral("queryData '%1' %2").arg(text, reset ? QStringLiteral("reset") : QStringLiteral("typed")));
    }
    void onReload() override { calls.append(QStringLiteral("onReload")); }
    bool hasSelect() const override { return select; }
    void selectElement(int record) override { calls.append(QStringLiteral("selectElement %1").arg(record)); }
    bool hasCsvExport() const override { return exporting; }
    void csvExport() override { calls.append(QStringLiteral("csvExport")); }
    bool hasCsvImport() const override { return importing; }
    void csvImport() override { calls.append(QStringLiteral("csvImport")); }
};

// Turns UTF-8 literals into a string list, to keep the data rows short.
QStringList strings(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

// The usual options of a test: a noun with its own dative form, and an admin, so that the export
// and import buttons are visible unless a test changes that.
DataTableOptions customers()
{
    return {.noun = {.singular = QStringLiteral("Kunde"),
                     .plural = QStringLiteral("Kunden"),
                     .dativeSingular = QStringLiteral("Kunden")},
            .admin = true};
}

// The table refers to the page, so the page has to be declared before the returned pointer; locals
// are destroyed in reverse order and the table goes first. Returns null when the window does not
// appear in time, which is why callers check the pointer before using it.
std::unique_ptr<CustomDataTable> showTable(FakeListPage &page, DataTableOptions options = customers())
{
    auto table = std::make_unique<CustomDataTable>(page, options);
    // The size is chosen to suit the layout and set before showing, so the columns are fitted to
    // the width the test works with.
    table->resize(options.narrowLayout ? 420 : 1200, 800);
    table->show();
    if (!QTest::qWaitForWindowExposed(table.get()))
        return nullptr;
    return table;
}

// Searches the whole tree below root and returns null when nothing has that name. Tests use this
// to tell a part that was not built from one that is merely hidden.
template <typename T = QWidget> T *child(QWidget *root, const QString &name)
{
    return root->findChild<T *>(name);
}

// Marks where an element sits, how large it is and where it is cut: a fill, a frame and a diagonal.
void paintProbe(QPainter *painter, const QRect &rect)
{
    // The fill shows the area, the frame shows the edges and the diagonal changes with the size.
    // So a picture differs when the element is moved, cut off or scaled.
    painter->fillRect(rect, QColor(0xd3, 0x2f, 0x2f));
    painter->setPen(QColor(0x19, 0x76, 0xd2));
    // A one-pixel pen draws a rectangle's right and bottom edges one pixel outside it; taking one
    // off width and height keeps the frame inside.
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
    painter->drawLine(rect.topLeft(), rect.bottomRight());
}

// The probe as a cell widget: of a fixed size, or asking for one and giving way in a smaller cell.
class ProbeElement : public QWidget {
public:
    ProbeElement(QSize size, bool shrinks, QWidget *parent)
        : QWidget(parent)
        , m_size(size)
    {
        // With a fixed size the layout has to cut the element off when there is too little room.
        // Without it, the size hint is a wish and the layout may make the element smaller.
        if (!shrinks)
            setFixedSize(size);
    }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Paints into the actual size, not the wished one, so an element that gave way shows a
        // complete, smaller frame.
        paintProbe(&painter, rect());
    }

private:
    QSize m_size;
};

// The texts of the shown row buttons in the order Tab reaches them.
QStringList rowButtonTabOrder(QWidget *window)
{
    // The focus chain is a ring through all widgets of the window, so the walk ends when it is
    // back at the window. Hidden widgets stay in the ring and are left out by the visibility
    // check, as a user's Tab would skip them.
    QStringList order;
    for (QWidget *widget = window->nextInFocusChain(); widget != window; widget = widget->nextInFocusChain()) {
        if (widget->objectName() == u"rowActionButton"_s && widget->isVisible())
            order << static_cast<QToolButton *>(widget)->text();
    }
    return order;
}

// The rows of a test run in either mode.
void lightAndDarkRows()
{
    // One column for the mode and one row for each of its values. Data functions call this so that
    // their tests run once in light and once in dark mode.
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Styles the whole test application as the program does, in either mode.
void styleAsTheProgram(bool dark)
{
    // Works on the application object, so the style also reaches tables made by later tests.
    Theme::instance().applyTo(qApp);
    Theme::instance().setDarkMode(dark);
}

// The rows around the view are built a turn after those in view; widgets let go of are deleted later.
void settleTable()
{
    // Two steps, because processEvents() does not carry out a deleteLater() issued at this same
    // loop level; such deletions wait until their events are sent explicitly. Without the second
    // line, widgets already given up would still be found and counted.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Clicks in the middle of a cell, in the coordinates of the viewport, which is where a table view
// gets its mouse events. The cell has to be scrolled into view, or the click lands outside.
void clickCell(CustomDataTable *table, int row, int column)
{
    auto *view = child<QTableView>(table, QStringLiteral("recordsTable"));
    const QRect cell = view->visualRect(view->model()->index(row, column));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data supplies the rows its
// partner runs through. The class stands in a source file with Q_OBJECT, so the generated moc file
// has to be included at the end.
class CustomDataTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and before each of its data rows. A failed check leaves a test at
    // once, so a mode set there could otherwise carry over into the next one.
    void init() { Theme::instance().reset(); }

    // The expected calls are those after a click on back, on the counter and on forward, in this
    // order. A disabled button leaves no entry, so a row without neighbours lists just the
    // counter's call.
    void pagerMovesInStepsOf25_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("backActive");
        QTest::addColumn<bool>("forwardActive");
        QTest::addColumn<QStringList>("calls"); // after back, counter, forward

        // An empty list counts as page 1 of 0; the counter still works and asks for offset 0.
        QTest::newRow("no records") << 0 << 0 << QString() << "1 / 0" << false << false << strings({"changePage 0 ''"});
        QTest::newRow("exactly one page")
            << 25 << 0 << QString() << "1 / 1" << false << false << strings({"changePage 0 ''"});
        // 26 records need a second page for the last one, so forward becomes active and asks for
        // offset 25.
        QTest::newRow("one record more") << 26 << 0 << QString() << "1 / 2" << false << true
                                         << strings({"changePage 0 ''", "changePage 25 ''"});
        // From offset 25, back leads to 25 - 25 = 0 and the counter leads to the first page, so
        // the same call stands there twice.
        QTest::newRow("second of two pages")
            << 26 << 25 << QString() << "2 / 2" << true << false << strings({"changePage 0 ''", "changePage 0 ''"});
        // 80 records make 4 pages, and offset 50 is the third: 50 / 25 + 1. Back asks for 25, the
        // counter for 0 and forward for 75, each with the search text unchanged.
        QTest::newRow("search kept on every move")
            << 80 << 50 << "ab"
            << "3 / 4" << true << true << strings({"changePage 25 'ab'", "changePage 0 'ab'", "changePage 75 'ab'"});
    }
    void pagerMovesInStepsOf25()
    {
        QFETCH(int, total);
        QFETCH(int, offset);
        QFETCH(QString, query);
        QFETCH(QString, counter);
        QFETCH(bool, backActive);
        QFETCH(bool, forwardActive);
        QFETCH(QStringList, calls);

        FakeListPage page;
        page.state = {offset, total, query, false};
        // Gives the page as many records as a real one would have at this offset: 1 for a total of
        // 26 at offset 25, and 25 for a total of 80 at offset 50.
        page.fill(qMin(25, total - offset));
        auto table = showTable(page);
        QVERIFY(table);
        auto *back = child<QToolButton>(table.get(), QStringLiteral("previousPageButton"));
        auto *pageCounter = child<QToolButton>(table.get(), QStringLiteral("pageCounterButton"));
        auto *forward = child<QToolButton>(table.get(), QStringLiteral("nextPageButton"));
        QCOMPARE(pageCounter->text(), counter);
        QCOMPARE(back->isEnabled(), backActive);
        QCOMPARE(forward->isEnabled(), forwardActive);
        // The fake page logs a request but does not change its state, so each of the three clicks
        // starts from the same offset.
        QTest::mouseClick(back, Qt::LeftButton);
        QTest::mouseClick(pageCounter, Qt::LeftButton);
        QTest::mouseClick(forward, Qt::LeftButton);
        QCOMPARE(page.calls, calls);
    }

    // The fields keep their defaults: no rows, a total of 0 and no loading. The count, the empty
    // text and the hint then all have to show, and the busy indicator must not.
    void emptyListSaysSo()
    {
        FakeListPage page;
        auto table = showTable(page, {.noun = {.gender = GermanNoun::Gender::feminine,
                                               .singular = QStringLiteral("Rechnung"),
                                               .plural = QStringLiteral("Rechnungen")},
                                      .emptyHint = QStringLiteral("Lege die erste Rechnung an.")});
        QVERIFY(table);
        QCOMPARE(child<QLabel>(table.get(), QStringLiteral("countLabel"))->text(), QStringLiteral("Rechnungen (0)"));
        QVERIFY(child(table.get(), QStringLiteral("emptyLabel"))->isVisible());
        QCOMPARE(child<QLabel>(table.get(), QStringLiteral("emptyLabel"))->text(), QStringLiteral("Keine Rechnungen"));
        QCOMPARE(child<QLabel>(table.get(), QStringLiteral("emptyHintLabel"))->text(),
                 QStringLiteral("Lege die erste Rechnung an."));
        QVERIFY(!child(table.get(), QStringLiteral("busyIndicator"))->isVisible());
    }

    // The page has five rows from the start, yet the model must show none while the state says
    // loading. This way old rows cannot be tapped before the new ones are there.
    void loadingShowsNoRowsAndHoldsTheControls()
    {
        FakeListPage page;
        page.fill(5);
        // Offset 25 of 60 has a page on either side, so back and forward would both be active if
        // it were not for the loading mark.
        page.state = {25, 60, QStringLiteral("ab"), true};
        auto table = showTable(page);
        QVERIFY(table);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        QCOMPARE(view->model()->rowCount(), 0);
        QVERIFY(child(table.get(), QStringLiteral("busyIndicator"))->isVisible());
        QVERIFY(!child(table.get(), QStringLiteral("emptyLabel"))->isVisible());
        for (const QString &name :
             {QStringLiteral("previousPageButton"), QStringLiteral("nextPageButton"),
              QStringLiteral("pageCounterButton"), QStringLiteral("reloadButton"), QStringLiteral("resetButton")})
            QVERIFY2(!child(table.get(), name)->isEnabled(), qPrintable(name));
        // The search stays usable while a page loads.
        QVERIFY(child<CustomTextField>(table.get(), QStringLiteral("searchField"))->inputWidget()->isEnabled());

        page.state.loading = false;
        // Changing the fields does nothing to the view by itself; refresh() makes it read them.
        table->refresh();
        QCOMPARE(view->model()->rowCount(), 5);
        QVERIFY(!child(table.get(), QStringLiteral("emptySlot"))->isVisible());
        // The state is now page 2 of 3, so forward has to work again.
        QVERIFY(child(table.get(), QStringLiteral("nextPageButton"))->isEnabled());
    }

    // The next page, a page with other columns, a reload while a page loads: the headings are the page's
    // columns, the rows its records, and each row in view has its action widget.
    void aRefreshShowsThePageColumnsAndRows_data()
    {
        // The rows vary what changes between two pages: the records alone, the number of columns,
        // and whether a refresh with an empty table lies in between.
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<int>("first");
        QTest::addColumn<bool>("loadingBetween");
        QTest::newRow("next page") << strings({"Nr.", "Name", "Ort", "Aktionen"}) << 25 << false;
        QTest::newRow("next page after loading") << strings({"Nr.", "Name", "Ort", "Aktionen"}) << 25 << true;
        QTest::newRow("a column more") << strings({"Nr.", "Name", "Ort", "PLZ", "Aktionen"}) << 25 << true;
        QTest::newRow("a column fewer") << strings({"Nr.", "Ort", "Aktionen"}) << 0 << false;
    }

    void aRefreshShowsThePageColumnsAndRows()
    {
        QFETCH(QStringList, columns);
        QFETCH(int, first);
        QFETCH(bool, loadingBetween);
        FakeListPage page;
        page.fill(25);
        page.state = {0, 60, {}, false};
        auto table = showTable(page);
        QVERIFY(table);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        // Lets the first page finish building its surrounding rows, so that the refresh meets a
        // complete table and not one half built.
        settleTable();
        QCOMPARE(view->model()->rowCount(), 25);

        if (loadingBetween) {
            // A refresh in the loading state empties the model first; the new page then has to
            // build up from nothing instead of replacing rows.
            page.state = {first, 60, {}, true};
            table->refresh();
            QCOMPARE(view->model()->rowCount(), 0);
        }
        page.columns = columns;
        page.rows.clear();
        // Built by hand because fill() makes rows of four texts, while the number of columns
        // differs here. The first column becomes K-1025 for i = 25, and the others repeat their
        // heading, as in "Name 25".
        for (int i = first; i < first + 25; ++i) {
            QStringList texts;
            for (const QString &column : columns)
                texts << (column == QStringLiteral("Nr.") ? QStringLiteral("K-%1").arg(1000 + i)
                                                          : column + u' ' + QString::number(i));
            page.rows << texts;
        }
        page.state = {first, 60, {}, false};
        table->refresh();
        settleTable();

        QAbstractItemModel *model = view->model();
        QCOMPARE(model->columnCount(), columns.size());
        QStringList headings;
        for (int column = 0; column < model->columnCount(); ++column)
            headings << model->headerData(column, Qt::Horizontal).toString();
        QCOMPARE(headings, columns);
        QCOMPARE(model->rowCount(), 25);
        // The first and the last row are enough to prove the range: with first = 25 they are
        // K-1025 and K-1049.
        for (const int row : {0, 24})
            QCOMPARE(model->index(row, 0).data().toString(), QStringLiteral("K-%1").arg(1000 + first + row));
        // Gives the row at the lowest pixel of the view, or -1 if the rows end above it. The check
        // that follows also proves that the page fills the view.
        const int last = view->rowAt(view->viewport()->height() - 1);
        QVERIFY(last > 0);
        // Looks at the rows in view alone, because those further down need not have their widgets
        // yet.
        for (int row = 0; row <= last; ++row)
            QVERIFY2(view->indexWidget(model->index(row, columns.size() - 1)), qPrintable(QString::number(row)));
        // Each column has room for its heading, and the columns fill the view.
        int total = 0;
        for (int column = 0; column < model->columnCount(); ++column) {
            QVERIFY(!view->isColumnHidden(column));
            total += view->columnWidth(column);
        }
        // A sum below the view's width would leave a gap at the right, and one above it would need
        // a scroll bar.
        QCOMPARE(total, view->viewport()->width());
    }

    // Each key press leads to a query of its own, with the text typed so far; nothing waits for a
    // pause or for Enter.
    void searchRunsOnEveryChangeAndResetsOnce()
    {
        FakeListPage page;
        auto table = showTable(page);
        QVERIFY(table);
        auto *search = child<CustomTextField>(table.get(), QStringLiteral("searchField"));
        // The hint is composed from the noun's dative, hence "Kunden" and not "Kunde".
        QCOMPARE(qobject_cast<QLineEdit *>(search->inputWidget())->placeholderText(),
                 QStringLiteral("Suche nach einem Kunden"));
        QTest::keyClicks(search->inputWidget(), QStringLiteral("ab"));
        QCOMPARE(page.calls,
                 QStringList({QStringLiteral("queryData 'a' typed"), QStringLiteral("queryData 'ab' typed")}));

        // A new page state leaves the typed text alone.
        page.state.query = QStringLiteral("ab");
        // A refresh must not write into the search field, or it would disturb somebody who is
        // still typing.
        table->refresh();
        QCOMPARE(table->searchText(), QStringLiteral("ab"));

        page.calls.clear();
        // Clearing the field changes its text too, but that must not lead to a second, typed
        // query. The log has to hold the reset alone.
        QTest::mouseClick(child(table.get(), QStringLiteral("resetButton")), Qt::LeftButton);
        QCOMPARE(table->searchText(), QString());
        QCOMPARE(page.calls, QStringList({QStringLiteral("queryData '' reset")}));
    }

    // The texts composed around the records' noun take its article, case and plural.
    void textsAroundTheNounReadAsGerman_data()
    {
        // German endings depend on gender, case and on the word in front, so the rows combine
        // these. The texts are listed in the order in which the test reads them from the table.
        QTest::addColumn<GermanNoun>("noun");
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<QStringList>("texts"); // title, count, search hint, add button, empty list
        // Shared by two rows that differ in the filter word alone, so a difference in the expected
        // texts comes from that word.
        const GermanNoun boughtDevice{.gender = GermanNoun::Gender::neuter,
                                      .singular = u"Gerät"_s,
                                      .plural = u"Geräte"_s,
                                      .attribute = u"angekauft"_s};
        // No gender is given, and the expected "einem" fits the masculine noun. The singular and
        // the dative differ, so mixing up the two forms would show.
        QTest::newRow("a noun that changes in the dative")
            << GermanNoun{.singular = u"Kunde"_s, .plural = u"Kunden"_s, .dativeSingular = u"Kunden"_s} << QString()
            << QStringList{u"Kunden"_s, u"Kunden (0)"_s, u"Suche nach einem Kunden"_s, u"Kunde anlegen"_s,
                           u"Keine Kunden"_s};
        // No dative is given: the singular serves there as well, and the article becomes "einer".
        QTest::newRow("a feminine noun") << GermanNoun{.gender = GermanNoun::Gender::feminine,
                                                       .singular = u"Rechnung"_s,
                                                       .plural = u"Rechnungen"_s}
                                         << QString()
                                         << QStringList{u"Rechnungen"_s, u"Rechnungen (0)"_s,
                                                        u"Suche nach einer Rechnung"_s, u"Rechnung anlegen"_s,
                                                        u"Keine Rechnungen"_s};
        // After a determiner such as "Alle" the attribute takes the ending -en, while in the
        // title, with nothing before it, it ends in -e.
        QTest::newRow("an attribute after a determiner")
            << boughtDevice << u"Alle"_s
            << QStringList{u"Angekaufte Geräte"_s, u"Alle angekauften Geräte (0)"_s,
                           u"Suche nach einem angekauften Gerät"_s, u"Angekauftes Gerät anlegen"_s,
                           u"Keine angekauften Geräte"_s};
        // "Verkaufte" is an adjective, not a determiner, so the attribute after it takes the same
        // ending as the adjective: "Verkaufte angekaufte Geräte".
        QTest::newRow("an attribute after an adjective")
            << boughtDevice << u"Verkaufte"_s
            << QStringList{u"Angekaufte Geräte"_s, u"Verkaufte angekaufte Geräte (0)"_s,
                           u"Suche nach einem angekauften Gerät"_s, u"Angekauftes Gerät anlegen"_s,
                           u"Keine angekauften Geräte"_s};
        // Without an article the attribute itself shows the gender: "Gesperrter Kunde", where the
        // neuter row above has "Angekauftes Gerät".
        QTest::newRow("a masculine attribute without an article")
            << GermanNoun{.singular = u"Kunde"_s,
                          .plural = u"Kunden"_s,
                          .dativeSingular = u"Kunden"_s,
                          .attribute = u"gesperrt"_s}
            << QString()
            << QStringList{u"Gesperrte Kunden"_s, u"Gesperrte Kunden (0)"_s, u"Suche nach einem gesperrten Kunden"_s,
                           u"Gesperrter Kunde anlegen"_s, u"Keine gesperrten Kunden"_s};
    }
    void textsAroundTheNounReadAsGerman()
    {
        QFETCH(GermanNoun, noun);
        QFETCH(QString, filterText);
        QFETCH(QStringList, texts);
        FakeListPage page;
        DataTableOptions options{.noun = noun};
        // Set just when the row has a word, so that an empty one leaves the option's default in
        // force instead of replacing it with an empty text.
        if (!filterText.isEmpty())
            options.filterText = filterText;
        auto table = showTable(page, options);
        QVERIFY(table);
        auto *search = child<CustomTextField>(table.get(), QStringLiteral("searchField"));
        // The list is wrapped in parentheses because the preprocessor would otherwise take its
        // commas as separators of the macro's arguments. One comparison of all five texts shows in
        // a failure which of them differ.
        QCOMPARE((QStringList{child<QLabel>(table.get(), QStringLiteral("titleLabel"))->text(),
                              child<QLabel>(table.get(), QStringLiteral("countLabel"))->text(),
                              qobject_cast<QLineEdit *>(search->inputWidget())->placeholderText(),
                              child<ContainerIconButton>(table.get(), QStringLiteral("addButton"))->label(),
                              child<QLabel>(table.get(), QStringLiteral("emptyLabel"))->text()}),
                 texts);
    }

    // The panel must be missing from the widget tree and not merely hidden, hence the test for a
    // null pointer.
    void withoutQueryThereIsNoSearchPanel()
    {
        FakeListPage page;
        page.query = false;
        auto table = showTable(page);
        QVERIFY(table);
        QVERIFY(!child(table.get(), QStringLiteral("searchPanel")));
    }

    // The first row meets all conditions and the others break one each, so each condition is
    // proved to hide the buttons on its own.
    void csvActionsOnlyForAdminsOnTheDesktop_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<bool>("shown");
        QTest::newRow("admin on the desktop") << true << false << false << true;
        QTest::newRow("not an admin") << false << false << false << false;
        QTest::newRow("narrow layout") << true << true << false << false;
        QTest::newRow("page hides them") << true << false << true << false;
    }
    void csvActionsOnlyForAdminsOnTheDesktop()
    {
        QFETCH(bool, admin);
        QFETCH(bool, narrow);
        QFETCH(bool, hide);
        QFETCH(bool, shown);
        FakeListPage page;
        DataTableOptions options = customers();
        options.admin = admin;
        options.narrowLayout = narrow;
        options.hideCsvActions = hide;
        auto table = showTable(page, options);
        QVERIFY(table);
        // The buttons are expected to exist in each case and to differ in visibility; a missing
        // one would be a null pointer here.
        for (const QString &name : {QStringLiteral("exportButton"), QStringLiteral("importButton")})
            QCOMPARE(child(table.get(), name)->isVisible(), shown);
        // A hidden button cannot be clicked by a user, so the calls and tooltips are checked just
        // for the row that shows them.
        if (shown) {
            QTest::mouseClick(child(table.get(), QStringLiteral("exportButton")), Qt::LeftButton);
            QTest::mouseClick(child(table.get(), QStringLiteral("importButton")), Qt::LeftButton);
            QCOMPARE(page.calls, QStringList({QStringLiteral("csvExport"), QStringLiteral("csvImport")}));
            QCOMPARE(child(table.get(), QStringLiteral("exportButton"))->toolTip(), QStringLiteral("Exportieren"));
            QCOMPARE(child(table.get(), QStringLiteral("importButton"))->toolTip(), QStringLiteral("Importieren"));
        }
    }

    void csvActionsFollowAChangedRole()
    {
        FakeListPage page;
        auto table = showTable(page);
        QVERIFY(table);
        QVERIFY(child(table.get(), QStringLiteral("exportButton"))->isVisible());
        // The changed role has to show at once, without a refresh() in between.
        table->setAdmin(false);
        QVERIFY(!child(table.get(), QStringLiteral("exportButton"))->isVisible());
    }

    // A tap selects when three things come together: the selection column is shown, the page can
    // select, and a selection is under way. Otherwise it opens the record.
    void rowTapOpensOrSelects_data()
    {
        QTest::addColumn<bool>("selectionColumn");
        QTest::addColumn<bool>("canSelect");
        QTest::addColumn<bool>("selecting");
        QTest::addColumn<QString>("call");
        QTest::newRow("plain list opens") << false << false << true << "addElement 1";
        QTest::newRow("selection under way toggles") << true << true << true << "selectElement 1";
        QTest::newRow("nothing selected yet opens") << true << true << false << "addElement 1";
        QTest::newRow("selection without the column opens") << false << true << true << "addElement 1";
    }
    void rowTapOpensOrSelects()
    {
        QFETCH(bool, selectionColumn);
        QFETCH(bool, canSelect);
        QFETCH(bool, selecting);
        QFETCH(QString, call);
        FakeListPage page;
        page.fill(3);
        page.state = {0, 3, {}, false};
        page.select = canSelect;
        page.selecting = selecting;
        DataTableOptions options = customers();
        options.showSelectionColumn = selectionColumn;
        auto table = showTable(page, options);
        QVERIFY(table);
        // The selection column takes index 0 and moves the others one to the right, so column 2
        // with it and column 1 without it are both the name.
        clickCell(table.get(), 1, selectionColumn ? 2 : 1);
        QCOMPARE(page.calls, QStringList({call}));
    }

    // Here no selection is under way, so a tap elsewhere in the row would open it. The check box
    // has to select all the same, or a first record could not be chosen.
    void checkBoxTogglesTheSelection()
    {
        FakeListPage page;
        page.fill(3);
        page.state = {0, 3, {}, false};
        page.select = true;
        page.selecting = false;
        page.selected = {2};
        DataTableOptions options = customers();
        options.showSelectionColumn = true;
        auto table = showTable(page, options);
        QVERIFY(table);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        // The selection column has no heading and a fixed width of 50, whatever the other columns
        // need.
        QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QString());
        QCOMPARE(view->columnWidth(0), 50);
        QCOMPARE(view->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(view->model()->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // The fake page logs the request and leaves its selection unchanged, so the log is what
        // proves the click.
        clickCell(table.get(), 0, 0);
        QCOMPARE(page.calls, QStringList({QStringLiteral("selectElement 0")}));
    }

    // An invalid colour in the last column means that the model gives no fill of its own, and the
    // row looks like its neighbours.
    void rowColours_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QColor>("shown");
        QTest::newRow("plain") << false << QColor() << QColor();
        QTest::newRow("page colour") << false << QColor(255, 193, 7, 60) << QColor(255, 193, 7, 60);
        // A colour with alpha 0 would paint nothing. Treated as no colour, it also cannot
        // influence the text colour chosen for the row.
        QTest::newRow("fully transparent colour ignored") << false << QColor(255, 0, 0, 0) << QColor();
        // The selection's light grey replaces the page's amber; the two are not mixed.
        QTest::newRow("selected wins over the page colour") << true << QColor(255, 193, 7) << QColor(0xf5, 0xf5, 0xf5);
    }
    void rowColours()
    {
        QFETCH(bool, selected);
        QFETCH(QColor, colour);
        QFETCH(QColor, shown);
        FakeListPage page;
        page.fill(1);
        page.state = {0, 1, {}, false};
        if (selected)
            page.selected = {0};
        // An invalid colour is not entered, so the page answers with no colour at all and not with
        // an invalid one.
        if (colour.isValid())
            page.colours.insert(0, colour);
        auto table = showTable(page);
        QVERIFY(table);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        // When the model has nothing to give for this role, value<QColor>() returns an invalid
        // colour, which equals the expected QColor().
        QCOMPARE(view->model()->index(0, 1).data(Qt::BackgroundRole).value<QColor>(), shown);
    }

    // A row in a colour of its own writes its texts and its cell widgets' texts in the colour that
    // reads on it, in either shade: the theme's light text of the dark mode stood on an amber row.
    void aColouredRowWritesInTheColourThatReadsOnIt_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("colour");
        // Five colours in two modes make ten rows. They run from light amber to dark blue, so
        // neither a light nor a dark text would do for all of them.
        for (const bool dark : {false, true}) {
            const char *shade = dark ? "dark" : "light";
            QTest::addRow("amber, %s", shade) << dark << QColor(0xFF, 0xC1, 0x07);
            QTest::addRow("red, %s", shade) << dark << QColor(0xF4, 0x43, 0x36);
            QTest::addRow("green, %s", shade) << dark << QColor(0x4C, 0xAF, 0x50);
            QTest::addRow("blue, %s", shade) << dark << QColor(0x1E, 0x88, 0xE5);
            QTest::addRow("dark blue, %s", shade) << dark << QColor(0x0D, 0x47, 0xA1);
        }
    }
    void aColouredRowWritesInTheColourThatReadsOnIt()
    {
        QFETCH(bool, dark);
        QFETCH(QColor, colour);
        Theme::instance().applyTo(qApp);
        Theme::instance().setDarkMode(dark);
        // Resets the theme on each way out of the test, including the early return of a failed
        // check.
        const auto restore = qScopeGuard([] { Theme::instance().reset(); });
        FakeListPage page;
        page.fill(2);
        page.state = {0, 2, {}, false};
        page.colours.insert(0, colour);
        // A label instead of the usual button, so that the cell widget has a text whose contrast
        // can be measured.
        page.actionWidget = [](QWidget *parent) -> QWidget * {
            return new QLabel(QStringLiteral("Aktion"), parent);
        };
        auto table = showTable(page);
        QVERIFY(table);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        const QImage shown = view->viewport()->grab().toImage();
        // Column 1 is text drawn by the table and column 3 the text of a cell widget; they get
        // their colours in different ways and both have to be readable.
        for (const int column : {1, 3}) {
            const QRect cell = view->visualRect(view->model()->index(0, column));
            // Two pixels inside the corner there is fill and no text. The position is multiplied
            // by the pixel ratio because the image is measured in device pixels and the cell in
            // logical ones.
            QCOMPARE(shown.pixelColor((cell.topLeft() + QPoint(2, 2)) * shown.devicePixelRatio()), colour);
            const double contrast = inkContrast(shown, cell.adjusted(2, 2, -2, -2), colour);
            // 4.5 to 1 is the contrast that the WCAG guidelines ask of normal text at level AA.
            QVERIFY2(contrast >= 4.5, qPrintable(u"column %1: %2"_s.arg(column).arg(contrast)));
        }
    }

    // The screen that is the page destroys its own members before its widgets (and with them this
    // view) go, and hiding them still makes the view paint and ask for data: between two refreshes the
    // view answers from what it read, never from the page.
    void theViewReadsThePageOnlyOnRefresh()
    {
        // Selection, a colour and the selection column are all in use, so each kind of row content
        // has been read once and could be asked for again.
        FakeListPage page;
        page.fill(3);
        page.state = {0, 3, {}, false};
        page.select = true;
        page.selected = {1};
        page.colours.insert(2, QColor(255, 193, 7, 60));
        DataTableOptions options = customers();
        options.showSelectionColumn = true;
        auto table = showTable(page, options);
        QVERIFY(table);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        // Set back after the table is on show, because building it has to read the page. From here
        // each further read counts as a failure.
        page.rowReads = 0;
        // repaint() paints at once and not on the next turn of the event loop, so its reads fall
        // before the check.
        view->viewport()->repaint();
        QAbstractItemModel *model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                for (const int role : {int(Qt::DisplayRole), int(Qt::BackgroundRole), int(Qt::CheckStateRole),
                                       int(Qt::ForegroundRole), int(Qt::ToolTipRole)})
                    (void)model->index(row, column).data(role);
            }
        }
        QCOMPARE(page.rowReads, 0);
        // The answers must also be right: a model that had simply forgotten its data would read
        // nothing either.
        QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->index(2, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 193, 7, 60));

        page.selected = {0};
        // The counter has to move now, and the mark moves from row 1 to row 0: refresh() is the
        // one place where the change comes in.
        table->refresh();
        QVERIFY(page.rowReads > 0);
        QCOMPARE(model->index(0, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(model->index(1, 0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }

    void actionCellsAreWidgetsOfTheirOwn()
    {
        FakeListPage page;
        page.fill(2);
        page.state = {0, 2, {}, false};
        auto table = showTable(page);
        QVERIFY(table);
        // Two records give two buttons. They are real widgets in the table, so they can be found
        // by name and clicked directly.
        const auto buttons = table->findChildren<QToolButton *>(QStringLiteral("rowActionButton"));
        QCOMPARE(buttons.size(), 2);
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        // The button takes the click for itself; if it went on to the row, the log would hold an
        // addElement call.
        QCOMPARE(page.calls, QStringList());
    }

    // A cell widget sits in its cell as in a box layout with the cell's margins: aligned as its cell
    // says, or stretched when it can grow and no side is given; one wider than the room between the
    // margins takes the margins and shows whole, one wider than its cell is cut off at the cell. A
    // changed column width places it anew.
    void cellWidgetsSitInTheirCells_data()
    {
        // Alignments travel as plain integers through the data table and are turned back into
        // Qt::Alignment in the test.
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QSize>("fixedSize"); // none: a widget that grows
        QTest::addColumn<int>("columnWidth"); // 0: fitted
        QTest::addColumn<QString>("expected");
        const int middle = int(Qt::AlignCenter);
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
        const int right = int(Qt::AlignRight | Qt::AlignVCenter);
        const int vertical = int(Qt::AlignVCenter);
        QTest::newRow("centred") << middle << QSize(28, 28) << 0 << u"centred"_s;
        QTest::newRow("at the left") << left << QSize(28, 28) << 0 << u"left"_s;
        QTest::newRow("at the right") << right << QSize(28, 28) << 0 << u"right"_s;
        // Names no horizontal side and no fixed size, so the label may grow to the full width
        // between the margins.
        QTest::newRow("growing") << vertical << QSize() << 0 << u"filled"_s;
        // A 60 px widget in a 70 px column leaves 5 px on either side, less than the margin of 10,
        // so the margins have to give way.
        QTest::newRow("wider than its margins") << middle << QSize(60, 28) << 70 << u"whole"_s;
        // The program's theme pads a cell's text area by 10 on either side: a 60 px badge in a 70 px
        // column has 30 px between margins and padding, and still shows whole.
        QTest::newRow("wider than its margins, in the program's theme") << middle << QSize(60, 28) << 70 << u"themed"_s;
        // 120 px in a 60 px column cannot fit even without margins, so it has to be cut at the
        // cell and must not cover its neighbour.
        QTest::newRow("wider than its cell") << middle << QSize(120, 28) << 60 << u"cut"_s;
    }

    void cellWidgetsSitInTheirCells()
    {
        QFETCH(int, alignment);
        QFETCH(QSize, fixedSize);
        QFETCH(int, columnWidth);
        QFETCH(QString, expected);
        // Differs from the row before it in the application's style alone, so it goes on with the
        // same expectation.
        if (expected == u"themed"_s) {
            Theme::instance().applyTo(qApp);
            expected = u"whole"_s;
        }
        FakeListPage page;
        page.fill(2);
        page.state = {0, 2, {}, false};
        page.actionAlignment = Qt::Alignment(alignment);
        page.actionWidth = columnWidth;
        page.actionWidget = [fixedSize](QWidget *parent) {
            // Named apart from the default button, so the search below finds just the elements
            // under test.
            auto *element = new QLabel(QStringLiteral("Aktion"), parent);
            element->setObjectName(QStringLiteral("rowActionElement"));
            if (fixedSize.isValid())
                element->setFixedSize(fixedSize);
            return element;
        };
        auto table = showTable(page);
        QVERIFY(table);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        const int column = view->model()->columnCount() - 1;
        // The margins of a left and a right placed widget, the same on either side.
        int side = -1;
        // Runs before and after the table is resized. A failed QCOMPARE returns from this lambda
        // and not from the test, so the caller has to ask whether the test has failed.
        const auto check = [&] {
            const auto elements = table->findChildren<QLabel *>(QStringLiteral("rowActionElement"));
            QCOMPARE(elements.size(), 2);
            for (QLabel *element : elements) {
                // The order in which widgets are found need not be the order of the rows, so the
                // row is read from where the widget stands.
                const int row = view->rowAt(element->mapTo(view->viewport(), element->rect().center()).y());
                QVERIFY(row >= 0);
                const QRect cell = view->visualRect(view->model()->index(row, column));
                const QRect placed(element->mapTo(view->viewport(), QPoint()), element->size());
                // What is drawn of it: what its parents and its own clipping leave.
                const QRect shown = element->visibleRegion().boundingRect().translated(placed.topLeft());
                QVERIFY(element->isVisible());
                // One pixel is allowed because an odd difference in height cannot be halved
                // evenly.
                QVERIFY(qAbs(placed.center().y() - cell.center().y()) <= 1);
                // The free space on either side of the widget inside its cell. QRect::right() is
                // the last pixel that belongs to a rectangle, so both differences are measured the
                // same way, and a negative one means the widget sticks out.
                const int before = placed.left() - cell.left();
                const int after = cell.right() - placed.right();
                if (expected == u"cut"_s) {
                    // The widget keeps its full width and is clipped from outside; were it made
                    // smaller instead, this would fail.
                    QVERIFY(placed.width() > cell.width());
                    QVERIFY(!shown.isEmpty());
                    // Cut at the cell's text area (the style's, a few pixels wider than the cell here).
                    QVERIFY2(shown.width() <= cell.width() + 4, qPrintable(u"%1 px shown"_s.arg(shown.width())));
                    continue;
                }
                // Visible in full: the region left after clipping is the whole widget.
                QCOMPARE(shown, placed);
                if (expected == u"whole"_s) {
                    // It takes the margins rather than be cut, and stays in the middle.
                    QVERIFY2(before >= 0 && after >= 0 && qAbs(before - after) <= 1,
                             qPrintable(u"%1 | %2"_s.arg(before).arg(after)));
                    continue;
                }
                // In these cases there is room enough, so the margin of at least 10 has to be kept
                // on both sides.
                QVERIFY2(before >= 10 && after >= 10, qPrintable(u"%1 | %2"_s.arg(before).arg(after)));
                if (expected == u"centred"_s)
                    QVERIFY(qAbs(before - after) <= 1);
                else if (expected == u"left"_s)
                    QVERIFY(after > before + 1);
                else if (expected == u"right"_s)
                    QVERIFY(before > after + 1);
                else
                    QCOMPARE(before, after);
                // The first margin measured is kept and each later one has to equal it, in the
                // other row and after the resize as well. A centred widget is left out, since its
                // distance depends on the column's width.
                if (expected != u"centred"_s) {
                    const int margin = expected == u"right"_s ? after : before;
                    if (side < 0)
                        side = margin;
                    QCOMPARE(margin, side);
                }
            }
        };
        check();
        if (QTest::currentTestFailed())
            return;
        // Narrower: the fitted columns shrink, and the widgets move with them.
        table->resize(900, 800);
        // Waits for the column to have a width after the resize; the events after it let the
        // widgets move before they are measured again.
        QTRY_VERIFY(view->columnWidth(column) != 0);
        QCoreApplication::processEvents();
        check();
    }

    // A table too narrow for its texts squeezes the fitted columns towards their headings, but not a
    // column below the least width its element declares: a picture with its name stays whole.
    void aSqueezedColumnKeepsTheLeastWidthOfItsElement_data()
    {
        // The declared 120 equals the width of the element, so a column that respects it shows the
        // element whole. The second row proves that without it the squeeze does cut.
        QTest::addColumn<int>("minimum");
        QTest::newRow("declared") << 120;
        QTest::newRow("not declared: cut") << 0;
    }
    void aSqueezedColumnKeepsTheLeastWidthOfItsElement()
    {
        QFETCH(int, minimum);
        FakeListPage page;
        // A short heading, so that the heading's own width cannot be what keeps the column wide.
        page.columns.last() = QStringLiteral("Bild");
        // The long texts ask for more than the narrow window has, which makes the table squeeze
        // its columns.
        for (int i = 0; i < 3; ++i)
            page.rows.append({QStringLiteral("K-%1 mit einer langen Nummer").arg(i),
                              QStringLiteral("Kundin %1 mit einem sehr langen Namen").arg(i),
                              QStringLiteral("Mönchengladbach-Rheydt Hauptstraße"),
                              {}});
        page.state = {0, 3, {}, false};
        page.actionMinimum = minimum;
        page.actionWidget = [](QWidget *parent) {
            // Fixed in size, so it is cut off when the column is too narrow instead of giving way;
            // the cut can then be seen in its visible region.
            auto *element = new ProbeElement(QSize(120, 28), false, parent);
            element->setObjectName(QStringLiteral("rowActionElement"));
            return element;
        };
        auto table = showTable(page);
        QVERIFY(table);
        table->resize(520, 800);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        const int column = view->model()->columnCount() - 1;
        // The texts are cut: the table is squeezed.
        QTRY_VERIFY(view->columnWidth(1) < QFontMetrics(view->font()).horizontalAdvance(page.rows[0][1]));
        settleTable();
        // The name narrows the search to the elements under test: the class has no Q_OBJECT, so
        // the type alone would match other widgets too.
        const auto elements = table->findChildren<ProbeElement *>(QStringLiteral("rowActionElement"));
        QCOMPARE(elements.size(), 3);
        for (ProbeElement *element : elements) {
            // The visible region is in the element's own coordinates, so an element that is not
            // clipped has a region equal to its rect().
            const QRect shown = element->visibleRegion().boundingRect();
            if (minimum > 0) {
                QVERIFY2(view->columnWidth(column) >= minimum, qPrintable(QString::number(view->columnWidth(column))));
                QCOMPARE(shown, element->rect());
            } else {
                QVERIFY(shown.width() < element->width());
            }
        }
    }

    // A new page (or a refresh) takes over the cell widgets of the rows it leaves rather than build them
    // again: each shows and acts on its new row, Tab walks them in the order it walks new ones, the
    // page looks as a table built for it shows it, and those no row took are gone once it is built.
    // While the next page loads, the kept widgets are neither shown nor found by their names.
    void aNewPageTakesOverTheCellWidgets_data()
    {
        // The pairs cover equal, shrinking and growing pages, and both directions between a page
        // shorter than the view and one longer. In the long ones some rows have no widget at
        // first.
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("as many rows") << 8 << 8;
        QTest::newRow("fewer rows") << 8 << 3;
        QTest::newRow("more rows") << 3 << 8;
        QTest::newRow("from a few rows to more than the view") << 4 << 25;
        QTest::newRow("from more than the view to a few rows") << 25 << 3;
    }

    void aNewPageTakesOverTheCellWidgets()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        FakeListPage page;
        page.actionReuseKey = u"rowAction"_s;
        // Copies the row, so a click names the record the button was bound to last. On a button
        // taken over, the new action has to replace the old one; a leftover would add a second
        // entry to the log.
        page.actionBind = [&page](QWidget *widget, int record) {
            auto *button = static_cast<QToolButton *>(widget);
            const QStringList row = page.rows.at(record);
            button->setText(row.at(1));
            setClickAction(button, [&page, row] { page.calls.append(u"tap "_s + row.at(0)); });
        };
        page.fill(before);
        page.state = {0, 100, {}, false};
        auto table = showTable(page);
        QVERIFY(table);
        settleTable();
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        // Searches by name, which leaves out widgets kept for later, since those have lost their
        // name.
        const auto rowButtons = [view] {
            return view->viewport()->findChildren<QToolButton *>(u"rowActionButton"_s);
        };
        // The pointers are remembered to tell taken-over buttons from new ones later.
        const QList<QToolButton *> first = rowButtons();
        QVERIFY(!first.isEmpty());

        page.state.loading = true;
        table->refresh();
        settleTable();
        // Searched by name there is nothing, but searched by type the same number is still there:
        // the buttons are put aside, not deleted, and none of them is visible.
        QVERIFY(rowButtons().isEmpty());
        const QList<QToolButton *> kept = view->viewport()->findChildren<QToolButton *>();
        QCOMPARE(kept.size(), first.size());
        QVERIFY(std::none_of(kept.cbegin(), kept.cend(), [](QToolButton *button) { return button->isVisible(); }));

        // The new records start at 25, so each text differs from before and a button that was not
        // bound again would give itself away.
        page.fill(after, 25);
        page.state = {25, 100, {}, false};
        table->refresh();
        settleTable();
        const QList<QToolButton *> now = rowButtons();

        // A table shown while the page loads and then given its rows, as the first one was.
        FakeListPage freshPage;
        freshPage.actionReuseKey = page.actionReuseKey;
        // The copied function still reads its texts from the first page, not from freshPage. That
        // works because both pages hold the same rows when this table gets its own.
        freshPage.actionBind = page.actionBind;
        // Starts in the loading state, so this table too gets its rows in a refresh and builds
        // each widget anew.
        freshPage.state = {0, 0, {}, true};
        auto fresh = showTable(freshPage);
        QVERIFY(fresh);
        freshPage.rows = page.rows;
        freshPage.state = page.state;
        fresh->refresh();
        settleTable();
        auto *freshView = child<QTableView>(fresh.get(), QStringLiteral("recordsTable"));
        QCOMPARE(now.size(), freshView->viewport()->findChildren<QToolButton *>(u"rowActionButton"_s).size());
        // Nothing kept that no row took.
        QCOMPARE(view->viewport()->findChildren<QToolButton *>().size(), now.size());
        // Compares addresses without touching the objects, since some of the first buttons may be
        // gone. As many as possible have to come back: from 8 to 3 rows three are taken, and from
        // 3 to 8 again three, with five new ones.
        const auto taken =
            std::count_if(now.cbegin(), now.cend(), [&first](QToolButton *button) { return first.contains(button); });
        QCOMPARE(taken, qMin(first.size(), now.size()));

        const int column = view->model()->columnCount() - 1;
        // Each button is checked three ways: it lies in a row, it is the widget the view knows for
        // that cell, and it shows that row's record.
        for (QToolButton *button : now) {
            const int row = view->indexAt(button->geometry().center()).row();
            QVERIFY(row >= 0);
            QCOMPARE(view->indexWidget(view->model()->index(row, column)), button);
            QCOMPARE(button->text(), page.rows.at(row).at(1));
        }
        // Widgets taken over keep their old place in the focus chain unless the table puts them in
        // order, so the texts along Tab are compared with those of the new table.
        QCOMPARE(rowButtonTabOrder(table->window()), rowButtonTabOrder(fresh->window()));
        // Both viewports are compared pixel by pixel, which also catches leftovers of the old
        // page.
        QVERIFY(view->viewport()->grab().toImage() == freshView->viewport()->grab().toImage());

        page.calls.clear();
        // Row 0 now holds record 25, so its click must log K-1025 once, and nothing from the
        // record the button had before.
        static_cast<QToolButton *>(view->indexWidget(view->model()->index(0, column)))->click();
        QCOMPARE(page.calls, QStringList{u"tap K-1025"_s});
    }

    // A cell that is only looked at is drawn by the table rather than built: it shows the pixels its
    // widget would, where it would sit and as far as it would be cut, fixed in size or giving way.
    void drawnElementsLookAsTheirWidgets_data()
    {
        // The rows cover the places an element can have, a size that fits or is too wide or too
        // high, and both ways of dealing with too little room: being cut off or giving way.
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("shrinks");
        QTest::addColumn<int>("columnWidth"); // 0: fitted
        const int middle = int(Qt::AlignCenter);
        const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
        const int right = int(Qt::AlignRight | Qt::AlignVCenter);
        QTest::newRow("centred") << middle << QSize(28, 20) << false << 0;
        QTest::newRow("at the left") << left << QSize(28, 20) << false << 0;
        QTest::newRow("at the right") << right << QSize(28, 20) << false << 0;
        QTest::newRow("fixed, wider than its margins") << middle << QSize(60, 28) << false << 70;
        QTest::newRow("fixed at the left, wider than its margins") << left << QSize(60, 28) << false << 70;
        QTest::newRow("fixed at the right, wider than its margins") << right << QSize(60, 28) << false << 70;
        QTest::newRow("fixed, wider than its cell") << middle << QSize(120, 28) << false << 60;
        // The height is tested apart from the width: at 70 px the element is to be higher than a
        // row, while the fitted column has room for its 30 px.
        QTest::newRow("fixed, higher than its cell") << left << QSize(30, 70) << false << 0;
        QTest::newRow("giving way, fits") << middle << QSize(40, 22) << true << 0;
        QTest::newRow("giving way, wider than its cell") << middle << QSize(120, 28) << true << 60;
        QTest::newRow("giving way at the left") << left << QSize(120, 28) << true << 60;
        QTest::newRow("giving way, higher than its cell") << middle << QSize(30, 70) << true << 0;
    }

    void drawnElementsLookAsTheirWidgets()
    {
        QFETCH(int, alignment);
        QFETCH(QSize, size);
        QFETCH(bool, shrinks);
        QFETCH(int, columnWidth);
        // Builds the same table twice, once with widgets and once drawn, and returns its picture.
        // It reports trouble as a null image, because the check macros return without a value and
        // cannot be used in a function that returns one.
        const auto grab = [&](bool drawn) {
            FakeListPage page;
            page.fill(3);
            page.state = {0, 3, {}, false};
            page.actionAlignment = Qt::Alignment(alignment);
            page.actionWidth = columnWidth;
            page.actionWidget = [size, shrinks](QWidget *parent) -> QWidget * {
                return new ProbeElement(size, shrinks, parent);
            };
            // The widget builder stays set here too. The drawing has to win over it, which the
            // count of widgets below proves.
            if (drawn) {
                page.actionPaint = paintProbe;
                page.actionPaintSize = size;
                page.actionPaintShrinks = shrinks;
            }
            auto table = showTable(page);
            if (!table)
                return QImage();
            auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
            // Fitted to the shown table's final width; the rows around the view are built a turn later.
            table->refresh();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QList<QWidget *> children = view->viewport()->findChildren<QWidget *>();
            // ProbeElement has no Q_OBJECT, so a search by its type would find each plain widget
            // as well; dynamic_cast tells them apart.
            const auto probes = std::count_if(children.cbegin(), children.cend(), [](QWidget *widget) {
                return dynamic_cast<ProbeElement *>(widget) != nullptr;
            });
            // Three rows need three widgets, or none when drawn. Without this check two pictures
            // made the same way would be equal and prove nothing.
            if (probes != (drawn ? 0 : 3))
                return QImage();
            return view->viewport()->grab().toImage();
        };
        // Each picture is checked for null first, since two null images would count as equal.
        const QImage built = grab(false);
        QVERIFY(!built.isNull());
        const QImage drawn = grab(true);
        QVERIFY(!drawn.isNull());
        QCOMPARE(drawn.size(), built.size());
        QVERIFY(drawn == built);
    }

    // The table fills itself in the list panel's colour (so that a change of its rows repaints the rows
    // alone): below the rows it shows what the panel shows beside it, in either mode.
    void theTableShowsThePanelUnderIt_data() { lightAndDarkRows(); }

    void theTableShowsThePanelUnderIt()
    {
        QFETCH(bool, dark);
        Theme::instance().setDarkMode(dark);
        FakeListPage page;
        page.fill(2);
        page.state = {0, 2, {}, false};
        auto table = showTable(page);
        QVERIFY(table);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        auto *panel = child<QWidget>(table.get(), QStringLiteral("listPanel"));
        const QImage shown = table->grab().toImage();
        // The viewport in the coordinates of the whole table, because the picture is taken of the
        // table and not of the view.
        const QRect viewport(view->viewport()->mapTo(table.get(), QPoint()), view->viewport()->size());
        const QPoint belowTheRows(viewport.center().x(), viewport.bottom() - 4);
        // Makes sure the point really lies under the last row, where rowAt() gives -1; on a row
        // the comparison would be about the row's colour.
        QVERIFY(view->rowAt(belowTheRows.y() - viewport.top()) < 0);
        // Four pixels left of the viewport, at the same height, and checked to lie inside the
        // panel.
        const QPoint besideTheTable(viewport.left() - 4, belowTheRows.y());
        QVERIFY(panel->geometry().contains(besideTheTable));
        QCOMPARE(shown.pixelColor(belowTheRows), shown.pixelColor(besideTheTable));
        // The equality above would also hold if both were wrong in the same way, so the colour
        // itself is compared as well.
        QCOMPARE(shown.pixelColor(belowTheRows), shadowBoxFill());
    }

    // A page that refuses new records gets a greyed button, and a click on it must not reach the
    // page.
    void addButtonFollowsCanAdd_data()
    {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("allowed") << true << strings({"addElement none"});
        QTest::newRow("page in error") << false << QStringList();
    }
    void addButtonFollowsCanAdd()
    {
        QFETCH(bool, allowed);
        QFETCH(QStringList, calls);
        FakeListPage page;
        page.addAllowed = allowed;
        DataTableOptions options = customers();
        // The word given here replaces the noun on the button, and "anlegen" is still added to it.
        options.addText = QStringLiteral("Lieferung");
        auto table = showTable(page, options);
        QVERIFY(table);
        auto *add = child<ContainerIconButton>(table.get(), QStringLiteral("addButton"));
        QCOMPARE(add->label(), QStringLiteral("Lieferung anlegen"));
        // Colour and click are checked together, so the button cannot look active and do nothing,
        // or the other way round.
        QCOMPARE(add->effectiveBackground(), allowed ? themeColors().primary : themeColors().disabled);
        QTest::mouseClick(add, Qt::LeftButton);
        QCOMPARE(page.calls, calls);
    }

    // The title option changes the heading alone. The count below it keeps to the noun's plural,
    // with the filter word in front.
    void headings_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("filterText");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("count");
        QTest::newRow("defaults") << QString() << QString() << "Aufträge"
                                  << "Aufträge (12)";
        QTest::newRow("filter word") << "Reparaturen"
                                     << "Offene"
                                     << "Reparaturen"
                                     << "Offene Aufträge (12)";
    }
    void headings()
    {
        QFETCH(QString, title);
        QFETCH(QString, filterText);
        QFETCH(QString, heading);
        QFETCH(QString, count);
        FakeListPage page;
        // The page has no rows, yet the count says 12: the number comes from the state and not
        // from the records in view.
        page.state.totalDocumentCount = 12;
        DataTableOptions options{.noun = {.singular = QStringLiteral("Auftrag"), .plural = QStringLiteral("Aufträge")}};
        if (!title.isEmpty())
            options.title = title;
        if (!filterText.isEmpty())
            options.filterText = filterText;
        auto table = showTable(page, options);
        QVERIFY(table);
        QCOMPARE(child<QLabel>(table.get(), QStringLiteral("titleLabel"))->text(), heading);
        QCOMPARE(child<QLabel>(table.get(), QStringLiteral("countLabel"))->text(), count);
    }

    void reloadAsksForTheSamePage()
    {
        FakeListPage page;
        page.state = {50, 80, QStringLiteral("ab"), false};
        auto table = showTable(page);
        QVERIFY(table);
        QTest::mouseClick(child(table.get(), QStringLiteral("reloadButton")), Qt::LeftButton);
        // The page is told of the reload first and is then asked for the same offset and search
        // text, so a reload neither jumps to the first page nor drops the search.
        QCOMPARE(page.calls, QStringList({QStringLiteral("onReload"), QStringLiteral("changePage 50 'ab'")}));
    }

    // Back arrow and menu button lead to the same signal; which of them is there depends on the
    // options. With neither option set, neither is built.
    void leadingArrowLeadsToTheSettings_data()
    {
        QTest::addColumn<bool>("backButton");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<QString>("button");
        QTest::newRow("back arrow") << true << false << "backButton";
        QTest::newRow("menu on the narrow layout") << false << true << "menuButton";
        QTest::newRow("nothing on the desktop") << false << false << QString();
    }
    void leadingArrowLeadsToTheSettings()
    {
        QFETCH(bool, backButton);
        QFETCH(bool, narrow);
        QFETCH(QString, button);
        FakeListPage page;
        DataTableOptions options = customers();
        options.backButton = backButton;
        options.narrowLayout = narrow;
        auto table = showTable(page, options);
        QVERIFY(table);
        // Starts to listen before the click, since a spy records just the signals sent after it
        // was made.
        QSignalSpy settings(table.get(), &CustomDataTable::settingsRequested);
        // An empty name stands for no leading button at all, so there is nothing to click.
        if (button.isEmpty()) {
            QVERIFY(!child(table.get(), QStringLiteral("backButton")));
            QVERIFY(!child(table.get(), QStringLiteral("menuButton")));
            return;
        }
        QTest::mouseClick(child(table.get(), button), Qt::LeftButton);
        QCOMPARE(settings.count(), 1);
    }

    void narrowLayoutShowsCardsWithoutTheActionColumn()
    {
        FakeListPage page;
        page.fill(2);
        page.rows[1][2] = QString(); // a cell without text keeps its line, empty
        page.state = {0, 2, {}, false};
        DataTableOptions options = customers();
        options.narrowLayout = true;
        auto table = showTable(page, options);
        QVERIFY(table);
        // The table, the page counter and the reset button must not exist at all in this layout,
        // so null pointers are expected.
        QVERIFY(!child(table.get(), QStringLiteral("recordsTable")));
        QVERIFY(!child(table.get(), QStringLiteral("pageCounterButton")));
        QVERIFY(!child(table.get(), QStringLiteral("resetButton")));
        const auto cards = table->findChildren<QWidget *>(QStringLiteral("recordCard"));
        QCOMPARE(cards.size(), 2);
        const auto lines = cards.first()->findChildren<QWidget *>(QStringLiteral("cardLine"));
        // Four columns less the action column make three lines.
        QCOMPARE(lines.size(), 3);
        // The heading becomes a label with a colon and two spaces, and the value stands in a
        // second label beside it.
        QCOMPARE(lines.at(1)->findChildren<QLabel *>().first()->text(), QStringLiteral("Name:  "));
        QCOMPARE(lines.at(1)->findChild<QLabel *>(QStringLiteral("cardValue"))->text(), QStringLiteral("Kunde 0"));
        // The empty place on the second card still has its line as the third one, but without a
        // label in it, so the lines keep the same positions on each card.
        QVERIFY(!cards.last()->findChildren<QWidget *>(QStringLiteral("cardLine")).at(2)->findChild<QLabel *>());
        // A tap on a card opens its record, just as a tap on a row does in the wide layout.
        QTest::mouseClick(cards.last(), Qt::LeftButton);
        QCOMPARE(page.calls, QStringList({QStringLiteral("addElement 1")}));
    }

    // A cell's own text colour reaches its card line: the text is drawn in it.
    void cardLinesTakeTheCellsTextColour()
    {
        FakeListPage page;
        page.fill(1);
        page.placeColour = QColor(200, 0, 0);
        page.state = {0, 1, {}, false};
        DataTableOptions options = customers();
        options.narrowLayout = true;
        auto table = showTable(page, options);
        QVERIFY(table);
        const auto values = table->findChildren<QLabel *>(QStringLiteral("cardValue"));
        // The one card has three values, so index 2 is the place, the cell that FakeListPage gives
        // the colour.
        QCOMPARE(values.size(), 3);
        // Looks for a single pixel in exactly this colour. The smoothed edges of letters are mixed
        // with the background, but their inner pixels carry the pure colour.
        const auto drawnIn = [](QLabel *label, const QColor &colour) {
            const QImage image = label->grab().toImage();
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (image.pixelColor(x, y) == colour)
                        return true;
                }
            }
            return false;
        };
        QVERIFY(drawnIn(values.at(2), page.placeColour));
        // The name beside it must not have the colour, which proves that it stays with its own
        // cell.
        QVERIFY(!drawnIn(values.at(1), page.placeColour));
    }

    void statisticTilesNeedLoadedStatistics()
    {
        FakeListPage page;
        auto table = showTable(page);
        QVERIFY(table);
        // The row stays hidden after a tile was added, so that no tile shows before its figures
        // are there; it needs the explicit call below.
        table->addStatisticWidget(new QLabel(QStringLiteral("Umsatz")));
        auto *row = child(table.get(), QStringLiteral("statisticRow"));
        QVERIFY(!row->isVisible());
        table->setStatisticsAvailable(true);
        QVERIFY(row->isVisible());
    }

    void theCornerBetweenTheScrollBarsShowsNothing_data() { lightAndDarkRows(); }
    // A table that scrolls both ways leaves the square between its scroll bars as the panel it lies on.
    // Runs last: it styles the whole test application as the program does.
    void theCornerBetweenTheScrollBarsShowsNothing()
    {
        QFETCH(bool, dark);
        styleAsTheProgram(dark);
        FakeListPage page;
        page.fill(25);
        page.columns = {QStringLiteral("Nr."), QStringLiteral("Name"), QStringLiteral("Ort"),
                        QStringLiteral("Aktionen")};
        // As wide as the window itself, so together with the other columns it forces a horizontal
        // scroll bar. The 25 rows force the vertical one.
        page.actionWidth = 600;
        page.state = {0, 25, {}, false};
        auto table = showTable(page);
        QVERIFY(table);
        table->resize(600, 500);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        QScrollBar *across = view->horizontalScrollBar();
        QScrollBar *down = view->verticalScrollBar();
        QTRY_VERIFY(across->isVisible() && down->isVisible());
        // The square starts at the left edge of the vertical bar and the top edge of the
        // horizontal one, and is as wide and as high as the bars are thick.
        const QRect corner(QPoint(down->mapTo(table.get(), QPoint()).x(), across->mapTo(table.get(), QPoint()).y()),
                           QSize(down->width(), across->height()));
        const QImage shown = table->grab().toImage();
        // Beside it, under the last row, the table is the panel.
        const QColor panel = groundColour(shown, corner.translated(-corner.width() - 4, -corner.height() - 4));
        QCOMPARE(groundColour(shown, corner), panel);
        // The contrast of two equal colours is 1, so a value under 1.1 means that nothing visible
        // is drawn in the square.
        QVERIFY2(inkContrast(shown, corner, panel) < 1.1, "a mark in the corner");
        Theme::instance().reset();
    }

    // The table draws its cells' texts itself: each cell shows the pixels the style's drawing of the item
    // would, its text in its place and colour, bold, aligned at the right or cut short with an ellipsis,
    // on a plain and on a coloured row. Styles the whole test application as the program does.
    void cellTextsLookAsTheStyleDrawsThem_data() { lightAndDarkRows(); }

    void cellTextsLookAsTheStyleDrawsThem()
    {
        QFETCH(bool, dark);
        styleAsTheProgram(dark);
        FakeListPage page;
        page.fill(3);
        // Too long for its column at this width, which brings the ellipsis into the comparison.
        page.rows[1][1] = u"Kunde mit einem sehr langen Namen, der nicht in seine Spalte passt"_s;
        page.boldNumbers = true;
        page.placeAlignment = Qt::AlignRight | Qt::AlignVCenter;
        page.placeColour = QColor(0xc6, 0x28, 0x28);
        // A strong green without transparency on the last row, so its texts need the contrasting
        // colour; the place column keeps its own.
        page.colours.insert(2, QColor(0x2e, 0x7d, 0x32));
        page.state = {0, 3, {}, false};
        auto table = showTable(page);
        QVERIFY(table);
        auto *view = child<QTableView>(table.get(), QStringLiteral("recordsTable"));
        const QImage shown = view->viewport()->grab().toImage();
        QStyle *style = view->style();
        for (int row = 0; row < 3; ++row) {
            // Leaves out the action column, which holds a widget and no text.
            for (int column = 0; column < 3; ++column) {
                const QModelIndex index = view->model()->index(row, column);
                const QRect cell = view->visualRect(index);
                // The option is filled by hand from what the page was given, not taken from the
                // table, so the expected picture does not depend on the code under test.
                QStyleOptionViewItem option;
                option.initFrom(view);
                // Starts at the origin, because the cell is painted into an image of its own and
                // not into the view.
                option.rect = QRect(QPoint(), cell.size());
                option.widget = view;
                option.features = QStyleOptionViewItem::HasDisplay;
                option.text = page.rows.at(row).at(column);
                option.font = view->font();
                // Bold type is wider, so the metrics have to be made after the font is set;
                // otherwise the text would be cut at the wrong place.
                option.font.setBold(column == 0);
                option.fontMetrics = QFontMetrics(option.font);
                option.displayAlignment = column == 2 ? page.placeAlignment : Qt::AlignLeft | Qt::AlignVCenter;
                option.textElideMode = Qt::ElideRight;
                // Depends on the style in use, so the style is asked for it.
                option.showDecorationSelected =
                    style->styleHint(QStyle::SH_ItemView_ShowDecorationSelected, nullptr, view);
                // A cell's own colour first, then the colour that reads on a coloured row, else the theme's.
                const QColor rowInk = page.colours.contains(row) ? Theme::contrastingText(page.colours.value(row))
                                                                 : themeColors().onSurface;
                option.palette.setColor(QPalette::Text, column == 2 ? page.placeColour : rowInk);
                // The row's own fill, taken beside the text; the rule under the row is left out.
                QImage expected(cell.width(), cell.height() - 1, shown.format());
                // One pixel inside the corner lies the row's fill. Taking it from the picture
                // keeps this comparison to the text alone; the fills have tests of their own.
                expected.fill(shown.pixelColor(cell.topLeft() + QPoint(1, 1)));
                {
                    // The inner block ends the painter before the image is read; an image should
                    // not be compared while it is still being painted on.
                    QPainter painter(&expected);
                    style->drawControl(QStyle::CE_ItemViewItem, &option, &painter, view);
                }
                // Cut to the height of the expected image, one pixel less than the cell, so the
                // rule under the row does not count as a difference.
                const QImage drawn = shown.copy(cell.adjusted(0, 0, 0, -1));
                // The message names the cell, because one data row covers nine of them.
                QVERIFY2(drawn == expected, qPrintable(u"row %1, column %2"_s.arg(row).arg(column)));
            }
        }
        // The long name is cut short: the ellipsis, not its end, is drawn.
        QVERIFY(view->visualRect(view->model()->index(1, 1)).width() <
                QFontMetrics(view->font()).horizontalAdvance(page.rows.at(1).at(1)));
        Theme::instance().reset();
    }
};

MORVANTIS_TEST(CustomDataTableTest)
#include "custom_data_table_test.moc"
