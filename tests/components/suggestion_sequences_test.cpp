// Thousands of random sequences of keys, pointer and answers (late, stale, never) through the field's
// rules, each on a field set up as a page sets up its kind: an option field whose source lists every
// option whatever is typed, a record picker with a none and a create row, and a free text with
// suggestions. The pointer also moves where the field does not see it (onto a row's delete icon). A page
// beside it stores what the field reports. After every step the rules are checked; a failing sequence
// prints its seed and steps.
//
// MORVANTIS_FIELD_SEQUENCE (a seed) replays one sequence; MORVANTIS_FIELD_SEQUENCES sets how many run.

#include <random>

#include <QTest>

#include "components/custom_text_field.h"
#include "components/form_fields.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

namespace {

using Holds = SuggestionInteraction::Holds;
using Event = SuggestionInteraction::Event;
using Kind = SuggestionInteraction::Event::Kind;
using Report = SuggestionInteraction::Effects::Report;

// What the source of a kind offers for a text.
QStringList offered(Holds holds, const QString &query)
{
    static const QStringList options{u"Angenommen"_s, u"In Reparatur"_s, u"Abgeholt"_s};
    static const QStringList records{u"10001 Koch"_s, u"10002 Kochmann"_s, u"10003 Wolff"_s};
    static const QStringList words{u"Display"_s, u"Displaybruch"_s, u"Akku"_s};
    if (holds == Holds::option)
        return options; // as a status source that ignores the text
    QStringList rows;
    for (const QString &row : holds == Holds::record ? records : words) {
        if (row.contains(query.trimmed(), Qt::CaseInsensitive))
            rows << row;
    }
    return rows;
}

// One field and the page around it, driven by random steps.
class Sequence {
public:
    Sequence(quint32 seed, const SuggestionInteraction &field)
        : m_random(seed)
        , m_field(field)
    {
    }

    // Runs the sequence; false (with `failure`) when a rule broke.
    bool run()
    {
        const int visits = 1 + pick(4);
        for (int visit = 0; visit < visits && m_failure.isEmpty(); ++visit)
            runVisit();
        return m_failure.isEmpty();
    }

    QString failure() const { return m_failure + u" after "_s + m_log.join(u", "_s); }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    void runVisit()
    {
        if (pick(6) == 0) {
            // The page gives the field what it holds (a stored record, an option it chose).
            const QStringList all = offered(m_field.holds, QString());
            m_stored = all.at(pick(int(all.size())));
            note(u"given "_s + *m_stored);
            feed({.kind = Kind::given, .text = *m_stored});
        }
        const std::optional<QString> storedBefore = m_stored;
        const QString shownBefore = m_field.text;
        note(u"focus"_s);
        m_resting = false;
        feed({.kind = Kind::focusGained, .pointer = m_pointer});
        bool touched = false;
        std::optional<QString> escapedWith;
        m_guess.reset();
        const int steps = pick(9);
        for (int i = 0; i < steps && m_failure.isEmpty(); ++i)
            step(touched, escapedWith);
        if (!m_failure.isEmpty())
            return;
        // What leaving must take when the list stands open, answered and touched: the highlighted row.
        std::optional<QString> expected;
        const int row = m_field.highlighted();
        if (m_field.listShown() && m_field.touched && !m_field.awaiting && row >= 0 && row < m_field.rows.size())
            expected = m_field.rows.at(row);
        const std::optional<QString> guess = m_guess ? std::optional(m_field.text) : std::nullopt;
        const int way = pick(3);
        note(way == 0 ? u"tab"_s : way == 1 ? u"backtab"_s : u"click"_s);
        if (way == 2)
            feed({.kind = Kind::tappedOutside});
        feed({.kind = Kind::left,
              .leave = way == 0   ? SuggestionInteraction::Leave::tab
                       : way == 1 ? SuggestionInteraction::Leave::backtab
                                  : SuggestionInteraction::Leave::click});
        // Answers still out come in some order; only the newest is the field's.
        while (!m_pending.isEmpty() && m_failure.isEmpty())
            answer(pick(2) == 0);
        if (!m_failure.isEmpty())
            return;
        if (m_field.choosing())
            return check(u"left choosing with no answer on its way"_s);
        if (!touched && (m_stored != storedBefore || m_field.text != shownBefore))
            return check(u"passed through untouched, now shows \""_s + m_field.text + u'"');
        if (escapedWith && !m_field.text.isEmpty() &&
            m_field.text.trimmed().compare(escapedWith->trimmed(), Qt::CaseInsensitive) != 0)
            return check(u"left after Escape with \""_s + *escapedWith + u"\", shows \""_s + m_field.text + u'"');
        // An option field takes by itself only an option that holds what was typed.
        if (guess && m_field.holds == Holds::option && !m_field.text.isEmpty() &&
            !m_field.text.contains(guess->trimmed(), Qt::CaseInsensitive))
            return check(u"left with \""_s + *guess + u"\" typed, took \""_s + m_field.text + u'"');
        if (expected && m_field.text != *expected && m_field.fillOnSelect)
            return check(u"left with \""_s + *expected + u"\" highlighted, shows \""_s + m_field.text + u'"');
        holdsWhatItShows();
    }

