/*
 * Exercises the text field through a real widget: keys and mouse events go in, and the text,
 * messages, signals, rows and callbacks that come out are compared. Suggestion sources are
 * coroutines; one kind answers at once with fixed records, the other holds its requests until the
 * test releases them, which makes late and reordered answers reproducible. Tests that need focus
 * build a window, add their fields and show it, in that order, because focus changes require an
 * active window. Rows, labels and buttons inside the field are found by object name, so renaming
 * one there breaks the lookups here. Results that come through the event loop are awaited with the
 * QTRY macros, while plain comparisons demand that the effect is already there.
 */
#include <QCoro/QCoroSignal>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/form_fields.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

namespace {

// One answer of a suggestion source that the test releases when it wants.
class PendingAnswer : public QObject {
    Q_OBJECT
public:
    explicit PendingAnswer(QString query)
        : query(std::move(query))
    {
    }
    // Returns at once if the answer has been given, otherwise suspends until the signal comes.
    // This lets a test release an answer before or after the asking coroutine gets here.
    QCoro::Task<SuggestionResult> wait()
    {
        // The check must come before the wait: a signal emitted earlier is not repeated, so
        // waiting for it then would suspend the coroutine for good.
        if (!m_result)
            co_await qCoro(this, &PendingAnswer::released);
        // The optional is filled on both paths to this line: either the check found it set, or the
        // signal came, which is emitted after the result is stored.
        co_return *m_result;
    }
    void release(SuggestionResult result)
    {
        // Stored before the signal goes out, because a waiter that resumes on the signal
        // dereferences the result straight away.
        m_result = std::move(result);
        Q_EMIT released();
    }
    // Tells the source's destructor which requests still have a coroutine hanging on them, so that
    // an answered one is not released a second time.
    bool answered() const { return m_result.has_value(); }
    QString query;

Q_SIGNALS:
    // Carries no data; it just wakes the waiter, which then reads the stored result itself.
    void released();

private:
    // Empty means not answered yet. An answer without records is still an answer, so emptiness of
    // the record list could not serve as the mark.
    std::optional<SuggestionResult> m_result;
};

// A suggestion source whose answers the test hands out one by one, in any order.
// Declared before the window, so the fields are gone when it answers what is still open: a real source
// answers every request sooner or later, and the request's coroutine runs to its end.
struct ControlledSource {
    ControlledSource() = default;
    // Functions handed out by this object hold a pointer to it, so it must stay where it is for as
    // long as a field may still ask.
    ControlledSource(const ControlledSource &) = delete;
    ControlledSource &operator=(const ControlledSource &) = delete;
    ~ControlledSource()
    {
        // Requests the test left open get an empty result. Without this their coroutines would
        // stay suspended on a signal that can no longer come once the requests are destroyed.
        for (const auto &request : requests) {
            if (!request->answered())
                request->release({});
        }
        // Lets the resumed coroutines finish while the requests still exist. Members are destroyed
        // after this body, and a waiter reads its result out of a member of this vector when it
        // resumes.
        runUntilIdle();
    }

    // Kept in the order the field asked, answered ones included, so an index names the same
    // request for the whole test. After a first request on focus and one for a typed letter, index
    // 1 is the letter's.
    std::vector<std::unique_ptr<PendingAnswer>> requests;

    // Gives the callable a field takes as its suggestion source. Asking adds an entry to the
    // requests and then waits; a test therefore first waits for the size to grow and then releases
    // the entry it means.
    std::function<QCoro::Task<SuggestionResult>(QString)> function()
    {
        // The captured pointer is used just before the suspension. After it the coroutine works
        // with its own local pointer, so it can finish even when the field and its copy of this
        // function are gone.
        return [this](QString query) -> QCoro::Task<SuggestionResult> {
            requests.push_back(std::make_unique<PendingAnswer>(query));
            // The plain pointer stays valid when later requests make the vector grow, since
            // growing moves the owning pointers and not the objects they own.
            PendingAnswer *answer = requests.back().get();
            co_return co_await answer->wait();
        };
    }
};

// Builds an answer whose total equals the number of texts and whose records carry the values 1, 2,
// 3 and so on. For Anna and Bernd the total is 2 and Bernd has the value 2, which is what tests
// compare to see that the right record arrived, not merely the right text.
SuggestionResult records(const QStringList &texts)
{
    // The cast is needed because the list's size type is wider than int, and brace initialisation
    // refuses a narrowing conversion.
    SuggestionResult result{static_cast<int>(texts.size()), {}};
    for (int i = 0; i < texts.size(); ++i)
        result.records.append({texts.at(i), i + 1});
    return result;
}

// An immediate source that answers every query with the same records.
std::function<QCoro::Task<SuggestionResult>(QString)> fixedSource(QStringList texts, QStringList *asked = nullptr)
{
    // This coroutine has no suspension point of its own and a QCoro task starts running when
    // called, so the captures are read before the call returns. The list behind the asked pointer
    // must outlive the field, as queries are appended to it whenever the field searches.
    return [texts, asked](QString query) -> QCoro::Task<SuggestionResult> {
        if (asked)
            asked->append(query);
        // The query plays no part in the answer: typing does not narrow the rows. Tests that use
        // this source learn from the asked list, not from the rows, which text was searched for.
        co_return records(texts);
    };
}

// Reads what the list offers, from top to bottom, action rows such as the one for creating
// included. An empty result means that the list is missing, hidden or without rows, so comparing
// with an empty list is how tests state that nothing is offered.
QStringList rowTexts(const CustomTextField *field)
{
    QStringList texts;
    const auto list = field->findChild<QWidget *>(QStringLiteral("suggestionList"));
    // A hidden list may still hold rows from an earlier answer; they do not count as offered.
    if (!list || !list->isVisible())
        return texts;
    for (QWidget *row : list->findChildren<QWidget *>(QStringLiteral("suggestionRow"))) {
        // Rows carrying a true "deleted" property are left out, so a row on its way out is not
        // mistaken for an offered one.
        if (row->parent() && !row->property("deleted").toBool()) {
            // A tooltip wins over the label's own text, so a row whose label shows something
            // different from its tooltip is compared by the tooltip.
            if (auto *text = row->findChild<QLabel *>(QStringLiteral("suggestionText")))
                texts.append(text->toolTip().isEmpty() ? text->text() : text->toolTip());
        }
    }
    return texts;
}

// Gives the position among the field's rows of the first one marked as highlighted, or -1 without
// such a row. Action rows count too: after three records, the row for creating is 3 and the one
// for choosing none is 4. It reads the mark on the row widgets, whereas highlightedIndex() asks
// the field.
int highlightedRow(const CustomTextField *field)
{
    const auto rows = field->findChildren<QWidget *>(QStringLiteral("suggestionRow"));
    for (QWidget *row : rows) {
        if (row->property("highlighted").toBool())
            return rows.indexOf(row);
    }
    return -1;
}

// A visible, active window around the fields, with a button to move the focus to.
struct Window {
    // Owns everything the tests put in. The layout is its child, and fields become its children
    // when the layout takes them, so they are destroyed together with it at the end of the test.
    QWidget widget;
    QVBoxLayout *layout = new QVBoxLayout(&widget);
    // Has no parent until show() puts it into the layout.
    QPushButton *other = new QPushButton(QStringLiteral("Weiter"));

    // Hands the field to the window, which owns it from here on, and returns it so that creating,
    // adding and keeping a pointer fit into one statement. Call it before show().
    CustomTextField *add(CustomTextField *field)
    {
        layout->insertWidget(layout->count() - 1, field);
        return field;
    }
    // Finishes the layout and waits until the window is active. Check the result: in an inactive
    // window no widget has the focus, and the focus checks that follow would fail for a reason
    // that has nothing to do with the field.
    bool show()
    {
        // Added last, so the button comes after the fields and gives Tab somewhere to go when a
        // test leaves its only field.
        layout->addWidget(other);
        widget.resize(500, 500);
        widget.show();
        QApplication::setActiveWindow(&widget);
        return QTest::qWaitForWindowActive(&widget);
    }
};

// Gives access to what only a line edit has, such as insert() and the echo mode. The result is
// null if the field's input is some other widget, so use it for single-line fields.
QLineEdit *edit(CustomTextField *field)
{
    return qobject_cast<QLineEdit *>(field->inputWidget());
}

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. A slot whose name ends
// in _data fills the table for the slot of the same name, which then runs once for each row; the
// columns are fetched by name and must be fetched with the type they were added with.
class CustomTextFieldTest : public QObject {
    Q_OBJECT

private:
    // Holds the log for the run and is removed with its content when the test object is destroyed.
    QTemporaryDir m_logDir;

