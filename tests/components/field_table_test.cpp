/*
 * Checks how a FieldTable and a RecordDraft carry a record into text rows and back. Rows are tied
 * to record members when they are added; load() fills them, typing marks the table changed, and
 * read() validates the rows before it writes them into the draft and returns the record, or
 * returns nothing when a row is invalid. typed() gives the same values without checks and without
 * touching the draft. ContactForm holds the six-row form used by most tests, while the others
 * build small tables of their own for inherited members, amounts and controllers.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/field_table.h"
#include "core/bloc/text_controller.h"
#include "support/test_main.h"

namespace {

// The members differ in type because an emptied row means something different for each: a plain
// text becomes empty, an optional one loses its value, and the plain number has no empty state, so
// its row is required.
struct Contact {
    QString name;
    std::optional<QString> email;
    int number = 0;
    std::optional<int> floor;
    // Only displayed, through draft.show(), so reading the form back must leave it as it was
    // loaded.
    QString createdAt;
    // Always present once saved, empty or not.
    std::optional<QString> note;
};

// A plain double has no empty state, so an emptied price row reads back as 0.
struct PricedItem {
    double price = 0;
};

// A record that adds behaviour to its data, as the stored models do: rows bind to the data's members.
struct StoredContact : Contact {
    QString title() const { return name; }
};

// A form as a page builds it: a table of rows bound to a draft, in a shown window.
struct ContactForm {
    // The order of these members matters: the layout is built on the window and the draft on the
    // table, so each has to follow what it points to. Destruction runs the other way round, which
    // makes the window and the widgets it owns go last.
    QWidget window;
    QVBoxLayout *layout = new QVBoxLayout(&window);
    FieldTable table;
    RecordDraft<Contact> draft{&table};
    // These pointers are null until table.add() stores the row widgets in them through .keep. The
    // window owns the widgets, so they need no deleting here.
    CustomTextField *name = nullptr;
    CustomTextField *email = nullptr;
    CustomTextField *number = nullptr;
    CustomTextField *floor = nullptr;
    CustomTextField *createdAt = nullptr;
    CustomTextField *note = nullptr;

    ContactForm()
    {
        // The order of the rows counts: validation gives the focus to the first invalid one, which
        // puts the e-mail before the number, and .beside places the floor on the line of the row
        // before it. bind() reads an emptied optional text as no value, where bindAlways() keeps
        // it as a present, empty text. show() takes only a function from record to text, so the
        // created row has no way to write back.
        table.add(layout, {{.label = QStringLiteral("Name"),
                            .objectName = QStringLiteral("nameField"),
                            .keep = &name,
                            .required = true,
                            .bind = draft.bind(&Contact::name)},
                           {.label = QStringLiteral("E-Mail"),
                            .objectName = QStringLiteral("emailField"),
                            .keep = &email,
                            .keyboardType = CustomKeyboardType::email,
                            .bind = draft.bind(&Contact::email)},
                           {.label = QStringLiteral("Nummer"),
                            .objectName = QStringLiteral("numberField"),
                            .keep = &number,
                            .keyboardType = CustomKeyboardType::integer,
                            .required = true,
                            .bind = draft.bind(&Contact::number)},
                           {.label = QStringLiteral("Etage"),
                            .objectName = QStringLiteral("floorField"),
                            .keep = &floor,
                            .keyboardType = CustomKeyboardType::integer,
                            .bind = draft.bind(&Contact::floor),
                            .beside = true},
                           {.label = QStringLiteral("Angelegt"),
                            .objectName = QStringLiteral("createdField"),
                            .keep = &createdAt,
                            .enabled = false,
                            .bind = draft.show(
                                [](const Contact &contact) { return QStringLiteral("am %1").arg(contact.createdAt); })},
                           {.label = QStringLiteral("Notiz"),
                            .objectName = QStringLiteral("noteField"),
                            .keep = &note,
                            .bind = draft.bindAlways(&Contact::note)}});
        window.resize(600, 600);
        // Does not wait for the window to appear; tests that type or measure wait for exposure
        // themselves.
        window.show();
    }
};

// Replaces the whole text where plain typing would add to it: with "7" in the row, typing "42"
// gives "42" and not "742". An empty text sends no further keys after Delete, which leaves the row
// emptied by a user's edit.
void typeIntoRowField(CustomTextField *field, const QString &text)
{
    auto *input = qobject_cast<QLineEdit *>(field->inputWidget());
    QVERIFY(input);
    input->setFocus();
    input->selectAll();
    QTest::keyClick(input, Qt::Key_Delete);
    QTest::keyClicks(input, text);
}

// Filled by position, so the values follow the order of Contact's members: 7 is the number and 3
// the floor. A new member in the middle of the struct shifts them.
Contact storedContact()
{
    return Contact{QStringLiteral("Erika Muster"), QStringLiteral("erika@example.de"), 7, 3,
                   QStringLiteral("01.02.2025"),   QStringLiteral("Stammkundin")};
}

} // namespace

class FieldTableTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aRecordArrivingAfterTheFormWasBuiltFillsItsRows()
    {
        ContactForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        // A new record's form shows nothing, not the default-built record's 0.
        QVERIFY(!form.draft.loaded());
        for (CustomTextField *field : form.table.fields())
            QCOMPARE(field->text(), QString());

        // The rows are compared right after this call without running the event loop, so load()
        // has to fill them before it returns.
        form.draft.load(storedContact());
        QCOMPARE(form.name->text(), QStringLiteral("Erika Muster"));
        QCOMPARE(form.email->text(), QStringLiteral("erika@example.de"));
        QCOMPARE(form.number->text(), QStringLiteral("7"));
        QCOMPARE(form.floor->text(), QStringLiteral("3"));
        QCOMPARE(form.createdAt->text(), QStringLiteral("am 01.02.2025"));
        QVERIFY(!form.createdAt->inputWidget()->isEnabled());
        // Filling is no edit of the user's.
        QVERIFY(!form.table.hasChanges());
    }

    void rowsBuiltAfterTheRecordArrivedShowItAtOnce()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        FieldTable table;
        // The member name is inherited, so &StoredContact::name has the type of a pointer to a
        // Contact member. The draft's bind() therefore has to accept members of a base class of
        // its record.
        RecordDraft<StoredContact> draft(&table);
        StoredContact stored;
        stored.name = QStringLiteral("Max");
        draft.load(stored);
        const QList<CustomTextField *> fields =
            table.add(layout, {{.label = QStringLiteral("Name"), .bind = draft.bind(&StoredContact::name)}});
        QCOMPARE(fields.size(), 1);
        QCOMPARE(fields.first()->text(), QStringLiteral("Max"));

        // A stored record given with the draft shows at once too.
        RecordDraft<Contact> given(
            &table,
            Contact{.name = QStringLiteral("Ida"), .email = {}, .number = 0, .floor = {}, .createdAt = {}, .note = {}});
        QVERIFY(given.loaded());
        // Two drafts now share one table, and each row shows the record of the draft it was bound
        // with. add() returns only the rows of this call, so first() is the row with "Ida", not
        // the earlier one with "Max".
        const QList<CustomTextField *> more =
            table.add(layout, {{.label = QStringLiteral("Name"), .bind = given.bind(&Contact::name)}});
        QCOMPARE(more.first()->text(), QStringLiteral("Ida"));
    }

    void typingIntoANewRecordFillsADefaultBuiltOne()
    {
        ContactForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        // Name and number are the two required rows; without either, read() would return nothing.
        // The draft was never loaded, so the rows left alone have to come back as missing values.
        typeIntoRowField(form.name, QStringLiteral("Neu"));
        typeIntoRowField(form.number, QStringLiteral("5"));
        const std::optional<Contact> read = form.draft.read();
        QVERIFY(read);
        QCOMPARE(read->name, QStringLiteral("Neu"));
        QCOMPARE(read->number, 5);
        QCOMPARE(read->email, std::optional<QString>());
        QCOMPARE(read->floor, std::optional<int>());
    }

    void readingBackWritesTheTypedTextIntoTheRecord_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("floor");
        QTest::addColumn<std::optional<QString>>("storedEmail");
        QTest::addColumn<std::optional<int>>("storedFloor");
        QTest::addColumn<QString>("note");
        // The stored columns hold what read() has to return for the typed ones: "12" becomes the
        // number 12, while an emptied floor becomes no value at all and not 0.
        QTest::newRow("typed values") << QStringLiteral("neu@example.de") << QStringLiteral("12")
                                      << std::optional<QString>(QStringLiteral("neu@example.de"))
                                      << std::optional<int>(12) << QStringLiteral("ruft an");
        // An always-present text stays present, as the empty text.
        QTest::newRow("emptied optional fields are no value")
            << QString() << QString() << std::optional<QString>() << std::optional<int>() << QString();
    }

    void readingBackWritesTheTypedTextIntoTheRecord()
    {
        QFETCH(QString, email);
        QFETCH(QString, floor);
        QFETCH(std::optional<QString>, storedEmail);
        QFETCH(std::optional<int>, storedFloor);
        QFETCH(QString, note);
        ContactForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        // Loaded first so that the second data row really removes something: the record starts
        // with an e-mail address and floor 3, and both have to be gone after reading.
        form.draft.load(storedContact());

        typeIntoRowField(form.name, QStringLiteral("Erika Neu"));
        typeIntoRowField(form.email, email);
        typeIntoRowField(form.number, QStringLiteral("42"));
        typeIntoRowField(form.floor, floor);
        typeIntoRowField(form.note, note);
        QVERIFY(form.table.hasChanges());

        const std::optional<Contact> read = form.draft.read();
        QVERIFY(read);
        QCOMPARE(read->name, QStringLiteral("Erika Neu"));
        QCOMPARE(read->email, storedEmail);
        QCOMPARE(read->number, 42);
        QCOMPARE(read->floor, storedFloor);
        // Compared with an optional that holds the text, so for the emptied row a missing note
        // would fail: the value has to be present and empty.
        QCOMPARE(read->note, std::optional<QString>(note));
        // The read-only row wrote nothing back.
        QCOMPARE(read->createdAt, QStringLiteral("01.02.2025"));
    }

    void anAmountRowShowsAndReadsGermanAmounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("read");
        // The point has two readings. Next to a comma it groups thousands, so "1.234,56" is
        // 1234.56; alone, as in "12.25", it is the decimal mark.
        QTest::newRow("thousands and cents") << QStringLiteral("1.234,56") << 1234.56;
        QTest::newRow("decimal comma") << QStringLiteral("7,5") << 7.5;
        QTest::newRow("decimal point") << QStringLiteral("12.25") << 12.25;
        QTest::newRow("empty is no amount") << QString() << 0.0;
    }

    void anAmountRowShowsAndReadsGermanAmounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, read);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        FieldTable table;
        RecordDraft<PricedItem> draft(&table, PricedItem{.price = 1234.5});
        const QList<CustomTextField *> fields = table.add(layout, {{.label = QStringLiteral("Preis"),
                                                                    .keyboardType = CustomKeyboardType::decimal,
                                                                    .bind = draft.bind(&PricedItem::price)}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // An amount is shown with a decimal comma and two places but without grouping, so 1234.5
        // appears as "1234,50" and not "1.234,50".
        QCOMPARE(fields.first()->text(), QStringLiteral("1234,50"));

        typeIntoRowField(fields.first(), typed);
        const std::optional<PricedItem> item = draft.read();
        QVERIFY(item);
        // QCOMPARE allows doubles a small relative difference, so parsed amounts need not match to
        // the last bit. Against 0.0 that allowance shrinks to nothing, and the empty row has to
        // give exactly 0.
        QCOMPARE(item->price, read);
    }

    void anInvalidFieldKeepsTheRecordAndTakesTheFocus()
    {
        ContactForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        form.draft.load(storedContact());
        typeIntoRowField(form.name, QStringLiteral("Erika Neu"));
        // Makes two rows invalid in different ways, a required one left empty and an address that
        // is malformed. Both must carry a message afterwards, so the check may not stop at the
        // first error.
        typeIntoRowField(form.number, QString());
        typeIntoRowField(form.email, QStringLiteral("keine Adresse"));

        QVERIFY(!form.draft.read());
        // Nothing of the typed values reached the record, not even the valid ones.
        QCOMPARE(form.draft.record().name, QStringLiteral("Erika Muster"));
        QVERIFY(!form.email->errorText().isEmpty());
        QVERIFY(!form.number->errorText().isEmpty());
        // The first invalid field in table order has the focus.
        QTRY_VERIFY(form.email->inputHasFocus());

        // Only the two invalid rows are typed again. The name comes through from the first
        // attempt, which shows that a refused read() leaves the typed texts in their rows.
        typeIntoRowField(form.email, QStringLiteral("erika@example.de"));
        typeIntoRowField(form.number, QStringLiteral("8"));
        const std::optional<Contact> read = form.draft.read();
        QVERIFY(read);
        QCOMPARE(read->name, QStringLiteral("Erika Neu"));
        QCOMPARE(read->number, 8);
    }

    void typingMarksTheFormChangedUntilItIsFilledOrSaved()
    {
        ContactForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        int edits = 0;
        connect(&form.table, &FieldTable::edited, this, [&] { ++edits; });
        form.draft.load(storedContact());
        QVERIFY(!form.table.hasChanges());

        typeIntoRowField(form.floor, QStringLiteral("4"));
        QVERIFY(form.table.hasChanges());
        // Not an exact count, because one call of the helper sends several keys: Delete first,
        // then each character.
        QVERIFY(edits > 0);
        // Resets the changed state without a read(), so marking as saved is separate from writing
        // the rows into the draft.
        form.table.markSaved();
        QVERIFY(!form.table.hasChanges());

        typeIntoRowField(form.name, QStringLiteral("Erika Neu"));
        QVERIFY(form.table.hasChanges());
        // A record arriving anew replaces the typed text and counts as saved.
        form.draft.load(storedContact());
        QCOMPARE(form.name->text(), QStringLiteral("Erika Muster"));
        QVERIFY(!form.table.hasChanges());
    }

    void aRowBesideTheOneBeforeSharesItsLine()
    {
        ContactForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        QTRY_VERIFY(form.floor->width() > 0);
        // Both rows are mapped to the window, since their own positions are relative to whichever
        // parent holds them and could not be compared directly.
        const QRect number(form.number->mapTo(&form.window, QPoint(0, 0)), form.number->size());
        const QRect floor(form.floor->mapTo(&form.window, QPoint(0, 0)), form.floor->size());
        QCOMPARE(floor.top(), number.top());
        // QRect::right() is the last pixel inside, left + width - 1, so rows that touch without a
        // gap pass too. The widths may differ by one pixel below because an odd width does not
        // halve evenly.
        QVERIFY(floor.left() >= number.right());
        // Equal parts of the line.
        QVERIFY(qAbs(floor.width() - number.width()) <= 1);
        // The rows around them have lines of their own.
        const QRect email(form.email->mapTo(&form.window, QPoint(0, 0)), form.email->size());
        const QRect created(form.createdAt->mapTo(&form.window, QPoint(0, 0)), form.createdAt->size());
        QVERIFY(email.bottom() < number.top());
        QVERIFY(created.top() > qMax(number.bottom(), floor.bottom()));
    }

    void aPeekReadsTheTypedTextsWithoutChecksOrChangingTheDraft()
    {
        ContactForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        form.draft.load(storedContact());
        typeIntoRowField(form.name, QString());
        typeIntoRowField(form.number, QStringLiteral("9"));

        // Returns a plain Contact and not an optional one, so it cannot refuse, even though the
        // required name is empty at this point. Rows the user left alone give their loaded values.
        const Contact typed = form.draft.typed();
        QCOMPARE(typed.name, QString());
        QCOMPARE(typed.number, 9);
        QCOMPARE(typed.email, std::optional<QString>(QStringLiteral("erika@example.de")));
        // Nothing was checked (the emptied name shows no message) and the draft keeps the stored values.
        QCOMPARE(form.name->errorText(), QString());
        QCOMPARE(form.draft.record().name, QStringLiteral("Erika Muster"));
        QCOMPARE(form.draft.record().number, 7);
        // Reading back afterwards still writes into the draft itself.
        typeIntoRowField(form.name, QStringLiteral("Erika Neu"));
        QVERIFY(form.draft.read());
        QCOMPARE(form.draft.record().name, QStringLiteral("Erika Neu"));
    }

    void aHiddenFieldIsNotAskedForWhenTheShownOnesAreChecked()
    {
        ContactForm form;
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        // The required name stays empty; the required number is filled.
        typeIntoRowField(form.number, QStringLiteral("1"));
        form.name->hide();
        // Passes because the only empty required row is hidden; the other empty rows are optional,
        // and an empty e-mail is not treated as a malformed one.
        QVERIFY(form.table.validate(&form.window));
        QCOMPARE(form.name->errorText(), QString());
        // Without a place to be shown in, every field is asked for, hidden or not.
        QVERIFY(!form.table.validate());
        form.name->show();
        QVERIFY(!form.table.validate(&form.window));
        QVERIFY(!form.name->errorText().isEmpty());
    }

    void aRemovedFieldLeavesTheTable()
    {
        ContactForm form;
        QCOMPARE(form.table.fields().size(), 6);
        // The table has to notice the deletion by itself. form.floor dangles from here on, so the
        // rest of the test goes through the table and the draft only; load() and read() must both
        // skip the binding of the deleted row.
        delete form.floor;
        QCOMPARE(form.table.fields().size(), 5);
        form.draft.load(storedContact());
        QVERIFY(form.draft.read());
    }

    void aControllerRowFollowsItsHolderBothWays()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        TextController controller(QStringLiteral("vorher"));
        FieldTable table;
        CustomTextField *field = nullptr;
        // This row has no draft: the controller holds the value. It supplies the first text, its
        // setText() reaches the row at once, and typing in the row goes back into it.
        table.add(layout, {{.label = QStringLiteral("Seriennummer"), .keep = &field, .controller = &controller}});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(field->text(), QStringLiteral("vorher"));
        controller.setText(QStringLiteral("vom Halter"));
        QCOMPARE(field->text(), QStringLiteral("vom Halter"));
        typeIntoRowField(field, QStringLiteral("getippt"));
        QCOMPARE(controller.text(), QStringLiteral("getippt"));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is declared in a .cpp file.
MORVANTIS_TEST(FieldTableTest)
#include "field_table_test.moc"