    void step(bool &touched, std::optional<QString> &escapedWith)
    {
        const int kind = pick(14);
        switch (kind) {
        case 0:
        case 1: {
            static const QStringList pieces{u"a"_s, u"Ko"_s, u"Dis"_s, u"repara"_s, u"zzq"_s, u"100"_s, u" "_s};
            const QString piece = pieces.at(pick(int(pieces.size())));
            // The first key after the focus came replaces the selected text.
            const QString text = m_typed ? m_field.text + piece : piece;
            note(u"type "_s + piece);
            edit(text);
            touched = true;
            escapedWith.reset();
            m_guess = text;
            break;
        }
        case 2:
            note(u"erase"_s);
            edit(m_field.text.chopped(qMin<qsizetype>(1, m_field.text.size())));
            touched = true;
            escapedWith.reset();
            m_guess = m_field.text;
            break;
        case 3:
        case 4: {
            const bool down = kind == 3;
            note(down ? u"down"_s : u"up"_s);
            const int before = m_field.highlighted();
            feed({.kind = down ? Kind::arrowDown : Kind::arrowUp, .pointer = m_pointer});
            if (m_field.highlighted() != before) {
                touched = true;
                escapedWith.reset();
                m_guess.reset();
            }
            break;
        }
        case 5:
            note(u"enter"_s);
            feed({.kind = Kind::enter, .pointer = m_pointer});
            // Enter that chose settles the field: what leaving takes after is nothing more.
            touched = touched || m_chose;
            escapedWith.reset();
            break;
        case 6:
            if (m_field.takesEscape()) {
                note(u"escape"_s);
                feed({.kind = Kind::escape, .pointer = m_pointer});
                if (!m_chose)
                    escapedWith = m_field.text;
            }
            break;
        case 7: {
            const int row = m_field.rowCount() > 0 ? pick(m_field.rowCount()) : -1;
            m_pointer += QPoint(0, 7);
            m_resting = false;
            note(u"hover "_s + QString::number(row));
            feed({.kind = Kind::pointer, .row = row, .pointer = m_pointer});
            if (m_field.hoverRow >= 0)
                m_guess.reset();
            if (row >= 0 && pick(3) == 0) {
                note(u"press"_s);
                feed({.kind = Kind::pressed, .row = row});
                feed({.kind = Kind::released, .row = row});
                touched = touched || m_chose;
                escapedWith.reset();
            }
            break;
        }
        case 8:
            m_pointer += QPoint(0, 7);
            m_resting = false;
            note(u"away"_s);
            feed({.kind = Kind::pointer, .row = -1, .pointer = m_pointer});
            break;
        case 9:
            note(u"pause"_s);
            feed({.kind = Kind::paused});
            break;
        case 10:
            if (!m_pending.isEmpty()) {
                const bool stale = pick(3) == 0;
                note(stale ? u"an older answer"_s : u"answer"_s);
                answer(stale);
            }
            break;
        case 11:
            note(u"reload"_s);
            feed({.kind = Kind::reload, .pointer = m_pointer});
            break;
        case 12:
            // The hand moves where the field does not see it: onto a row's delete icon, off the field.
            m_pointer += QPoint(0, 7);
            m_resting = false;
            note(u"slip"_s);
            break;
        case 13: {
            // A row comes under the pointer, or the pointer is seen again where it rests.
            const int row = m_field.rowCount() > 0 ? pick(m_field.rowCount()) : -1;
            note(u"rest "_s + QString::number(row));
            feed({.kind = Kind::pointer, .row = row, .pointer = m_pointer});
            if (m_resting && m_field.hoverRow >= 0)
                check(u"highlighted row "_s + QString::number(m_field.hoverRow) +
                      u", which came under the resting pointer"_s);
            break;
        }
        }
        m_chose = false;
    }

    void edit(const QString &text)
    {
        m_typed = true;
        // Typing over a choice lets go of it, as the pages do; a free text holds what is typed.
        m_stored = m_field.holds == Holds::text ? std::optional(text) : std::nullopt;
        feed({.kind = Kind::edited, .text = text, .pointer = m_pointer});
    }

    // The newest search's answer, or (stale) an older one the field must not take.
    void answer(bool stale)
    {
        const QString query = stale && m_pending.size() > 1 ? m_pending.first() : m_pending.last();
        if (stale && m_pending.size() > 1)
            m_pending.removeFirst();
        else
            m_pending.clear();
        // The field's own serial drops an answer to an earlier search while it has the focus.
        if (m_field.focused && stale && query != m_newest)
            return;
        feed({.kind = Kind::listLoaded, .query = query, .rows = offered(m_field.holds, query), .pointer = m_pointer});
    }