    // Returns the whole log so far, or an empty text if the file cannot be opened, which makes a
    // search for a log line fail instead of passing unnoticed.
    QString logText()
    {
        // Must come before reading, so that lines the logger still holds back are in the file.
        logger().flush();
        QFile file(logger().filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private Q_SLOTS:
    // Runs once before the tests. The log is redirected here, before a field is created, so that a
    // failing source writes into the temporary folder and logText() finds its message there.
    void initTestCase()
    {
        QVERIFY(m_logDir.isValid());
        logger().setFilePath(m_logDir.filePath(QStringLiteral("log.txt")));
    }
    // Runs before each test and again before each row of a table. The theme is shared by the whole
    // process, so a change left by one test would otherwise reach the next.
    void init() { Theme::instance().reset(); }

    // Pairs what is typed with the text that remains and the message of the check; an empty
    // message means that the check passes. Two ways of handling a wrong character show up here:
    // time and integer fields drop it while typing, a decimal field keeps it and refuses the whole
    // text later.
    void filtersAndValidatesByKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("allowNegative");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");

        // The kinds travel through the table as int, which Qt Test can store without further
        // registration, and are cast back in the test.
        const int decimal = static_cast<int>(CustomKeyboardType::decimal);
        const int time = static_cast<int>(CustomKeyboardType::time);
        const int integer = static_cast<int>(CustomKeyboardType::integer);
        const QString noDecimal = QStringLiteral("Bitte eine gültige Dezimalzahl eingeben");
        const QString noTime = QStringLiteral("Bitte eine gültige Uhrzeit eingeben (HH:MM)");
        QTest::newRow("decimal comma") << decimal << false << "1,5"
                                       << "1,5" << QString();
        QTest::newRow("decimal point") << decimal << false << "1.5"
                                       << "1.5" << QString();
        // The point groups thousands here and the comma is the decimal separator. In the row after
        // it the order is reversed, 1,2.3, and the same two characters make the number invalid.
        QTest::newRow("grouped German amount") << decimal << false << "1.234,56"
                                               << "1.234,56" << QString();
        QTest::newRow("mixed separators refused") << decimal << false << "1,2.3"
                                                  << "1,2.3" << noDecimal;
        // A decimal field keeps what was typed: a dropped character would change the number.
        QTest::newRow("minus refused without negatives")
            << decimal << false << "-3,5"
            << "-3,5" << QStringLiteral("Bitte keinen negativen Wert eingeben");
        QTest::newRow("minus kept with negatives") << decimal << true << "-3,5"
                                                   << "-3,5" << QString();
        // With negatives allowed the sign itself is fine, so the refusal has to come from the
        // missing digits and the message is the one for an invalid number.
        QTest::newRow("lone minus is no number") << decimal << true << "-"
                                                 << "-" << noDecimal;
        QTest::newRow("letters kept and refused in a decimal") << decimal << false << "1x2"
                                                               << "1x2" << noDecimal;
        QTest::newRow("an exponent kept and refused") << decimal << false << "1e3"
                                                      << "1e3" << noDecimal;
        // The comma is dropped and the digits close up, so 12,5 becomes 125 and passes as a valid
        // integer.
        QTest::newRow("integer drops separators") << integer << false << "12,5"
                                                  << "125" << QString();
        // All the characters are permitted in a time, so the text stays as typed; the check
        // refuses it because the hour needs two digits.
        QTest::newRow("time without leading zero") << time << false << "7:30"
                                                   << "7:30" << noTime;
        QTest::newRow("time with leading zero") << time << false << "07:30"
                                                << "07:30" << QString();
        QTest::newRow("letters dropped from time") << time << false << "ab07:30"
                                                   << "07:30" << QString();
        QTest::newRow("hour beyond the day") << time << false << "25:00"
                                             << "25:00" << noTime;
        QTest::newRow("minutes beyond the hour") << time << false << "10:75"
                                                 << "10:75" << noTime;
        // 24:00 is accepted as the end of a day, while 25:00 above is refused, so the hour limit
        // cannot simply be 23.
        QTest::newRow("end of day") << time << false << "24:00"
                                    << "24:00" << QString();
    }
    void filtersAndValidatesByKind()
    {
        QFETCH(int, kind);
        QFETCH(bool, allowNegative);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, message);

        // A shown window is used because the text arrives as key events, one character at a time,
        // the way a user's typing reaches the filter.
        Window window;
        auto *field = window.add(new CustomTextField({.label = QStringLiteral("Wert"),
                                                      .keyboardType = static_cast<CustomKeyboardType>(kind),
                                                      .allowNegative = allowNegative}));
        QVERIFY(window.show());
        QTest::keyClicks(field->inputWidget(), typed);
        QCOMPARE(field->text(), text);
        // validate() returns no value when the field passes; turning that into an empty text lets
        // one column describe both outcomes.
        QCOMPARE(field->validate().value_or(QString()), message);
        // The check also has to show its message in the field, not just return it, and to show
        // none when it passes.
        QCOMPARE(field->errorText(), message);
    }

    // insert() puts the whole string in at once, as pasting does, so the filter meets a mixture
    // instead of single keys. From 07h:30 the h goes and 07:30 is left; dropping the paste as a
    // whole would leave the field empty.
    void pastedCharactersOutsideTheSetAreDropped()
    {
        CustomTextField field({.keyboardType = CustomKeyboardType::time});
        edit(&field)->insert(QStringLiteral("07h:30"));
        QCOMPARE(field.text(), QStringLiteral("07:30"));
    }

    void aPastedAmountKeepsItsCharacters()
    {
        CustomTextField field({.keyboardType = CustomKeyboardType::decimal});
        edit(&field)->insert(QStringLiteral("12,50 €"));
        QCOMPARE(field.text(), QStringLiteral("12,50 €"));
        // The trailing currency sign is not just kept, the check also accepts the amount with it.
        // Letters inside a number, as in 1x2, are refused.
        QVERIFY(!field.validate());
    }

