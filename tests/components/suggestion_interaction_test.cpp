#include <QTest>

#include "components/suggestion_interaction.h"
#include "support/test_main.h"

namespace {

using Event = SuggestionInteraction::Event;
using Kind = SuggestionInteraction::Event::Kind;
using Report = SuggestionInteraction::Effects::Report;

// A choice field and the page around it, as a page with a list of options treats it: a choice or what
// leaving reports is stored, typing over a choice clears it, and once left the field shows what is
// stored. The source offers the options that hold the typed text and answers at once, unless a step
// holds the answer back.
class ChoicePage {
public:
    ChoicePage(QStringList options, std::optional<QString> stored)
        : m_options(std::move(options))
        , m_stored(std::move(stored))
    {
        m_field.text = m_stored.value_or(QString());
        m_field.holds = SuggestionInteraction::Holds::option;
    }

    std::optional<QString> stored() const { return m_stored; }
    QString shown() const { return m_field.text; }
    // What the field's choose and focus-lost actions handed over; "<nichts>" for an explicit none.
    QStringList taken() const { return m_taken; }

    // One step of the hand and the keys: "focus", "type Fr", "typeSlowly Fr" (left or Enter before
    // the pause after typing), "pause" (after "typeSlowly": the search goes out, its answer waits), "answer"
    // (to the search Enter or the pause sent), "erase", "down", "up", "hover 1" (the pointer moves
    // over row 1), "rest 1" (row 1 comes under the resting pointer), "away" (the pointer moves off the list), "slip"
    // (the pointer moves where the field does not see it: onto a row's delete icon, or off the field), "press
    // 1", "release 1", "reload", "enter", "escape", "tab", "backtab", "click" (on the next field).
    void step(const QString &step)
    {
        const QString verb = step.section(u' ', 0, 0);
        const QString argument = step.section(u' ', 1);
        if (verb == u"focus") {
            feed({.kind = Kind::focusGained, .pointer = m_pointer});
        } else if (verb == u"type" || verb == u"typeSlowly") {
            m_slow = verb == u"typeSlowly";
            // Focusing selects the whole text: the first key replaces it.
            const QString text = m_typedSinceFocus ? m_field.text + argument : argument;
            m_typedSinceFocus = true;
            edit(text);
        } else if (verb == u"erase") {
            edit(m_field.text.chopped(1));
        } else if (verb == u"pause") {
            feed({.kind = Kind::paused});
        } else if (verb == u"answer") {
            m_slow = false;
            answer();
        } else if (verb == u"down" || verb == u"up" || verb == u"enter" || verb == u"escape") {
            const Kind kind = verb == u"down"    ? Kind::arrowDown
                              : verb == u"up"    ? Kind::arrowUp
                              : verb == u"enter" ? Kind::enter
                                                 : Kind::escape;
            feed({.kind = kind, .pointer = m_pointer});
        } else if (verb == u"hover" || verb == u"away") {
            m_pointer += QPoint(0, 7);
            feed({.kind = Kind::pointer, .row = verb == u"away" ? -1 : argument.toInt(), .pointer = m_pointer});
        } else if (verb == u"slip") {
            m_pointer += QPoint(0, 7);
        } else if (verb == u"rest") {
            feed({.kind = Kind::pointer, .row = argument.toInt(), .pointer = m_pointer});
        } else if (verb == u"press" || verb == u"release") {
            feed({.kind = verb == u"press" ? Kind::pressed : Kind::released, .row = argument.toInt()});
        } else if (verb == u"reload") {
            feed({.kind = Kind::reload, .pointer = m_pointer});
        } else if (verb == u"tab" || verb == u"backtab" || verb == u"click") {
            const auto leave = verb == u"tab"       ? SuggestionInteraction::Leave::tab
                               : verb == u"backtab" ? SuggestionInteraction::Leave::backtab
                                                    : SuggestionInteraction::Leave::click;
            if (leave == SuggestionInteraction::Leave::click)
                feed({.kind = Kind::tappedOutside});
            feed({.kind = Kind::left, .leave = leave});
            m_typedSinceFocus = false;
        } else {
            QTest::qFail(qPrintable(QStringLiteral("unknown step ") + step), __FILE__, __LINE__);
        }
    }

private:
    void edit(const QString &text)
    {
        // Typing over a choice clears it at once.
        m_stored.reset();
        feed({.kind = Kind::edited, .text = text, .pointer = m_pointer});
        // The pause after typing passes and the search goes out.
        if (!m_slow)
            feed({.kind = Kind::paused});
    }