    void feed(const Event &event)
    {
        const QStringList rowsBefore = event.kind == Kind::listLoaded ? event.rows : m_field.rows;
        const SuggestionInteraction before = m_field;
        const SuggestionInteraction::Step next = SuggestionInteraction::reduce(m_field, event);
        m_field = next.state;
        // The rows came or changed under the pointer where it rests: until it moves they are not the hand's.
        if (m_field.focused &&
            (event.kind == Kind::reload || (event.kind == Kind::listLoaded && before.asked && !m_field.asked)))
            m_resting = true;
        const SuggestionInteraction::Effects &effects = next.effects;
        if (event.kind == Kind::focusGained || event.kind == Kind::left)
            m_typed = false;
        if (effects.choose) {
            m_chose = true;
            take(*effects.choose, m_field.rows);
        }
        if (effects.report == Report::row)
            take(effects.reportRow, rowsBefore);
        if (effects.search) {
            m_pending << *effects.search;
            m_newest = *effects.search;
        }
        if (!m_field.focused && !m_field.choosing())
            holdsWhatItShows();
    }

    void take(int row, const QStringList &rows)
    {
        const bool noneRow = m_field.hasNoneRow && row == rows.size() + (m_field.hasCreateRow ? 1 : 0);
        if (row >= 0 && row < rows.size())
            m_stored = rows.at(row);
        else if (noneRow || m_field.holds != Holds::text)
            m_stored = m_field.holds == Holds::text ? std::optional(QString()) : std::nullopt;
    }

    // The field shows what the page holds, or (a record picker) a text marked as taking none.
    void holdsWhatItShows()
    {
        if (!m_failure.isEmpty())
            return;
        const QString shown = m_field.text;
        switch (m_field.holds) {
        case Holds::option:
            if (!shown.isEmpty() && !offered(Holds::option, QString()).contains(shown))
                return check(u"shows \""_s + shown + u"\", none of its options"_s);
            if (m_stored.value_or(QString()) != shown)
                return check(u"shows \""_s + shown + u"\" and holds \""_s + m_stored.value_or(u"<nichts>"_s) + u'"');
            break;
        case Holds::record:
            if (m_stored && (*m_stored != shown || m_field.unchosen))
                return check(u"shows \""_s + shown + u"\" and holds \""_s + *m_stored + u'"');
            if (!m_stored && !shown.trimmed().isEmpty() && !m_field.unchosen)
                return check(u"shows \""_s + shown + u"\" unmarked and holds nothing"_s);
            break;
        case Holds::text:
            if (m_stored.value_or(shown) != shown)
                return check(u"shows \""_s + shown + u"\" and holds \""_s + *m_stored + u'"');
            break;
        }
    }

    void check(const QString &what)
    {
        if (m_failure.isEmpty())
            m_failure = what;
    }

    void note(const QString &what) { m_log << what; }

    std::mt19937 m_random;
    SuggestionInteraction m_field;
    std::optional<QString> m_stored{};
    QStringList m_pending;
    QString m_newest;
    QPoint m_pointer{40, 60};
    // Rows came or changed since the pointer last moved.
    bool m_resting = false;
    bool m_typed = false;
    // The last event chose a row.
    bool m_chose = false;
    // What was typed, while the highlight is the field's own guess (no arrow key or pointer moved it).
    std::optional<QString> m_guess;
    QStringList m_log;
    QString m_failure;
};

int sequencesPerKind(int fallback)
{
    const int given = qEnvironmentVariableIntValue("MORVANTIS_FIELD_SEQUENCES");
    return given > 0 ? given : fallback;
}

} // namespace

class SuggestionSequencesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each kind as a page builds it: the field's own settings start every sequence.
    void everyKindKeepsItsRules_data()
    {
        QTest::addColumn<int>("holds");
        QTest::newRow("option (all options listed, as the job's status)") << int(Holds::option);
        QTest::newRow("record with none and create rows") << int(Holds::record);
        QTest::newRow("free text with suggestions") << int(Holds::text);
    }
    void everyKindKeepsItsRules()
    {
        QFETCH(int, holds);
        const auto kind = Holds(holds);
        FieldRow row{.label = u"Feld"_s, .holds = kind};
        row.suggestions = choiceSuggestions(offered(kind, QString()));
        if (kind != Holds::text) {
            row.allowNone = kind == Holds::record;
            row.onFocusLost = [](std::optional<SuggestionResult>, int) {
            };
        }
        if (kind == Holds::record)
            row.onCreate = [] {
            };
        const CustomTextField field(row);
        const SuggestionInteraction settings = field.interaction();
        QCOMPARE(settings.holds, kind);
        if (qEnvironmentVariableIsSet("MORVANTIS_FIELD_SEQUENCE")) {
            Sequence sequence(quint32(qEnvironmentVariableIntValue("MORVANTIS_FIELD_SEQUENCE")), settings);
            QVERIFY2(sequence.run(), qPrintable(sequence.failure()));
            return;
        }
        const int sequences = sequencesPerKind(2000);
        for (int seed = 1; seed <= sequences; ++seed) {
            Sequence sequence(quint32(seed), settings);
            QVERIFY2(sequence.run(), qPrintable(u"seed "_s + QString::number(seed) + u": "_s + sequence.failure()));
        }
    }
};

MORVANTIS_TEST(SuggestionSequencesTest)
#include "suggestion_sequences_test.moc"