    // These kinds are judged by their content when checked. The texts are set by the program
    // rather than typed, so the table says nothing about which keys the fields let through.
    void validatesContentKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        const int email = static_cast<int>(CustomKeyboardType::email);
        const int phone = static_cast<int>(CustomKeyboardType::phone);
        const int password = static_cast<int>(CustomKeyboardType::password);
        QTest::newRow("email") << email << "info@werkstatt.de" << QString();
        QTest::newRow("email without domain") << email << "info@"
                                              << "Bitte gültige E-Mail eingeben";
        QTest::newRow("phone") << phone << "+49 221-123 45" << QString();
        // Plus sign, blanks and hyphen pass in the row before; the slash is a separator that does
        // not.
        QTest::newRow("phone with slash") << phone << "0221/12345"
                                          << "Bitte eine gültige Telefonnummer eingeben";
        QTest::newRow("password") << password << "geheim123" << QString();
        // Four characters where the message asks for at least eight; the accepted password above
        // has nine.
        QTest::newRow("short password") << password << "kurz"
                                        << "Bitte ein gültiges Passwort mit mind. 8 Zeichen eingeben";
    }
    void validatesContentKinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, message);
        CustomTextField field({.label = QStringLiteral("Feld"), .keyboardType = static_cast<CustomKeyboardType>(kind)});
        field.setText(text);
        QCOMPARE(field.validate().value_or(QString()), message);
    }

    // Counter and check are two separate things, which is why the table has a column for each: the
    // counter can show a text as too long while the check lets it pass.
    void counterShowsLengthAndTooLongTextIsRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counter");
        QTest::addColumn<bool>("tooLong");
        QTest::addColumn<QString>("message");
        const int text = static_cast<int>(CustomKeyboardType::text);
        const int email = static_cast<int>(CustomKeyboardType::email);
        const int multiline = static_cast<int>(CustomKeyboardType::multiline);
        // Three letters, a blank and seven letters make 11, one over the limit of 10. The next row
        // has exactly 10 and passes, so the limit itself is still allowed.
        QTest::newRow("eleven characters") << text << "Elf Zeichen"
                                           << "(11 / 10)" << true << "Der eingegebene Text ist zu lang";
        QTest::newRow("exactly the limit") << text << "Zehn Zeich"
                                           << "(10 / 10)" << false << QString();
        // The line break counts as a character: ten in the first line, one for the break and four
        // in the second make 15.
        QTest::newRow("multiline too long") << multiline << "Zeile eins\nzwei"
                                            << "(15 / 10)" << true << "Der eingegebene Text ist zu lang";
        // An emoji with a skin tone is two code points but one character for the user.
        QTest::newRow("combined emoji count once")
            << text << QString(QStringLiteral("👍🏽").repeated(10)) << "(10 / 10)" << false << QString();
        // The 13 characters exceed the limit of 10 and the counter says so, yet the message stays
        // empty because the address is valid and its length is not checked.
        QTest::newRow("email is not limited by length") << email << "a@beispiel.de"
                                                        << "(13 / 10)" << true << QString();
    }
    void counterShowsLengthAndTooLongTextIsRefused()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, counter);
        QFETCH(bool, tooLong);
        QFETCH(QString, message);

        CustomTextField field(
            {.label = QStringLiteral("Notiz"), .keyboardType = static_cast<CustomKeyboardType>(kind), .maxLength = 10});
        field.setText(text);
        auto *counterLabel = field.findChild<QLabel *>(QStringLiteral("counterLabel"));
        QVERIFY(counterLabel);
        // Trimmed, so that blanks around the counter used for spacing do not matter.
        QCOMPARE(counterLabel->text().trimmed(), counter);
        QCOMPARE(counterLabel->property("tooLong").toBool(), tooLong);
        // The counter is drawn in the error colour while the text is too long.
        QCOMPARE(counterLabel->palette().color(QPalette::WindowText) == Theme::instance().colors().error, tooLong);
        QCOMPARE(field.validate().value_or(QString()), message);
    }

    void requiredEmptyFieldNamesItsLabelAndTakesTheFocus()
    {
        Window window;
        auto *city = window.add(new CustomTextField({.label = QStringLiteral("Ort"), .required = true}));
        QVERIFY(window.show());
        // The focus is moved away first; otherwise the field might already have it and the later
        // check would not prove that validate() fetched it.
        window.other->setFocus();
        QCOMPARE(city->findChild<QLabel *>(QStringLiteral("requiredMark"))->text(), QStringLiteral(" *"));
        QCOMPARE(city->validate(), std::optional<QString>(QStringLiteral("Ort kann nicht leer sein")));
        // Awaited, because the focus may arrive through the event loop after validate() has
        // returned.
        QTRY_VERIFY(city->inputWidget()->hasFocus());
        QVERIFY(city->findChild<QLabel *>(QStringLiteral("errorLabel"))->isVisible());

        // Correcting the text clears the message without another form check.
        QTest::keyClicks(city->inputWidget(), QStringLiteral("Bonn"));
        QVERIFY(city->errorText().isEmpty());
    }

    // Field text is set in every row, so a check for empty text would find nothing wrong. The
    // messages expected here can therefore only come from the missing choice: text alone does not
    // satisfy a field that wants a record.
    void selectionChecksComeBeforeTheText_data()
    {
        QTest::addColumn<bool>("multiSelect");
        QTest::addColumn<bool>("allowFreeText");
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("message");
        QTest::newRow("no chip chosen") << true << false << false << "Es muss mindestens ein Gerät ausgewählt werden";
        QTest::newRow("a chip chosen") << true << false << true << QString();
        QTest::newRow("no record chosen") << false << false << false << "Es muss ein Gerät ausgewählt werden";
        QTest::newRow("record chosen") << false << false << true << QString();
        // With free text allowed the typed iPhone is a sufficient value, and no record has to be
        // chosen.
        QTest::newRow("free text allowed") << false << true << false << QString();
    }
    void selectionChecksComeBeforeTheText()
    {
        QFETCH(bool, multiSelect);
        QFETCH(bool, allowFreeText);
        QFETCH(bool, chosen);
        QFETCH(QString, message);
        CustomTextField field({.label = QStringLiteral("Gerät"),
                               .required = true,
                               .allowFreeText = allowFreeText,
                               .multiSelect = multiSelect,
                               .suggestions = fixedSource({})});
        field.setText(QStringLiteral("iPhone"));
        // A field for several records takes its choice as chips, one for a single record as the
        // selected value. The value is set through the way that fits the field.
        if (chosen && multiSelect)
            field.setChips({{QStringLiteral("iPhone 13"), 13}});
        if (chosen && !multiSelect)
            field.setSelectedValue(SuggestionItem{QStringLiteral("iPhone 13"), 13});
        QCOMPARE(field.validate().value_or(QString()), message);
    }

    // The sentences a choice field makes agree with the noun its label names: the missing choice under
    // the field, the missing chip, and the "none" row of its suggestions.
    void theSentencesAgreeWithTheLabelsNoun_data()
    {
        using Gender = GermanNoun::Gender;
        QTest::addColumn<QString>("label");
        QTest::addColumn<Gender>("gender");
        QTest::addColumn<QString>("singular");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("missingChip");
        QTest::addColumn<QString>("none");
        // An empty singular means that the label itself is the noun, so the sentence speaks of
        // "ein Kunde".
        QTest::newRow("masculine by default")
            << QStringLiteral("Kunde") << Gender::masculine << QString() << QString()
            << QStringLiteral("Es muss ein Kunde ausgewählt werden")
            << QStringLiteral("Es muss mindestens ein Kunde ausgewählt werden") << QStringLiteral("Kein Kunde");
        // The gender changes the article in all three sentences: "eine" for the missing choice and
        // chip, "Keine" for the row that chooses none.
        QTest::newRow("feminine") << QStringLiteral("Auftragsabwicklung") << Gender::feminine << QString() << QString()
                                  << QStringLiteral("Es muss eine Auftragsabwicklung ausgewählt werden")
                                  << QStringLiteral("Es muss mindestens eine Auftragsabwicklung ausgewählt werden")
                                  << QStringLiteral("Keine Auftragsabwicklung");
        // The attribute is given without an ending and the sentence adds the one for the gender:
        // "angekauft" becomes "angekauftes" before a neuter noun. The article alone would not tell
        // neuter from masculine here.
        QTest::newRow("neuter with an attribute")
            << QStringLiteral("Gerät") << Gender::neuter << QString() << QStringLiteral("angekauft")
            << QStringLiteral("Es muss ein angekauftes Gerät ausgewählt werden")
            << QStringLiteral("Es muss mindestens ein angekauftes Gerät ausgewählt werden")
            << QStringLiteral("Kein angekauftes Gerät");
        // The label is a plural with an adjective and cannot be used after "ein". The singular
        // replaces it, and "übergeordnet" gets the masculine ending: "ein übergeordneter Kunde".
        QTest::newRow("a label that is no singular")
            << QStringLiteral("Übergeordnete Kunden") << Gender::masculine << QStringLiteral("Kunde")
            << QStringLiteral("übergeordnet") << QStringLiteral("Es muss ein übergeordneter Kunde ausgewählt werden")
            << QStringLiteral("Es muss mindestens ein übergeordneter Kunde ausgewählt werden")
            << QStringLiteral("Kein übergeordneter Kunde");
    }
    void theSentencesAgreeWithTheLabelsNoun()
    {
        QFETCH(QString, label);
        QFETCH(GermanNoun::Gender, gender);
        QFETCH(QString, singular);
        QFETCH(QString, attribute);
        QFETCH(QString, missing);
        QFETCH(QString, missingChip);
        QFETCH(QString, none);
        // Plural and dative stay empty because none of the three sentences under test needs them.
        const GermanNoun noun{
            .gender = gender, .singular = singular, .plural = {}, .dativeSingular = {}, .attribute = attribute};
        Window window;
        // Two fields share the noun but differ in how many records they take, so one form check
        // yields both sentences. Just the first allows none, which supplies the row compared at
        // the end.
        auto *field = window.add(new CustomTextField({.label = label,
                                                      .noun = noun,
                                                      .required = true,
                                                      .allowNone = true,
                                                      .suggestions = fixedSource({QStringLiteral("Anna")})}));
        auto *chips = window.add(new CustomTextField({.label = label,
                                                      .noun = noun,
                                                      .required = true,
                                                      .multiSelect = true,
                                                      .suggestions = fixedSource({QStringLiteral("Anna")})}));
        QVERIFY(window.show());
        // One call must check both fields. If it stopped at the first failure, the second field
        // would have no message to compare.
        QVERIFY(!validateForm(&window.widget));
        QCOMPARE(field->errorText(), missing);
        QCOMPARE(chips->errorText(), missingChip);
        field->focusInput();
        QTRY_COMPARE(rowTexts(field), QStringList({QStringLiteral("Anna"), none}));
    }

    // Counts the calls of the caller's own check to pin down the order: while the required check
    // fails it must not run, so it may rely on a text being there.
    void ownValidatorRunsLast()
    {
        // Declared before the field, because the check holds a reference to it and the field may
        // call it for as long as it lives.
        int calls = 0;
        CustomTextField field({.label = QStringLiteral("Nummer"), .required = true, .validator = [&] {
                                   ++calls;
                                   return std::optional<QString>(QStringLiteral("Nummer schon vergeben"));
                               }});
        QCOMPARE(field.validate().value_or(QString()), QStringLiteral("Nummer kann nicht leer sein"));
        QCOMPARE(calls, 0);
        // The shown failure is checked again as the text comes in: now the own check is the one that fails.
        field.setText(QStringLiteral("4711"));
        QCOMPARE(calls, 1);
        QCOMPARE(field.errorText(), QStringLiteral("Nummer schon vergeben"));
        // An explicit check runs the validator once more and raises the count from 1 to 2; the
        // earlier result is not reused.
        QCOMPARE(field.validate().value_or(QString()), QStringLiteral("Nummer schon vergeben"));
        QCOMPARE(calls, 2);
    }

    // Both empty fields get their message in one pass, and the focus goes to the one that was
    // added first. After both have text, the same call reports success.
    void formValidationFocusesTheFirstInvalidField()
    {
        Window window;
        auto *name = window.add(new CustomTextField({.label = QStringLiteral("Name"), .required = true}));
        auto *city = window.add(new CustomTextField({.label = QStringLiteral("Ort"), .required = true}));
        QVERIFY(window.show());
        QVERIFY(!validateForm(&window.widget));
        QCOMPARE(name->errorText(), QStringLiteral("Name kann nicht leer sein"));
        QCOMPARE(city->errorText(), QStringLiteral("Ort kann nicht leer sein"));
        QTRY_VERIFY(name->inputWidget()->hasFocus());
        name->setText(QStringLiteral("Anna"));
        city->setText(QStringLiteral("Köln"));
        QVERIFY(validateForm(&window.widget));
    }

    // The rows are the records at 0 to 2, creating at 3 and choosing none at 4. Taking the last
    // one empties the field and reports a selection without a record, which is different from
    // reporting no selection.
    void arrowKeysAndEnterChooseTheNoneRow()
    {
        Window window;
        int created = 0;
        auto *field = window.add(new CustomTextField(
            {.label = QStringLiteral("Kunde"),
             .allowNone = true,
             .suggestions = fixedSource({QStringLiteral("Anna"), QStringLiteral("Bernd"), QStringLiteral("Clara")}),
             .onCreate = [&] {
                 ++created;
             }}));
        QVERIFY(window.show());
        field->setText(QStringLiteral("Bernd"));
        QSignalSpy selected(field, &CustomTextField::selected);
        QStringList order;
        // Both signals write into one list, so the comparison at the end covers their order as
        // well as their number: one finished, then one submitted.
        connect(field, &CustomTextField::finished, this, [&] { order.append(QStringLiteral("finished")); });
        connect(field, &CustomTextField::submitted, this, [&] { order.append(QStringLiteral("submitted")); });

        field->focusInput();
        QTRY_COMPARE(rowTexts(field),
                     QStringList({QStringLiteral("Anna"), QStringLiteral("Bernd"), QStringLiteral("Clara"),
                                  QStringLiteral("Kunde erstellen"), QStringLiteral("Kein Kunde")}));
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(field->inputWidget(), Qt::Key_Down);
        QCOMPARE(highlightedRow(field), 4);
        QTest::keyClick(field->inputWidget(), Qt::Key_Return);

        QCOMPARE(field->text(), QString());
        QCOMPARE(selected.count(), 1);
        // The signal's argument is an optional record; an empty one tells the listener that none
        // was chosen on purpose.
        QCOMPARE(selected.first().first().value<std::optional<SuggestionItem>>(), std::nullopt);
        // The row for creating was passed on the way down. Moving over it must not trigger it.
        QCOMPARE(created, 0);
        QCOMPARE(order, QStringList({QStringLiteral("finished"), QStringLiteral("submitted")}));
        QVERIFY(field->inputWidget()->hasFocus());
    }

    // There is no wrapping around: with two rows, five presses down stop at index 1 and five
    // presses up stop at 0, not at -1.
    void arrowKeysStayWithinTheRows()
    {
        Window window;
        auto *field = window.add(
            new CustomTextField({.label = QStringLiteral("Kunde"),
                                 .suggestions = fixedSource({QStringLiteral("Anna"), QStringLiteral("Bernd")})}));
        QVERIFY(window.show());
        field->focusInput();
        QTRY_COMPARE(rowTexts(field).size(), 2);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(field->inputWidget(), Qt::Key_Down);
        QCOMPARE(highlightedRow(field), 1);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(field->inputWidget(), Qt::Key_Up);
        QCOMPARE(highlightedRow(field), 0);

        QSignalSpy selected(field, &CustomTextField::selected);
        QTest::keyClick(field->inputWidget(), Qt::Key_Down);
        // This is the Enter key of the number pad, a different key code from the Return key used
        // in the other tests; both have to choose the row.
        QTest::keyClick(field->inputWidget(), Qt::Key_Enter);
        QCOMPARE(field->text(), QStringLiteral("Bernd"));
        // The value proves which record was reported: the source numbers from 1, so Bernd carries
        // 2.
        QCOMPARE(selected.first().first().value<std::optional<SuggestionItem>>()->value.toInt(), 2);
    }

    // The row for creating is an action and not a choice. A click on it calls the callback once,
    // reports no selection and leaves the typed text in place, so the caller can still read what
    // the user was looking for.
    void createRowCallsOnlyCreate()
    {
        Window window;
        int created = 0;
        auto *field = window.add(new CustomTextField(
            {.label = QStringLiteral("Kunde"), .suggestions = fixedSource({QStringLiteral("Anna")}), .onCreate = [&] {
                 ++created;
             }}));
        QVERIFY(window.show());
        QTest::keyClicks(field->inputWidget(), QStringLiteral("Neu"));
        QTRY_COMPARE(rowTexts(field).size(), 2);
        QSignalSpy selected(field, &CustomTextField::selected);
        const auto rows = field->findChildren<QWidget *>(QStringLiteral("suggestionRow"));
        // The row for creating follows the records, so it is the last one found: Anna first, then
        // this.
        QTest::mouseClick(rows.last(), Qt::LeftButton);
        QCOMPARE(created, 1);
        QCOMPARE(selected.count(), 0);
        QCOMPARE(field->text(), QStringLiteral("Neu"));
    }

    void enterTakesTheBestMatchNeverAnActionRow_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("chosen"); // empty: nothing chosen, the typed text stays
        const QStringList devices{QStringLiteral("iPhone 12"), QStringLiteral("iPhone 13"),
                                  QStringLiteral("iPhone 13 Pro")};
        // The comparison with the typed text ignores case, and an exact match beats both the first
        // record and the longer iPhone 13 Pro.
        QTest::newRow("exact match, not the first")
            << devices << QStringLiteral("iphone 13") << QStringLiteral("iPhone 13");
        QTest::newRow("no exact match: the first") << devices << QStringLiteral("iPh") << QStringLiteral("iPhone 12");
        // An empty answer still leaves two rows, for creating and for choosing none. The key must
        // not take either of them as a substitute for a match.
        QTest::newRow("no match: neither none nor create")
            << QStringList() << QStringLiteral("Nokia 3310") << QString();
    }
    void enterTakesTheBestMatchNeverAnActionRow()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, typed);
        QFETCH(QString, chosen);
        Window window;
        int created = 0;
        auto *field = window.add(new CustomTextField(
            {.label = QStringLiteral("Gerät"), .allowNone = true, .suggestions = fixedSource(answer), .onCreate = [&] {
                 ++created;
             }}));
        QVERIFY(window.show());
        field->focusInput();
        QSignalSpy selected(field, &CustomTextField::selected);
        // Enter right after typing, before the search went out: it waits for the answer.
        QTest::keyClicks(field->inputWidget(), typed);
        QTest::keyClick(field->inputWidget(), Qt::Key_Return);
        // Without a match there is no signal to wait for, so this branch waits for the two action
        // rows instead; their appearance shows that the answer has come.
        if (chosen.isEmpty()) {
            QTRY_COMPARE(rowTexts(field),
                         QStringList({QStringLiteral("Gerät erstellen"), QStringLiteral("Kein Gerät")}));
            QCOMPARE(field->highlightedIndex(), -1);
            // Pressed a second time, now with the answer present and the list open, to show that
            // the key itself and not just the waiting one leaves the action rows alone.
            QTest::keyClick(field->inputWidget(), Qt::Key_Return);
            QCOMPARE(field->text(), typed);
            QCOMPARE(selected.count(), 0);
            QCOMPARE(created, 0);
            return;
        }
        QTRY_COMPARE(selected.count(), 1);
        QCOMPARE(field->text(), chosen);
        QCOMPARE(selected.first().first().value<std::optional<SuggestionItem>>()->text, chosen);
        QCOMPARE(created, 0);
    }

    // Leaving the field while the search is still due must not lose the answer. The expected index
    // refers to the records of the answer for the typed text, with -1 for no match.
    void leftBeforeTheAnswerTheFieldReportsTheBestMatchOfTheTypedText_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("highlighted");
        const QStringList devices{QStringLiteral("iPhone 12"), QStringLiteral("iPhone 13")};
        QTest::newRow("exact match, not the first") << devices << QStringLiteral("iphone 13") << 1;
        QTest::newRow("no exact match: the first") << devices << QStringLiteral("iPh") << 0;
        QTest::newRow("no match") << QStringList() << QStringLiteral("Nokia") << -1;
    }
    void leftBeforeTheAnswerTheFieldReportsTheBestMatchOfTheTypedText()
    {
        QFETCH(QStringList, answer);
        QFETCH(QString, typed);
        QFETCH(int, highlighted);
        Window window;
        QStringList asked;
        QList<std::pair<std::optional<SuggestionResult>, int>> reports;
        auto *field =
            window.add(new CustomTextField({.label = QStringLiteral("Gerät"),
                                            .suggestions = fixedSource(answer, &asked),
                                            .onFocusLost = [&](std::optional<SuggestionResult> result, int index) {
                                                reports.append({result, index});
                                            }}));
        QVERIFY(window.show());
        field->focusInput();
        // The search that focusing starts is awaited first. After that, a further entry in the
        // list stems from the typed text.
        QTRY_COMPARE(asked.size(), 1);
        // Tab right after typing, before the search for the typed text went out.
        QTest::keyClicks(field->inputWidget(), typed);
        QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        QVERIFY(!field->inputHasFocus());
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(asked.last(), typed);
        // The callback receives the complete answer, total and records with their values, and not
        // just the record taken.
        QCOMPARE(reports.first().first, std::optional(records(answer)));
        QCOMPARE(reports.first().second, highlighted);
        // The field shows what leaving took, before the page is told.
        QCOMPARE(field->text(), highlighted >= 0 ? answer.at(highlighted) : typed);
    }

    void aLateAnswerReportsNothingOnceTheFieldIsInUseAgain()
    {
        // Stands before the window so that it is destroyed after it. The second request is never
        // released by the test, and the source's destructor answers it when the field is already
        // gone.
        ControlledSource source;
        Window window;
        int reports = 0;
        auto *field = window.add(new CustomTextField({.label = QStringLiteral("Kunde"),
                                                      .suggestions = source.function(),
                                                      .searchDelayMs = 0,
                                                      .onFocusLost = [&](std::optional<SuggestionResult>, int) {
                                                          ++reports;
                                                      }}));
        QVERIFY(window.show());
        field->focusInput();
        // The size is compared with a size_t because QCOMPARE wants the same type on both sides.
        QTRY_COMPARE(source.requests.size(), size_t(1));
        source.requests.back()->release(records({}));
        QTest::keyClicks(field->inputWidget(), QStringLiteral("An"));
        QTRY_COMPARE(source.requests.size(), size_t(2));
        QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        // Leaving asks again although a search for the same text is still open: the requests are
        // now the empty text, An, and An once more. The third is the one that would decide what
        // leaving takes.
        QTRY_COMPARE(source.requests.size(), size_t(3));
        QCOMPARE(source.requests.back()->query, QStringLiteral("An"));
        // Back in the field before the answer came: that answer decides nothing.
        field->focusInput();
        // Anna would be the best match for An. Had the return to the field not cancelled the
        // decision, the text would now read Anna and a report would have been made.
        source.requests.at(2)->release(records({QStringLiteral("Anna")}));
        runUntilIdle();
        QCOMPARE(reports, 0);
        QCOMPARE(field->text(), QStringLiteral("An"));
    }

    // A record picker left before its answer came: nothing is offered as not found while the answer is on
    // its way, a save waits for it, and the answer decides. A text that matches records but took none
    // (Escape: no guess) stays, marked as unchosen and refused by the checks; one that matches nothing is
    // offered to be created.
    void aPickerLeftBeforeItsAnswerShowsWhatItTookOnceTheAnswerCame_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("mark");
        // The mark column stands for what the field shows beside its text: the label of the offer
        // button if that is visible, otherwise the error message. An empty mark means that the
        // record was taken.
        QTest::newRow("a match, Tab") << false << QStringList{QStringLiteral("10001 Wolf")}
                                      << QStringLiteral("10001 Wolf") << QString();
        QTest::newRow("a match, Escape, Tab") << true << QStringList{QStringLiteral("10001 Wolf")}
                                              << QStringLiteral("Wol") << QStringLiteral("Kein Kunde ausgewählt");
        QTest::newRow("no match, Tab") << false << QStringList{} << QStringLiteral("Wol")
                                       << QStringLiteral("„Wol“ nicht gefunden: Kunde erstellen");
    }
    void aPickerLeftBeforeItsAnswerShowsWhatItTookOnceTheAnswerCame()
    {
        QFETCH(bool, escape);
        QFETCH(QStringList, answer);
        QFETCH(QString, shown);
        QFETCH(QString, mark);
        ControlledSource source;
        Window window;
        QList<int> reports;
        auto *field = window.add(new CustomTextField({.label = QStringLiteral("Kunde"),
                                                      .holds = SuggestionInteraction::Holds::record,
                                                      .suggestions = source.function(),
                                                      .onCreate = [] {},
                                                      .onFocusLost =
                                                          [&](std::optional<SuggestionResult> result, int taken) {
                                                              // Reports without an answer are skipped, so the list
                                                              // counts the decisions made on the basis of one.
                                                              if (result)
                                                                  reports.append(taken);
                                                          }}));
        QVERIFY(window.show());
        field->focusInput();
        QTRY_COMPARE(source.requests.size(), size_t(1));
        source.requests.back()->release(records({}));
        QTest::keyClicks(field->inputWidget(), QStringLiteral("Wol"));
        if (escape)
            QTest::keyClick(field->inputWidget(), Qt::Key_Escape);
        QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        QVERIFY(!field->inputHasFocus());
        QTRY_COMPARE(source.requests.size(), size_t(2));
        QCOMPARE(source.requests.back()->query, QStringLiteral("Wol"));
        // Gives the field the chance to do something too early. Without it the following checks
        // could pass merely because events were still waiting.
        runUntilIdle();
        auto *offer = field->findChild<QPushButton *>(QStringLiteral("createOfferButton"));
        QVERIFY(offer);
        // The field counts as still choosing until the answer is there, and meanwhile shows
        // neither an offer nor an error.
        QVERIFY(field->choosing());
        QVERIFY(!offer->isVisible());
        QVERIFY(field->errorText().isEmpty());
        bool settled = false;
        // Waits for the fields the way a save does. The callback sets the flag when the task ends
        // and passes on its result, so the flag turns true only if the fields were settled with a
        // decision.
        QCoro::connect(fieldsSettled(&window.widget), &window.widget, [&](bool decided) { settled = decided; });
        runUntilIdle();
        QVERIFY(!settled);

        source.requests.back()->release(records(answer));
        QTRY_VERIFY(settled);
        // Exactly one decision was reported, and it was already made when the waiting save went
        // on.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(field->text(), shown);
        runUntilIdle();
        QCOMPARE(offer->isVisible() ? offer->text() : field->errorText(), mark);
        // Text that led to no record makes the field unchosen and invalid, whichever of the two
        // marks it carries.
        QCOMPARE(field->unchosen(), !mark.isEmpty());
        QCOMPARE(field->isValid(), mark.isEmpty());
    }

    // A message from a failed check must go when the program supplies what was missing, and not
    // just when the user types. The three rows use the three ways of supplying it: a record, a
    // chip and plain text.
    void aFailedCheckGoesOnceTheFieldPasses_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failed");
        QTest::newRow("a record chosen") << QStringLiteral("record")
                                         << QStringLiteral("Es muss ein Kunde ausgewählt werden");
        QTest::newRow("a chip added") << QStringLiteral("chip")
                                      << QStringLiteral("Es muss mindestens ein Kunde ausgewählt werden");
        QTest::newRow("a text put in") << QStringLiteral("text") << QStringLiteral("Kunde kann nicht leer sein");
    }
    void aFailedCheckGoesOnceTheFieldPasses()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failed);
        CustomTextField::Options options{.label = QStringLiteral("Kunde"), .required = true};
        // Without a source the field is a plain text field, and its check asks for text instead of
        // a choice; that is where the third row's different message comes from.
        if (kind != QStringLiteral("text"))
            options.suggestions = fixedSource({QStringLiteral("Anna")});
        options.multiSelect = kind == QStringLiteral("chip");
        CustomTextField field(options);
        QCOMPARE(field.validate(), std::optional(failed));
        QCOMPARE(field.errorText(), failed);
        const SuggestionItem anna{QStringLiteral("Anna"), 1};
        if (kind == QStringLiteral("record"))
            field.setSelectedValue(anna);
        else if (kind == QStringLiteral("chip"))
            field.setChips({anna});
        else
            field.setText(QStringLiteral("Anna"));
        QCOMPARE(field.errorText(), QString());
        // The field in this test is never shown, so isVisible() would be false whatever the label
        // does. Asking relative to the field tells whether the label itself was hidden.
        QVERIFY(!field.findChild<QLabel *>(QStringLiteral("errorLabel"))->isVisibleTo(&field));
    }

    // A message set through showMessage() does not belong to a check. Setting a valid record and
    // text therefore leaves it standing, in contrast to the message of a failed check, which both
    // would remove.
    void aCallersOwnMessageStaysUntilTheUserTypes()
    {
        Window window;
        auto *field = window.add(new CustomTextField({.label = QStringLiteral("Status"),
                                                      .required = true,
                                                      .suggestions = fixedSource({QStringLiteral("Offen")})}));
        QVERIFY(window.show());
        field->showMessage(QStringLiteral("„xyz“ ist kein Status dieses Shops."));
        field->setSelectedValue(SuggestionItem{QStringLiteral("Offen"), 1});
        field->setText(QStringLiteral("Offen"));
        QCOMPARE(field->errorText(), QStringLiteral("„xyz“ ist kein Status dieses Shops."));
        field->focusInput();
        // Puts the cursor behind the text, so that Backspace has a character to delete and the
        // text really changes.
        QTest::keyClick(field->inputWidget(), Qt::Key_End);
        QTest::keyClick(field->inputWidget(), Qt::Key_Backspace);
        QCOMPARE(field->errorText(), QString());
    }

    void typingSendsOneSearchOncePaused()
    {
        Window window;
        QStringList asked;
        auto *field = window.add(new CustomTextField(
            {.label = QStringLiteral("Kunde"), .suggestions = fixedSource({QStringLiteral("Schmidt")}, &asked)}));
        QVERIFY(window.show());
        field->focusInput();
        QTRY_COMPARE(asked, QStringList({QString()}));
        QTest::keyClicks(field->inputWidget(), QStringLiteral("Schmidt"));
        QTRY_COMPARE(rowTexts(field), QStringList({QStringLiteral("Schmidt")}));
        // Seven keys lead to one search with the complete word. The empty entry before it comes
        // from focusing the field.
        QCOMPARE(asked, QStringList({QString(), QStringLiteral("Schmidt")}));
    }

    void aClickOnARowChoosesItInsideAScrollingPage()
    {
        // The page's scroll area takes the focus on a click; the row must still be chosen.
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *scroll = new QScrollArea();
        scroll->setWidgetResizable(true);
        auto *form = new QWidget();
        auto *formLayout = new QVBoxLayout(form);
        // A page's picker reacts to leaving the field, as the job editor's do.
        auto *field =
            new CustomTextField({.label = QStringLiteral("Kunde"),
                                 .suggestions = fixedSource({QStringLiteral("Anna"), QStringLiteral("Bernd")}),
                                 .onFocusLost = [](std::optional<SuggestionResult>, int) {
                                 }});
        formLayout->addWidget(field);
        formLayout->addStretch();
        scroll->setWidget(form);
        outer->addWidget(scroll);
        window.resize(500, 500);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->focusInput();
        QTRY_COMPARE(rowTexts(field).size(), 2);
        QSignalSpy selected(field, &CustomTextField::selected);
        const auto rows = field->findChildren<QWidget *>(QStringLiteral("suggestionRow"));
        QTest::mouseMove(rows.at(1));
        // The click goes to the label inside the row, as a real one would land on the innermost
        // widget. The row has to react to clicks on its children too.
        QTest::mouseClick(rows.at(1)->findChild<QLabel *>(QStringLiteral("suggestionText")), Qt::LeftButton);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(field->text(), QStringLiteral("Bernd"));
        // The scroll area must not keep the focus: after the choice the user can go on typing in
        // the field.
        QVERIFY(field->inputWidget()->hasFocus());
    }

    // The key has two meanings that must not mix: with the list open it closes the list and goes
    // no further, with the list closed it belongs to the page.
    void escapeClosesTheListBeforeAnythingElse()
    {
        Window window;
        int pageEscapes = 0;
        // Stands for a page that reacts to Escape. Its counter shows whether a key press got past
        // the field.
        auto *shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &window.widget);
        connect(shortcut, &QShortcut::activated, this, [&] { ++pageEscapes; });
        QStringList reported;
        auto *field = window.add(
            new CustomTextField({.label = QStringLiteral("Kunde"),
                                 .suggestions = fixedSource({QStringLiteral("Anna"), QStringLiteral("Bernd")}),
                                 .onFocusLost = [&](std::optional<SuggestionResult>, int highlighted) {
                                     reported << QString::number(highlighted);
                                 }}));
        QVERIFY(window.show());
        field->focusInput();
        QTest::keyClicks(field->inputWidget(), QStringLiteral("An"));
        QTRY_COMPARE(rowTexts(field).size(), 2);
        QTest::keyClick(field->inputWidget(), Qt::Key_Escape);
        QCOMPARE(rowTexts(field), QStringList());
        QCOMPARE(pageEscapes, 0);
        QCOMPARE(field->text(), QStringLiteral("An"));
        QTest::keyClick(field->inputWidget(), Qt::Key_Escape);
        QCOMPARE(pageEscapes, 1);
        // Leaving after closing the list takes no row.
        QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        // Index -1 is reported although the answer contains Anna, which An would match: closing
        // the list counts as declining it.
        QTRY_COMPARE(reported, QStringList({QStringLiteral("-1")}));
        QCOMPARE(field->text(), QStringLiteral("An"));
    }

    void leavingWithUnmatchedTextKeepsItAndOffersToCreate()
    {
        Window window;
        int created = 0;
        auto *field = window.add(new CustomTextField(
            {.label = QStringLiteral("Kunde"), .allowNone = true, .suggestions = fixedSource({}), .onCreate = [&] {
                 ++created;
             }}));
        QVERIFY(window.show());
        field->focusInput();
        QTest::keyClicks(field->inputWidget(), QStringLiteral("Schmidt"));
        // The source finds nothing, so the two rows are the ones for creating and for choosing
        // none.
        QTRY_COMPARE(rowTexts(field).size(), 2);
        QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        QTRY_VERIFY(!field->inputWidget()->hasFocus());
        QCOMPARE(field->text(), QStringLiteral("Schmidt"));
        auto *offer = field->findChild<QPushButton *>(QStringLiteral("createOfferButton"));
        QVERIFY(offer);
        // The offer takes the place of the list after leaving: the text that found nothing is kept
        // and named in the button, and a click on it calls the same callback as the row for
        // creating.
        QTRY_VERIFY(offer->isVisible());
        QCOMPARE(offer->text(), QStringLiteral("„Schmidt“ nicht gefunden: Kunde erstellen"));
        QTest::mouseClick(offer, Qt::LeftButton);
        QCOMPARE(created, 1);
        // A chosen record takes the offer away.
        field->setSelectedValue(SuggestionItem{QStringLiteral("Schmidt"), 1});
        QVERIFY(!offer->isVisible());
    }

    // Twelve filled fields push the two empty ones out of a window 300 pixels high, so the first
    // failure lies outside the visible part and has to be scrolled to.
    void formValidationScrollsToTheFirstInvalidField()
    {
        QWidget window;
        auto *outer = new QVBoxLayout(&window);
        auto *scroll = new QScrollArea();
        scroll->setWidgetResizable(true);
        auto *form = new QWidget();
        auto *formLayout = new QVBoxLayout(form);
        for (int i = 0; i < 12; ++i) {
            auto *filled = new CustomTextField({.label = QStringLiteral("Feld %1").arg(i), .required = true});
            filled->setText(QStringLiteral("da"));
            formLayout->addWidget(filled);
        }
        auto *missing =
            new CustomTextField({.label = QStringLiteral("Gerät"), .required = true, .suggestions = fixedSource({})});
        formLayout->addWidget(missing);
        auto *alsoMissing = new CustomTextField({.label = QStringLiteral("Notiz"), .required = true});
        formLayout->addWidget(alsoMissing);
        scroll->setWidget(form);
        outer->addWidget(scroll);
        window.resize(400, 300);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // Makes sure that the page starts at the top; otherwise the failing field might have been
        // in view from the start.
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);

        QVERIFY(!validateForm(form));
        QTRY_VERIFY(missing->inputWidget()->hasFocus());
        // The field's rectangle is translated into the coordinates of the visible area.
        // Overlapping it is enough, the field need not be fully visible.
        const QRect shown = QRect(missing->mapTo(scroll->viewport(), QPoint(0, 0)), missing->size());
        QVERIFY(scroll->viewport()->rect().intersects(shown));
    }

    void chosenValueIsOfferedFirst_data()
    {
        QTest::addColumn<QStringList>("answer");
        QTest::addColumn<QStringList>("rows");
        const QString anna = QStringLiteral("Anna");
        const QString bernd = QStringLiteral("Bernd");
        const QString clara = QStringLiteral("Clara");
        QTest::newRow("not among the answer") << QStringList{anna, bernd} << QStringList{clara, anna, bernd};
        // The source numbers its records from 1, so Clara has the value 1 in this answer, while
        // the field holds her with 3. She must still be listed once, so equal values cannot be a
        // condition for recognising the chosen record.
        QTest::newRow("already first") << QStringList{clara, anna} << QStringList{clara, anna};
        // Clara is moved from the third place to the first and not repeated: Anna, Bernd, Clara
        // becomes Clara, Anna, Bernd.
        QTest::newRow("further down the answer, listed once")
            << QStringList{anna, bernd, clara} << QStringList{clara, anna, bernd};
    }
    void chosenValueIsOfferedFirst()
    {
        QFETCH(QStringList, answer);
        QFETCH(QStringList, rows);
        Window window;
        QStringList asked;
        auto *field = window.add(
            new CustomTextField({.label = QStringLiteral("Kunde"), .suggestions = fixedSource(answer, &asked)}));
        field->setSelectedValue(SuggestionItem{QStringLiteral("Clara"), 3});
        field->setText(QStringLiteral("Clara"));
        QVERIFY(window.show());
        field->focusInput();
        QTRY_COMPARE(rowTexts(field), rows);
        // Focusing without typing asks with the empty text, not with the chosen record's text.
        QCOMPARE(asked, QStringList({QString()}));
    }

    // Answers may arrive in a different order from the questions. The test releases the newest
    // first and an older one after it, and the rows must keep showing the newest.
    void olderSuggestionAnswersAreDropped()
    {
        ControlledSource source;
        Window window;
        auto *field =
            window.add(new CustomTextField({.label = QStringLiteral("Kunde"), .suggestions = source.function()}));
        QVERIFY(window.show());
        field->focusInput();
        QTRY_COMPARE(source.requests.size(), size_t(1));
        source.requests[0]->release(records({QStringLiteral("Alle")}));
        QTRY_COMPARE(rowTexts(field), QStringList({QStringLiteral("Alle")}));

        QTest::keyClick(field->inputWidget(), Qt::Key_M);
        // Waiting for the request after each key makes the two keys two searches. Typed in one go
        // they would be joined into one.
        QTRY_COMPARE(source.requests.size(), size_t(2));
        QTest::keyClick(field->inputWidget(), Qt::Key_U);
        QTRY_COMPARE(source.requests.size(), size_t(3));
        QCOMPARE(source.requests[1]->query, QStringLiteral("m"));
        QCOMPARE(source.requests[2]->query, QStringLiteral("mu"));
        // While the newest answer is out, nothing older is on screen.
        QCOMPARE(rowTexts(field), QStringList());

        source.requests[2]->release(records({QStringLiteral("Müller")}));
        QTRY_COMPARE(rowTexts(field), QStringList({QStringLiteral("Müller")}));
        source.requests[1]->release(records({QStringLiteral("Maier"), QStringLiteral("Müller")}));
        // Gives the late answer the opportunity to replace the rows, so that the comparison after
        // it means something.
        QCoreApplication::processEvents();
        QCOMPARE(rowTexts(field), QStringList({QStringLiteral("Müller")}));

        // Enter chooses from the newest answer.
        QTest::keyClick(field->inputWidget(), Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("Müller"));
    }

    // An exception in the source must not leave the field: no rows appear, Return keeps the typed
    // text, and the reason goes into the log.
    void failingSourceShowsNoRows()
    {
        Window window;
        auto *field = window.add(new CustomTextField(
            {.label = QStringLiteral("Kunde"), .suggestions = [](QString) -> QCoro::Task<SuggestionResult> {
                 // The co_return after it is not reached, but it makes the lambda a coroutine. The
                 // exception is therefore kept in the task and comes out where the task is
                 // awaited, instead of being thrown at the call.
                 throw std::runtime_error("keine Verbindung");
                 co_return SuggestionResult{};
             }}));
        QVERIFY(window.show());
        field->focusInput();
        QTest::keyClicks(field->inputWidget(), QStringLiteral("a"));
        QCoreApplication::processEvents();
        QCOMPARE(rowTexts(field), QStringList());
        QTest::keyClick(field->inputWidget(), Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("a"));
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Laden der Vorschläge: keine Verbindung")));
    }

    // The record whose button was clicked goes to the callback; when that is done the field
    // reports a change and asks the source again, so the rows come from the source and are not
    // just shortened on screen.
    void deletingASuggestionAsksTheSourceAgain()
    {
        Window window;
        QStringList asked;
        QList<SuggestionItem> deleted;
        auto *field = window.add(
            new CustomTextField({.label = QStringLiteral("Marke"),
                                 .suggestions = fixedSource({QStringLiteral("Apple"), QStringLiteral("Sony")}, &asked),
                                 .onDeleteSuggestion = [&](SuggestionItem item) -> QCoro::Task<void> {
                                     deleted.append(item);
                                     co_return;
                                 }}));
        QVERIFY(window.show());
        field->focusInput();
        QTRY_COMPARE(rowTexts(field).size(), 2);
        QSignalSpy changed(field, &CustomTextField::changed);
        const auto buttons = field->findChildren<QToolButton *>(QStringLiteral("deleteSuggestionButton"));
        QCOMPARE(buttons.size(), 2);
        // There is one button for each row and the last belongs to Sony, the second record, hence
        // the expected value 2.
        QTest::mouseClick(buttons.last(), Qt::LeftButton);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(deleted, QList<SuggestionItem>({{QStringLiteral("Sony"), 2}}));
        // The first search came from the focus, the second follows the deletion.
        QTRY_COMPARE(asked.size(), 2);
    }

    // However the field is left, by the keys or by a click after the hand moved over it, the row the
    // arrow keys reached is reported.
    void focusLossIsReportedHoweverTheFieldIsLeft_data()
    {
        QTest::addColumn<bool>("byMouse");
        QTest::newRow("tab") << false;
        QTest::newRow("click after hovering") << true;
    }
    void focusLossIsReportedHoweverTheFieldIsLeft()
    {
        QFETCH(bool, byMouse);
        Window window;
        QList<std::pair<std::optional<SuggestionResult>, int>> reports;
        auto *field = window.add(
            new CustomTextField({.label = QStringLiteral("Kunde"),
                                 .suggestions = fixedSource({QStringLiteral("Anna"), QStringLiteral("Bernd")}),
                                 .onFocusLost = [&](std::optional<SuggestionResult> result, int index) {
                                     reports.append({result, index});
                                 }}));
        QVERIFY(window.show());
        field->focusInput(Qt::TabFocusReason);
        QTRY_COMPARE(rowTexts(field).size(), 2);
        QTest::keyClick(field->inputWidget(), Qt::Key_Down);
        // Attached after the list has opened, so that what it records comes from moving over the
        // field and from leaving it.
        QSignalSpy hover(field, &CustomTextField::suggestionsHover);

        if (byMouse) {
            // The hand moves over the field, then clicks elsewhere.
            QTest::mouseMove(field->inputWidget(), QPoint(10, 5));
            QTest::mouseMove(field->inputWidget(), QPoint(30, 8));
            QTest::mouseClick(window.other, Qt::LeftButton);
        } else {
            QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        }
        QTRY_VERIFY(!field->inputWidget()->hasFocus());
        // Compared without further waiting: by the time the focus is gone the report must have
        // been made, and made once.
        QCOMPARE(reports.size(), 1);
        QCOMPARE(reports.first().first, records({QStringLiteral("Anna"), QStringLiteral("Bernd")}));
        QCOMPARE(reports.first().second, 1);
        QVERIFY(!hover.isEmpty());
        // Whatever was signalled before, the last signal has to say that the list is no longer in
        // use, so a listener does not stay in the hovering state.
        QCOMPARE(hover.last().first().toBool(), false);
        // The index is reset on leaving. What was highlighted is available through the report
        // alone.
        QCOMPARE(field->highlightedIndex(), -1);
    }

    // Leaving a field reports what the user did there: passing through without typing or moving in the
    // list reports no answer, a text typed and erased again highlights nothing, a row moved to or a
    // typed match is reported.
    void leavingReportsOnlyWhatWasTypedOrChosen_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("erased");
        QTest::addColumn<int>("downs");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("highlighted");
        QTest::newRow("passed through") << QString() << 0 << 0 << false << -1;
        // Both letters are deleted again, so the field ends as empty as in the row before it. The
        // difference is that something was done, so an answer is reported, though with nothing
        // highlighted.
        QTest::newRow("typed and erased") << QStringLiteral("Be") << 2 << 0 << true << -1;
        // One press down reaches index 1, so the first press moves on from the first record
        // instead of landing on it.
        QTest::newRow("moved down the list") << QString() << 0 << 1 << true << 1;
        QTest::newRow("typed a match") << QStringLiteral("bernd") << 0 << 0 << true << 1;
    }
    void leavingReportsOnlyWhatWasTypedOrChosen()
    {
        QFETCH(QString, typed);
        QFETCH(int, erased);
        QFETCH(int, downs);
        QFETCH(bool, answered);
        QFETCH(int, highlighted);
        Window window;
        QStringList asked;
        QList<std::pair<std::optional<SuggestionResult>, int>> reports;
        auto *field = window.add(
            new CustomTextField({.label = QStringLiteral("Kunde"),
                                 .suggestions = fixedSource({QStringLiteral("Anna"), QStringLiteral("Bernd")}, &asked),
                                 .searchDelayMs = 0,
                                 .onFocusLost = [&](std::optional<SuggestionResult> result, int index) {
                                     reports.append({result, index});
                                 }}));
        QVERIFY(window.show());
        field->focusInput(Qt::TabFocusReason);
        QTRY_COMPARE(rowTexts(field).size(), 2);
        QTest::keyClicks(field->inputWidget(), typed);
        for (int i = 0; i < erased; ++i)
            QTest::keyClick(field->inputWidget(), Qt::Key_Backspace);
        // The answer to the text as it stands is shown.
        QTRY_VERIFY(asked.size() > (typed.isEmpty() ? 0 : 1) && asked.last() == field->text() &&
                    rowTexts(field).size() == 2);
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(field->inputWidget(), Qt::Key_Down);
        // What the list shows highlighted is what leaving takes.
        if (answered)
            QCOMPARE(highlightedRow(field), highlighted);
        QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        QTRY_COMPARE(reports.size(), 1);
        QCOMPARE(reports.first().first.has_value(), answered);
        QCOMPARE(reports.first().second, highlighted);
    }

    // Rows that open or change under a pointer that rests where the hand left it are no use of the
    // mouse: typing and leaving with Tab still takes the best match of what was typed.
    void rowsAppearingUnderARestingPointerAreNoUseOfTheMouse()
    {
        Window window;
        QList<std::pair<std::optional<SuggestionResult>, int>> reports;
        auto *field = window.add(new CustomTextField(
            {.label = QStringLiteral("Anrede"),
             .suggestions =
                 choiceSuggestions({QStringLiteral("Herr"), QStringLiteral("Frau"), QStringLiteral("Divers")}),
             .searchDelayMs = 0,
             .onFocusLost = [&](std::optional<SuggestionResult> result, int index) {
                 reports.append({result, index});
             }}));
        QVERIFY(window.show());
        window.other->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!field->inputHasFocus());
        // The field may have had the focus before the button got it and reported its loss. The
        // count at the end is meant to start here.
        reports.clear();
        // The hand rests just under the input, where the list opens once the field has the focus.
        const QWidget *input = field->inputWidget();
        QTest::mouseMove(&window.widget,
                         window.widget.mapFromGlobal(input->mapToGlobal(QPoint(40, input->height() + 30))));
        field->focusInput(Qt::TabFocusReason);
        QTRY_COMPARE(rowTexts(field).size(), 3);
        auto *list = field->findChild<QWidget *>(QStringLiteral("suggestionList"));
        // Checks the test's own premise. If the list did not open under the pointer, the rest
        // would pass without showing anything about a resting pointer.
        QVERIFY(list->rect().contains(list->mapFromGlobal(QCursor::pos())));
        QTest::keyClicks(field->inputWidget(), QStringLiteral("Fr"));
        QTRY_COMPARE(rowTexts(field), QStringList{QStringLiteral("Frau")});
        // The list shrinks from three rows to one; the pointer must still lie within it, so that
        // the remaining row appears under it.
        QTRY_VERIFY(list->rect().contains(list->mapFromGlobal(QCursor::pos())));
        QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
        QTRY_COMPARE(reports.size(), 1);
        QVERIFY(reports.first().first.has_value());
        // Index 0 refers to the narrowed answer, whose first record is Frau, and not to the three
        // choices the list began with.
        QCOMPARE(reports.first().second, 0);
        QCOMPARE(reports.first().first->records.at(0).text, QStringLiteral("Frau"));
    }

    // A label does not take the focus on a click, so the field cannot learn of it from losing the
    // focus; it has to notice the press elsewhere in the window. A click into its own input is not
    // outside and must not finish the editing again.
    void tapOutsideCompletesEditing()
    {
        Window window;
        auto *field = window.add(new CustomTextField({.label = QStringLiteral("Name")}));
        auto *label = new QLabel(QStringLiteral("Fläche"));
        window.add(reinterpret_cast<CustomTextField *>(label));
        QVERIFY(window.show());
        field->focusInput();
        QSignalSpy finished(field, &CustomTextField::finished);
        QTest::mouseClick(label, Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
        QTest::mouseClick(field->inputWidget(), Qt::LeftButton);
        QCOMPARE(finished.count(), 1);
    }

    void aGivenTextShowsItsStartUntilTheUserTypes_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("after");
        const QString stored = QStringLiteral("Anna Berg, Lindenstraße 12, 10115 Berlin");
        // Focus given by the program or a key typed goes on at the end; Tab selects the whole text, as
        // everywhere in Qt; a click puts the cursor where it lands.
        QTest::newRow("focus from the program") << QStringLiteral("program") << stored + u'X';
        // For this row none of the branches in the test applies: the key is sent straight to the
        // input while another field has the focus.
        QTest::newRow("a key without the focus") << QStringLiteral("key") << stored + u'X';
        QTest::newRow("tab") << QStringLiteral("tab") << QStringLiteral("X");
        QTest::newRow("click at the start") << QStringLiteral("click") << u'X' + stored;
    }
    void aGivenTextShowsItsStartUntilTheUserTypes()
    {
        QFETCH(QString, how);
        QFETCH(QString, after);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new CustomTextField({.label = QStringLiteral("Auftrag")}, &window);
        auto *customer = new CustomTextField({.label = QStringLiteral("Kunde")}, &window);
        auto *shortOne = new CustomTextField({.label = QStringLiteral("Kunde")}, &window);
        layout->addWidget(before);
        layout->addWidget(customer);
        layout->addWidget(shortOne);
        // Narrow enough that the long address does not fit while the short name does. The
        // comparison of widths further down confirms the first part, without which there would be
        // nothing to scroll.
        window.setFixedWidth(180);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The focus is parked in another field, so the text is set in a field that is not being
        // edited. It is also the place from which Tab leads on to the customer field.
        before->inputWidget()->setFocus();
        customer->setText(QStringLiteral("Anna Berg, Lindenstraße 12, 10115 Berlin"));
        shortOne->setText(QStringLiteral("Anna Berg"));
        QVERIFY(edit(customer)->width() < edit(customer)->fontMetrics().horizontalAdvance(customer->text()));

        // Unfocused, the long text shows the same first letters as the short one.
        const QImage longView = edit(customer)->grab().toImage();
        const QImage shortView = edit(shortOne)->grab().toImage();
        // Only the strip holding the first four letters and a few pixels more is compared, because
        // the texts differ further to the right. If the long text were scrolled to its end, other
        // letters would stand there.
        const QRect start(0, 0, edit(customer)->fontMetrics().horizontalAdvance(QStringLiteral("Anna")) + 4,
                          longView.height());
        QCOMPARE(longView.copy(start), shortView.copy(start));

        if (how == u"program")
            edit(customer)->setFocus();
        else if (how == u"tab")
            QTest::keyClick(edit(before), Qt::Key_Tab);
        else if (how == u"click")
            QTest::mouseClick(edit(customer), Qt::LeftButton, {}, QPoint(1, edit(customer)->height() / 2));
        QTest::keyClicks(edit(customer), QStringLiteral("X"));
        QCOMPARE(customer->text(), after);
    }

    // A long record chosen from the list shows its beginning (number and name), whether the field keeps
    // the focus or is left; a key typed afterwards goes on at the end.
    void aChosenLongRecordShowsItsStart_data()
    {
        QTest::addColumn<bool>("byClick");
        QTest::addColumn<bool>("thenLeft");
        QTest::newRow("Enter") << false << false;
        QTest::newRow("Enter, then Tab") << false << true;
        QTest::newRow("a click on the row") << true << false;
    }
    // Compares pictures, since the text property is the same whichever part is visible. A second
    // field with a short text beginning with the same characters serves as the pattern.
    void aChosenLongRecordShowsItsStart()
    {
        QFETCH(bool, byClick);
        QFETCH(bool, thenLeft);
        const QString record = QStringLiteral("10001 Jürgen Müller, Lindenstraße 12, 10115 Berlin");
        Window window;
        auto *customer = window.add(new CustomTextField(
            {.label = QStringLiteral("Kunde"), .suggestions = fixedSource({record}), .searchDelayMs = 0}));
        auto *shortOne = window.add(new CustomTextField({.label = QStringLiteral("Kunde")}));
        QVERIFY(window.show());
        // Makes the field narrower than the record; the width check after the choice confirms it.
        window.widget.setFixedWidth(220);
        shortOne->setText(QStringLiteral("10001 Jürgen"));
        // Tab goes past it: only its look is compared.
        shortOne->inputWidget()->setFocusPolicy(Qt::NoFocus);
        customer->focusInput(Qt::TabFocusReason);
        QTest::keyClicks(customer->inputWidget(), QStringLiteral("10001"));
        QTRY_COMPARE(rowTexts(customer), QStringList{record});
        if (byClick) {
            auto *row = customer->findChild<QWidget *>(QStringLiteral("suggestionRow"));
            QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        } else {
            QTest::keyClick(customer->inputWidget(), Qt::Key_Return);
        }
        QCOMPARE(customer->text(), record);
        if (thenLeft) {
            QTest::keyClick(customer->inputWidget(), Qt::Key_Tab);
            QTRY_VERIFY(!customer->inputHasFocus());
        }
        QVERIFY(edit(customer)->width() < edit(customer)->fontMetrics().horizontalAdvance(record));
        const QImage longView = edit(customer)->grab().toImage();
        const QImage shortView = edit(shortOne)->grab().toImage();
        // Right of where a cursor at the start blinks.
        const QRect start(4, 0, edit(customer)->fontMetrics().horizontalAdvance(QStringLiteral("10001 Jü")),
                          longView.height());
        QCOMPARE(longView.copy(start), shortView.copy(start));
        // With the focus kept, showing the start must not mean that typing goes on there: the X
        // belongs at the end of the record. After Tab the field is no longer being edited, so this
        // part is skipped.
        if (!thenLeft) {
            QTest::keyClicks(edit(customer), QStringLiteral("X"));
            QCOMPARE(customer->text(), record + u'X');
        }
    }

    // The button works as a switch in both directions. The stored text is set first, so it is an
    // existing secret that is hidden, shown and hidden again.
    void secretIsHiddenUntilRevealed()
    {
        CustomTextField field({.label = QStringLiteral("SMTP-Passwort"),
                               .keyboardType = CustomKeyboardType::password,
                               .obscureText = true,
                               .revealToggle = true});
        field.setText(QStringLiteral("geheim123"));
        QCOMPARE(edit(&field)->echoMode(), QLineEdit::Password);
        auto *reveal = field.findChild<QToolButton *>(QStringLiteral("revealButton"));
        QVERIFY(reveal);
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(edit(&field)->echoMode(), QLineEdit::Normal);
        QTest::mouseClick(reveal, Qt::LeftButton);
        QCOMPARE(edit(&field)->echoMode(), QLineEdit::Password);
    }

    void chipsReportTheirRecordOnlyWhileEnabled()
    {
        CustomTextField field({.label = QStringLiteral("Geräte"), .multiSelect = true});
        field.setChips({{QStringLiteral("iPhone 13"), 13}, {QStringLiteral("Pixel 7"), 7}});
        QSignalSpy selected(&field, &CustomTextField::selected);
        auto buttons = field.findChildren<QToolButton *>(QStringLiteral("chipDeleteButton"));
        QCOMPARE(buttons.size(), 2);
        QTest::mouseClick(buttons.last(), Qt::LeftButton);
        QCOMPARE(selected.count(), 1);
        // The buttons follow the order of the chips, so the last one reports Pixel 7 with its
        // value 7. The record travels in the same signal as a choice from the list.
        QCOMPARE(selected.first().first().value<std::optional<SuggestionItem>>()->value.toInt(), 7);

        field.setFieldEnabled(false);
        QCoreApplication::processEvents();
        // Looked up again, because disabling the field may rebuild the chips, and the pointers
        // found earlier could then refer to widgets that no longer exist.
        buttons = field.findChildren<QToolButton *>(QStringLiteral("chipDeleteButton"));
        for (QToolButton *button : buttons) {
            if (!button->property("deleted").toBool())
                QTest::mouseClick(button, Qt::LeftButton);
        }
        // Still the one report from before. The check holds both when the disabled field keeps its
        // buttons without reacting and when it has none left to click.
        QCOMPARE(selected.count(), 1);
    }
};

// The generated moc code is included after this line because two classes with Q_OBJECT are defined
// in this source file rather than in a header. Without it their signals and test slots would have
// no implementation to link against.
MORVANTIS_TEST(CustomTextFieldTest)
#include "custom_text_field_test.moc"