    QStringList offered(const QString &query) const
    {
        QStringList rows;
        for (const QString &option : m_options) {
            if (option.contains(query, Qt::CaseInsensitive))
                rows.append(option);
        }
        return rows;
    }

    // Answers the newest search with the text it was asked with; the field judges an answer that comes
    // after it was left.
    void answer()
    {
        feed({.kind = Kind::listLoaded, .query = m_asked, .rows = offered(m_asked), .pointer = m_pointer});
    }

    void take(int row, const QStringList &rows)
    {
        if (row >= 0 && row < rows.size()) {
            m_stored = rows.at(row);
            m_taken.append(rows.at(row));
        } else {
            m_stored.reset();
            m_taken.append(QStringLiteral("<nichts>"));
        }
    }

    void feed(const Event &event)
    {
        const QStringList rowsBefore = event.kind == Kind::listLoaded ? event.rows : m_field.rows;
        SuggestionInteraction::Step next = SuggestionInteraction::reduce(m_field, event);
        // A transition is a function of the state and the event alone.
        QCOMPARE(SuggestionInteraction::reduce(m_field, event).state, next.state);
        m_field = next.state;
        const SuggestionInteraction::Effects &effects = next.effects;
        if (effects.choose)
            take(*effects.choose, m_field.rows);
        if (effects.report == Report::row)
            take(effects.reportRow, rowsBefore);
        if (effects.search) {
            m_asked = *effects.search;
            if (!m_slow)
                answer();
        }
        // A choice field stores one of its options or nothing.
        QVERIFY(!m_stored || m_options.contains(*m_stored));
    }

    QStringList m_options;
    std::optional<QString> m_stored;
    SuggestionInteraction m_field;
    QStringList m_taken;
    QString m_asked;
    QPoint m_pointer{40, 60};
    bool m_slow = false;
    bool m_typedSinceFocus = false;
};

// "focus, type Fr, tab": the steps of a row, what its actions took, the rows of a list.
QStringList list(const char *items)
{
    QStringList parts = QString::fromUtf8(items).split(u',', Qt::SkipEmptyParts);
    for (QString &part : parts)
        part = part.trimmed();
    return parts;
}

const QStringList salutations{QStringLiteral("Herr"), QStringLiteral("Frau"), QStringLiteral("Divers")};
const QStringList conditions{QStringLiteral("Gebraucht"), QStringLiteral("Gebrochen"), QStringLiteral("Neu")};
const QStringList colours{QStringLiteral("Blau"), QStringLiteral("Schwarz"), QStringLiteral("Weiß")};

} // namespace

class SuggestionInteractionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row: the options, what is stored before, the worker's steps, then what the field shows after
    // leaving, what its actions took and what a save stores.
    void leavingTakesWhatTheWorkerChose_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<std::optional<QString>>("before");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<std::optional<QString>>("stored");
        const std::optional<QString> none;
        const auto text = [](const char *value) {
            return std::optional(QString::fromUtf8(value));
        };
        const QString nothing = QStringLiteral("<nichts>");

        QTest::newRow("hand crosses the list to the next field: click")
            << conditions << none << list("focus, type Geb, hover 0, hover 1, away, click")
            << QStringLiteral("Gebraucht") << list("Gebraucht") << text("Gebraucht");
        QTest::newRow("hand crosses the list to the next field: Tab")
            << conditions << none << list("focus, type Geb, hover 1, away, tab") << QStringLiteral("Gebraucht")
            << list("Gebraucht") << text("Gebraucht");
        QTest::newRow("hand rests on a row, then Tab: the row shown highlighted")
            << conditions << none << list("focus, type Geb, hover 1, tab") << QStringLiteral("Gebrochen")
            << list("Gebrochen") << text("Gebrochen");
        QTest::newRow("Fr, hand crosses the list to the next field")
            << salutations << none << list("focus, type Fr, hover 0, away, click") << QStringLiteral("Frau")
            << list("Frau") << text("Frau");
        QTest::newRow("He, straight to the next field") << salutations << none << list("focus, type He, click")
                                                        << QStringLiteral("Herr") << list("Herr") << text("Herr");
        QTest::newRow("Shift+Tab takes the typed match") << salutations << none << list("focus, type He, backtab")
                                                         << QStringLiteral("Herr") << list("Herr") << text("Herr");
        QTest::newRow("typing over a chosen option") << salutations << text("Frau") << list("focus, type He, tab")
                                                     << QStringLiteral("Herr") << list("Herr") << text("Herr");
        QTest::newRow("typed, then erased") << salutations << text("Frau") << list("focus, type F, erase, tab")
                                            << QString() << QStringList{nothing} << none;
        QTest::newRow("typed what no option holds")
            << salutations << none << list("focus, type zzq, tab") << QString() << QStringList{nothing} << none;
        QTest::newRow("W: the option that begins with it before one that holds it")
            << colours << none << list("focus, type W, tab") << QStringLiteral("Weiß") << list("Weiß") << text("Weiß");
        QTest::newRow("left before the answer to the typed text")
            << salutations << none << list("focus, typeSlowly Fr, tab, answer") << QStringLiteral("Frau")
            << list("Frau") << text("Frau");
        QTest::newRow("a press without movement in the field, then Tab")
            << salutations << text("Divers") << list("focus, press -1, release -1, tab") << QStringLiteral("Divers")
            << QStringList{} << text("Divers");
        QTest::newRow("a press and release on a row under the resting pointer chooses it")
            << salutations << none << list("focus, rest 1, press 1, release 1, tab") << QStringLiteral("Frau")
            << list("Frau") << text("Frau");
        QTest::newRow("a press on a row, released off it, chooses nothing")
            << salutations << none << list("focus, hover 1, press 1, release -1, tab") << QString() << QStringList{}
            << none;
        QTest::newRow("the list opens under the resting pointer, then Tab")
            << salutations << text("Divers") << list("focus, rest 0, tab") << QStringLiteral("Divers") << QStringList{}
            << text("Divers");
        QTest::newRow("the list opens under the resting pointer, Fr, then Tab")
            << salutations << none << list("focus, rest 0, type Fr, rest 0, tab") << QStringLiteral("Frau")
            << list("Frau") << text("Frau");
        QTest::newRow("Enter on an untouched field")
            << salutations << none << list("focus, enter, tab") << QString() << QStringList{} << none;
        QTest::newRow("Enter on an untouched field that holds a choice")
            << salutations << text("Divers") << list("focus, enter, click") << QStringLiteral("Divers") << QStringList{}
            << text("Divers");
        QTest::newRow("Enter on a typed field") << salutations << none << list("focus, type Fr, enter, tab")
                                                << QStringLiteral("Frau") << list("Frau") << text("Frau");
        QTest::newRow("Enter before the answer to the typed text")
            << salutations << none << list("focus, typeSlowly He, enter, answer, tab") << QStringLiteral("Herr")
            << list("Herr") << text("Herr");
        QTest::newRow("Enter after an arrow key") << salutations << none << list("focus, down, enter, tab")
                                                  << QStringLiteral("Frau") << list("Frau") << text("Frau");
        QTest::newRow("Enter takes the row under a pointer that moved there")
            << salutations << none << list("focus, type r, hover 1, enter, tab") << QStringLiteral("Frau")
            << list("Frau") << text("Frau");
        QTest::newRow("Escape on an untouched field") << salutations << text("Herr") << list("focus, escape, tab")
                                                      << QStringLiteral("Herr") << QStringList{} << text("Herr");
        QTest::newRow("Escape on a typed field")
            << salutations << none << list("focus, type Fr, escape, tab") << QString() << QStringList{nothing} << none;
        QTest::newRow("arrow down, then Tab") << salutations << none << list("focus, down, tab")
                                              << QStringLiteral("Frau") << list("Frau") << text("Frau");
        QTest::newRow("arrow down, up, then the hand crosses the list")
            << salutations << none << list("focus, down, down, up, hover 2, away, click") << QStringLiteral("Frau")
            << list("Frau") << text("Frau");
        QTest::newRow("Escape after typing an option in full")
            << salutations << none << list("focus, type frau, escape, tab") << QStringLiteral("Frau") << list("Frau")
            << text("Frau");
        QTest::newRow("Escape within the pause after typing an option in full")
            << salutations << none << list("focus, typeSlowly Frau, escape, tab, answer") << QStringLiteral("Frau")
            << list("Frau") << text("Frau");
        QTest::newRow("Up that cannot move the highlight touches nothing")
            << salutations << text("Divers") << list("focus, up, tab") << QStringLiteral("Divers") << QStringList{}
            << text("Divers");
        QTest::newRow("the rows after a reload do not highlight under the resting pointer, Enter")
            << conditions << none << list("focus, type Geb, hover 1, reload, rest 1, enter, tab")
            << QStringLiteral("Gebraucht") << list("Gebraucht") << text("Gebraucht");
        QTest::newRow("a row deleted by its icon: the next row moves under the pointer, not highlighted, Enter")
            << conditions << none << list("focus, type Geb, hover 1, slip, reload, rest 1, enter, tab")
            << QStringLiteral("Gebraucht") << list("Gebraucht") << text("Gebraucht");
        QTest::newRow("the list opens under a pointer the hand moved while it was closed, Enter")
            << conditions << none << list("focus, typeSlowly Geb, pause, slip, answer, rest 1, enter, tab")
            << QStringLiteral("Gebraucht") << list("Gebraucht") << text("Gebraucht");
        QTest::newRow("the list reloads while the pointer rests over it")
            << conditions << none << list("focus, type Geb, hover 1, reload, rest 1, tab")
            << QStringLiteral("Gebraucht") << list("Gebraucht") << text("Gebraucht");
        QTest::newRow("a tap on a row, then leaving takes nothing more")
            << salutations << none << list("focus, type r, hover 1, press 1, release 1, click")
            << QStringLiteral("Frau") << list("Frau") << text("Frau");
        QTest::newRow("passed through twice") << salutations << text("Herr") << list("focus, tab, focus, click")
                                              << QStringLiteral("Herr") << QStringList{} << text("Herr");
    }
    void leavingTakesWhatTheWorkerChose()
    {
        QFETCH(QStringList, options);
        QFETCH(std::optional<QString>, before);
        QFETCH(QStringList, steps);
        QFETCH(QString, shown);
        QFETCH(QStringList, taken);
        QFETCH(std::optional<QString>, stored);
        ChoicePage page(options, before);
        for (const QString &step : std::as_const(steps)) {
            page.step(step);
            if (QTest::currentTestFailed())
                QFAIL(qPrintable(QStringLiteral("at step ") + step));
        }
        QCOMPARE(page.shown(), shown);
        QCOMPARE(page.taken(), taken);
        QCOMPARE(page.stored(), stored);
        // The field never shows a text that is not stored.
        QCOMPARE(page.shown(), page.stored().value_or(QString()));
    }

    void theBestMatchKeepsTheSourcesOrder_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("best");
        QTest::addColumn<SuggestionInteraction::Holds>("holds");
        const auto text = SuggestionInteraction::Holds::text;
        const auto option = SuggestionInteraction::Holds::option;
        const QStringList statuses = list("Angenommen, In Reparatur, Abgeholt");
        const QStringList devices{QStringLiteral("iPhone 12"), QStringLiteral("iPhone 13"),
                                  QStringLiteral("iPhone 13 Pro")};
        QTest::newRow("reads as typed, not the first") << devices << QStringLiteral(" iphone 13 ") << 1 << text;
        QTest::newRow("begins with it: the first of those") << devices << QStringLiteral("iPh") << 0 << text;
        QTest::newRow("one begins, an earlier one only holds it")
            << list("Schwarz, Weiß") << QStringLiteral("w") << 1 << text;
        QTest::newRow("found by the source's own rules: its first")
            << list("10001 Jürgen Müller, 10002 Anna Muster") << QStringLiteral("mu") << 0 << text;
        QTest::newRow("no text: the first") << devices << QString() << 0 << text;
        QTest::newRow("no rows") << QStringList() << QStringLiteral("Nokia") << -1 << text;
        // A source that lists every option whatever was typed: only an option that holds the text counts.
        QTest::newRow("option: holds the text") << statuses << QStringLiteral("repara") << 1 << option;
        QTest::newRow("option: begins before holding") << statuses << QStringLiteral("a") << 0 << option;
        QTest::newRow("option: none holds it") << statuses << QStringLiteral("zzq") << -1 << option;
        QTest::newRow("option: no text, the first") << statuses << QString() << 0 << option;
    }
    void theBestMatchKeepsTheSourcesOrder()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, typed);
        QFETCH(int, best);
        QFETCH(SuggestionInteraction::Holds, holds);
        QCOMPARE(SuggestionInteraction::bestMatch(rows, typed, holds), best);
    }
};

MORVANTIS_GUILESS_TEST(SuggestionInteractionTest)
#include "suggestion_interaction_test.moc"
