/*
 * Drives the program's dialogs, file pickers, notices and overlays with mouse, key and wheel input
 * and compares what they show and answer with fixed expectations. A dialog call yields a coroutine
 * task: start() stores its later answer in a shared optional, openDialog() waits until the dialog
 * is visible, the test acts on it and then waits for the optional to fill. Other tests build a
 * dialog body, notice or overlay directly and look at its geometry or its painted pixels. init()
 * gives every test row a new window, under which the dialogs are looked up, and cleanup() destroys
 * it. The theme is shared by the whole process, so init() resets it; the override of window
 * translucency is taken back by the test that sets it.
 */
#include <QApplication>
#include <QCalendarWidget>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/color_picker_dialog.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/file_choice_row.h"
#include "components/flush_bar.h"
#include "components/loading_overlay.h"
#include "components/page_overlay.h"
#include "components/theme.h"
#include "components/window_translucency.h"
#include "core/logging/logger.h"
#include "support/scripted_dialog_service.h"
#include "support/shown_whole.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"

namespace {

// Starts a dialog task and keeps its result for the test to wait for.
template <typename T> std::shared_ptr<std::optional<T>> start(QCoro::Task<T> task, QObject *context)
{
    // Caller and callback both hold this object, so a test that returns early on a failed check
    // leaves the callback a valid target. An empty outer optional means no answer yet, which
    // differs from an answer that is itself empty: for pickDate T is std::optional<QDate>, so
    // **result may be std::nullopt although has_value() is true.
    auto result = std::make_shared<std::optional<T>>();
    // The callback runs only while `context` lives. Tests pass the test object rather than the
    // window, as one of them destroys the window and still expects an answer.
    QCoro::connect(std::move(task), context, [result](T value) { *result = std::move(value); });
    return result;
}

// Returns a visible Dialog from anywhere below `context`, or null when none shows up within
// qWaitFor's default time; callers check the pointer before they use it. With several visible at
// once the last one found wins, which is why the test with two open file dialogs uses
// openFileDialogs() instead.
template <typename Dialog> Dialog *openDialog(QWidget *context)
{
    Dialog *found = nullptr;
    const bool appeared = QTest::qWaitFor([&] {
        for (Dialog *dialog : context->findChildren<Dialog *>()) {
            // Being a child is not enough: the file dialog kept between picks stays under the
            // window while hidden, and must not count as opened until the next pick shows it.
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return appeared ? found : nullptr;
}

// Counts the events of `type` that reach a widget: `root` or one that was inside it when counting began,
// any widget without a root.
class EventCount : public QObject {
public:
    // Counting runs from construction to destruction, so where the object is declared in a test
    // decides which events are counted.
    explicit EventCount(QEvent::Type type, QWidget *root = nullptr)
        : m_type(type)
    {
        if (root) {
            // The root goes in first, so a given root leaves the set non-empty even when it has no
            // children; eventFilter() reads an empty set as "no root given".
            m_watched << root;
            for (QWidget *widget : root->findChildren<QWidget *>())
                m_watched << widget;
        }
        // A filter on the application sees the events of all objects in its thread before they are
        // delivered, so one installation covers every watched widget.
        qApp->installEventFilter(this);
    }
    ~EventCount() override { qApp->removeEventFilter(this); }

    int count = 0;

protected:
    // Looks on without interfering: false lets each event go on to its receiver, where true would
    // swallow it and change the behaviour under test.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Objects that are not widgets, such as the QWindow behind a top-level widget, get events
        // of their own and are left out of the count.
        if (event->type() == m_type && watched->isWidgetType() && (m_watched.isEmpty() || m_watched.contains(watched)))
            ++count;
        return false;
    }

private:
    QEvent::Type m_type;
    // Filled once in the constructor, so widgets added below the root later are not counted. The
    // addresses are only compared, not followed, so a widget may die while counting goes on.
    QSet<QObject *> m_watched;
};

// The file dialogs showing over `context`, in the order they were made.
QList<QFileDialog *> openFileDialogs(QWidget *context)
{
    QList<QFileDialog *> open;
    // A hidden dialog kept for later picks is passed over, so the size of the list is the number
    // of picks waiting for the user.
    for (QFileDialog *dialog : context->findChildren<QFileDialog *>()) {
        if (dialog->isVisible())
            open.append(dialog);
    }
    return open;
}

// Relies on the object name that Qt's own widget-based file dialog gives its name field; a native
// dialog has no such child. The marker text for a missing field keeps a comparison with an empty
// name from passing when there is no field at all.
QString fileNameTyped(QFileDialog *dialog)
{
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return name ? name->text() : QStringLiteral("<no name field>");
}

// A missing label reads as an empty string, so comparing with a non-empty text fails both for a
// wrong text and for a renamed label. Comparing with an empty text would not tell the two apart.
QString labelText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

} // namespace

// Qt Test finds the slots by name: a slot ending in _data fills the table for the slot of the same
// name without the ending, which then runs once per row. Renaming one of a pair means renaming the
// other, or QFETCH finds no data.
class DialogsTest : public QObject {
    Q_OBJECT

private:
    // Replaced by init() for each row. A test may reset it early, as the "destroy" row does; the
    // reset in cleanup() then finds an empty pointer and does nothing.
    std::unique_ptr<QWidget> m_window;
    // A member rather than a local of initTestCase(), because QTemporaryDir deletes its folder
    // when destroyed and the log file in it has to last through all tests.
    QTemporaryDir m_logDir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_logDir.isValid());
        // Set before the first test, so that what the components log while the tests run goes to
        // the temporary folder.
        logger().setFilePath(m_logDir.filePath(QStringLiteral("log.txt")));
    }
    void init()
    {
        // Some tests switch to dark mode and may return early on a failed check, so the theme is
        // put back before a row rather than at the end of the one before.
        Theme::instance().reset();
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 600);
        m_window->show();
        // Failing here makes Qt Test skip the test function for this row, so the tests may take an
        // exposed window for granted.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    // The replacement verb must turn up in two forms: as given in the heading ("deaktivieren") and
    // with a capital on the button ("Deaktivieren"). The custom message takes the place of the
    // standard explanation altogether.
    void deleteDialogWithReplacementAndMessage()
    {
        WidgetDialogService dialogs;
        auto result =
            start(dialogs.showDeleteDialog(
                      m_window.get(), {.noun = QStringLiteral("Kasse"),
                                       .article = QStringLiteral("die"),
                                       .customMessage = QStringLiteral("Die Kasse kann danach nicht mehr verkaufen."),
                                       .deleteReplacement = QStringLiteral("deaktivieren")}),
                  this);
        auto *dialog = openDialog<CustomDialog>(m_window.get());
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, QStringLiteral("headingLabel")), QStringLiteral("Kasse wirklich deaktivieren?"));
        QCOMPARE(labelText(dialog, QStringLiteral("explanationLabel")),
                 QStringLiteral("Die Kasse kann danach nicht mehr verkaufen."));
        auto *confirm = dialog->findChild<ContainerIconButton *>(QStringLiteral("confirmButton"));
        auto *cancel = dialog->findChild<ContainerIconButton *>(QStringLiteral("cancelButton"));
        QCOMPARE(confirm->label(), QStringLiteral("Deaktivieren"));
        QCOMPARE(cancel->label(), QStringLiteral("Abbrechen"));
        // x() counts from the parent's left edge, so this order of the buttons can be compared
        // only while both have the same parent.
        QVERIFY(confirm->x() < cancel->x());
        // The red is written out instead of being read from the theme, so a change of the theme's
        // colour does not pass unnoticed.
        QCOMPARE(confirm->effectiveBackground(), QColor(0xd3, 0x2f, 0x2f));
        QTest::mouseClick(confirm, Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, true);
    }

    void deleteDialogStandardTexts_data()
    {
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("button");
        QTest::newRow("default") << QString() << "Kunde wirklich löschen?"
                                 << "Löschen";
        // The heading takes the verb exactly as given, while the button keeps a capital first
        // letter and lowers the rest: "ENTFERNEN" becomes "Entfernen".
        QTest::newRow("replacement capitalised") << "ENTFERNEN"
                                                 << "Kunde wirklich ENTFERNEN?"
                                                 << "Entfernen";
    }
    void deleteDialogStandardTexts()
    {
        QFETCH(QString, replacement);
        QFETCH(QString, heading);
        QFETCH(QString, button);
        DeleteDialogRequest request{.noun = QStringLiteral("Kunde"), .article = QStringLiteral("der")};
        // The first row leaves the field untouched, so it tests the default of the request type
        // and not how an empty replacement is treated.
        if (!replacement.isEmpty())
            request.deleteReplacement = replacement;
        // The body alone builds the texts, so neither a dialog frame nor an event loop is needed
        // to read them.
        DeleteDialog body(request);
        QCOMPARE(body.heading(), heading);
        // The same sentence is expected in both rows: a replacement verb changes heading and
        // button, not the standard explanation.
        QCOMPARE(body.explanation(),
                 QStringLiteral("der Kunde wird gelöscht. Diese Aktion kann nicht mehr rückgängig gemacht werden!"));
        QCOMPARE(body.findChild<ContainerIconButton *>(QStringLiteral("confirmButton"))->label(), button);
    }

    void anythingButConfirmingIsNo_data()
    {
        // An action is the object name of the button to click, apart from "escape" and "destroy",
        // which the test carries out itself.
        QTest::addColumn<QString>("action");
        QTest::newRow("Abbrechen") << "cancelButton";
        QTest::newRow("cancel icon") << "cancelIconButton";
        QTest::newRow("escape") << "escape";
        QTest::newRow("page closed") << "destroy";
    }
    void anythingButConfirmingIsNo()
    {
        QFETCH(QString, action);
        WidgetDialogService dialogs;
        auto result = start(dialogs.showDeleteDialog(
                                m_window.get(), {.noun = QStringLiteral("Kunde"), .article = QStringLiteral("der")}),
                            this);
        auto *dialog = openDialog<CustomDialog>(m_window.get());
        QVERIFY(dialog);
        // The "destroy" branch deletes the window and with it the dialog found below it, so
        // `dialog` must not be used after these branches.
        if (action == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (action == QLatin1String("destroy"))
            m_window.reset();
        else
            QTest::mouseClick(dialog->findChild<QAbstractButton *>(action), Qt::LeftButton);
        // In the "destroy" row too the task has to finish, and with "no": code awaiting the answer
        // would otherwise stay suspended after its page was closed.
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, false);
    }

    void csvImportConfirmation_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("confirmed");
        QTest::newRow("Importieren") << "confirmButton" << true;
        QTest::newRow("Abbrechen") << "cancelButton" << false;
    }
    void csvImportConfirmation()
    {
        QFETCH(QString, button);
        QFETCH(bool, confirmed);
        WidgetDialogService dialogs;
        auto result = start(
            dialogs.showCsvImportConfirmationDialog(m_window.get(), QStringLiteral("kunden.csv"), 120, false), this);
        auto *dialog = openDialog<CustomDialog>(m_window.get());
        QVERIFY(dialog);
        QCOMPARE(labelText(dialog, QStringLiteral("headingLabel")), QStringLiteral("CSV-Import bestätigen"));
        const QStringList lines = labelText(dialog, QStringLiteral("explanationLabel")).split(u'\n');
        // The count is checked first because the lines are then read by index, and
        // QStringList::at() demands an index in range.
        QCOMPARE(lines.size(), 2);
        // Only the end of the first line is compared, so the wording before the file name may
        // change without breaking this test.
        QVERIFY(lines.at(0).endsWith(QStringLiteral("kunden.csv")));
        QCOMPARE(lines.at(1), QStringLiteral("mit 120 Zeilen importieren wollen?"));
        QCOMPARE(dialog->findChild<ContainerIconButton *>(QStringLiteral("confirmButton"))->label(),
                 QStringLiteral("Importieren"));
        QTest::mouseClick(dialog->findChild<ContainerIconButton *>(button), Qt::LeftButton);
        QTRY_VERIFY(result->has_value());
        QCOMPARE(**result, confirmed);
    }

    // The date and time pickers answer what the picker shows when "OK" closes them, nothing otherwise.
    void dateAndTimePickerResults_data()
    {
        QTest::addColumn<QString>("close");
        QTest::addColumn<bool>("answered");
        QTest::newRow("OK gives the picked value") << "pickerOkButton" << true;
        QTest::newRow("Abbrechen gives none") << "pickerCancelButton" << false;
    }
    void dateAndTimePickerResults()
    {
        QFETCH(QString, close);
        QFETCH(bool, answered);
        WidgetDialogService dialogs;
        // The pickers take the service by reference, so it is declared before them and destroyed
        // after them.
        WidgetDateTimePickers pickers(dialogs);

        auto date =
            start(pickers.pickDate(m_window.get(), QDate(2026, 3, 10), QDate(2026, 1, 1), QDate(2026, 12, 31)), this);
        auto *dateDialog = openDialog<CustomDialog>(m_window.get());
        QVERIFY(dateDialog);
        // Moves the selection from 10 to 12 March. An answer of 10 March would be wrong in both
        // rows, so a picker that returned its start value instead of what it shows is caught.
        dateDialog->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))
            ->setSelectedDate(QDate(2026, 3, 12));
        QTest::mouseClick(dateDialog->findChild<ContainerIconButton *>(close), Qt::LeftButton);
        QTRY_VERIFY(date->has_value());
        // `date` unwraps twice: the pointer, then the outer optional that says an answer came.
        // What is left is the picker's own optional, empty after "Abbrechen".
        QCOMPARE(**date, answered ? std::optional<QDate>(QDate(2026, 3, 12)) : std::nullopt);

        auto time = start(pickers.pickTime(m_window.get(), QTime(9, 30)), this);
        auto *timeDialog = openDialog<CustomDialog>(m_window.get());
        QVERIFY(timeDialog);
        // As with the date, the value set differs from the 9:30 the picker was opened with, so the
        // answer must come from the edit field at the moment of closing.
        timeDialog->findChild<QTimeEdit *>(QStringLiteral("timePickerEdit"))->setTime(QTime(14, 45));
        QTest::mouseClick(timeDialog->findChild<ContainerIconButton *>(close), Qt::LeftButton);
        QTRY_VERIFY(time->has_value());
        QCOMPARE(**time, answered ? std::optional<QTime>(QTime(14, 45)) : std::nullopt);
    }

    void colorPickerResults_data()
    {
        QTest::addColumn<bool>("withInitial");
        QTest::addColumn<QString>("hex");
        QTest::addColumn<QString>("close");
        QTest::addColumn<QString>("result"); // empty: none
        QTest::newRow("no colour, Abbrechen") << false << QString() << "cancelButton" << QString();
        QTest::newRow("typed colour, Speichern") << false << "#FF112233"
                                                 << "saveButton"
                                                 << "#ff112233";
        // Without alpha digits the colour is taken as fully opaque: "#112233" answers the same as
        // "#FF112233" in the row before.
        QTest::newRow("six digits are opaque") << false << "#112233"
                                               << "saveButton"
                                               << "#ff112233";
        QTest::newRow("typed colour, Abbrechen keeps the caller's") << true << "#FF112233"
                                                                    << "cancelButton" << QString();
        QTest::newRow("initial colour, Speichern") << true << QString() << "saveButton"
                                                   << "#80abcdef";
        // Escape is not "Abbrechen" here: it answers the colour the dialog currently holds, the
        // typed #ff445566, and not the initial #80abcdef. The cancel button gives no colour even
        // after typing.
        QTest::newRow("left otherwise gives the current colour") << true << "#FF445566"
                                                                 << "escape"
                                                                 << "#ff445566";
    }
    void colorPickerResults()
    {
        QFETCH(bool, withInitial);
        QFETCH(QString, hex);
        QFETCH(QString, close);
        QFETCH(QString, result);
        WidgetDialogService dialogs;
        // QColor takes red, green, blue and then alpha, while the field and HexArgb put alpha
        // first: (ab, cd, ef, 80) reads "#80ABCDEF".
        const std::optional<QColor> initial =
            withInitial ? std::optional<QColor>(QColor(0xab, 0xcd, 0xef, 0x80)) : std::nullopt;
        auto chosen = start(dialogs.showColorPickerDialog(m_window.get(), QStringLiteral("Farbe"), initial), this);
        auto *dialog = openDialog<ColorPickerDialog>(m_window.get());
        QVERIFY(dialog);
        auto *hexEdit = dialog->findChild<QLineEdit *>(QStringLiteral("hexEdit"));
        // With no initial colour the field starts on fully transparent black, although the
        // "Abbrechen" rows show that no colour is answered from it.
        QCOMPARE(hexEdit->text(), withInitial ? QStringLiteral("#80ABCDEF") : QStringLiteral("#00000000"));
        if (!hex.isEmpty()) {
            // Typed keys are added to the text that is already there, so the nine characters shown
            // at the start have to go first.
            hexEdit->clear();
            QTest::keyClicks(hexEdit, hex);
        }
        if (close == QLatin1String("escape"))
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->findChild<ContainerIconButton *>(close), Qt::LeftButton);
        QTRY_VERIFY(chosen->has_value());
        const std::optional<QColor> colour = **chosen;
        // An empty expected text stands for "no colour". Comparing the presence first means that
        // colour->name() below is reached only with a value.
        QCOMPARE(colour.has_value(), !result.isEmpty());
        // QColor::name() writes lower-case digits, unlike the field's upper-case ones, hence the
        // lower-case results in the data table.
        if (colour)
            QCOMPARE(colour->name(QColor::HexArgb), result);
    }

    void colorPickerTakesPickedColours()
    {
        ColorPickerDialog dialog(QStringLiteral("Farbe"), std::nullopt);
        dialog.show();
        auto *area = dialog.findChild<QWidget *>(QStringLiteral("colorArea"));
        // Columns run from 0 to width() - 1, so this hits the last column, one pixel below the top
        // edge, and still lies inside the area.
        QTest::mouseClick(area, Qt::LeftButton, {}, QPoint(area->width() - 1, 1));
        QVERIFY(dialog.currentColor().has_value());
        // Picking from the transparent start gives a visible colour.
        QCOMPARE(dialog.currentColor()->alpha(), 255);
        // Picking in the area must also rewrite the text field: the expected text is the current
        // colour as eight digits, alpha first, in upper case.
        QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("hexEdit"))->text(),
                 QStringLiteral("#") + dialog.currentColor()->name(QColor::HexArgb).mid(1).toUpper());
    }

    void flushBarDuration_data()
    {
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("milliseconds");
        QTest::newRow("error") << true << 15000;
        QTest::newRow("notice") << false << 5000;
    }
    void flushBarDuration()
    {
        QFETCH(bool, error);
        QFETCH(int, milliseconds);
        // Only builds the bar. The checks before show() pin down that neither the bar nor its
        // countdown starts until then, so a notice does not lose time while it is not yet visible.
        FlushBar *bar = generateCustomFlushBar(m_window.get(), QStringLiteral("Keine Verbindung"),
                                               error ? QStringLiteral("Fehler") : QStringLiteral("Gespeichert"), error);
        // The bar deletes itself after it is dismissed; the QPointer turns null then, whereas
        // `bar` would dangle.
        QPointer<FlushBar> guard = bar;
        auto *timer = bar->findChild<QTimer *>(QStringLiteral("dismissTimer"));
        QVERIFY(!timer->isActive());
        QVERIFY(!bar->isVisible());
        bar->show();
        QVERIFY(bar->isVisible());
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), milliseconds);
        QCOMPARE(labelText(bar, QStringLiteral("titleLabel")),
                 error ? QStringLiteral("Fehler") : QStringLiteral("Gespeichert"));
        QCOMPARE(labelText(bar, QStringLiteral("messageLabel")), QStringLiteral("Keine Verbindung"));

        // When its time is up the bar leaves and is gone.
        QSignalSpy dismissed(bar, &FlushBar::dismissed);
        // Restarting with 1 ms replaces the interval, so the test need not sit out 5 or 15
        // seconds. It has to come after the interval was compared.
        timer->start(1);
        // The signal and the deletion are awaited separately, since the bar may live on for a
        // moment after it reported its dismissal. From here on only `guard` may be asked about it.
        QTRY_COMPARE(dismissed.count(), 1);
        QTRY_VERIFY(guard.isNull());
    }

    // A notice raised on a page without a strip of its own waits in the window's strip; when a page with
    // its own strip comes on show, the notice moves there with the time it has left, and the window's
    // strip gives its room back.
    void aWaitingNoticeMovesIntoTheStripOfThePageComingOnShow()
    {
        // A window of its own instead of m_window: here the strips stand in layouts, one at the
        // bottom of the window and one at the bottom of the `till` page.
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *pages = new QStackedWidget(&window);
        column->addWidget(pages, 1);
        auto *windowStrip = new NoticeArea(&window);
        column->addWidget(windowStrip);
        // Ties the strip to the window. A notice raised on `plain`, for which no strip is served,
        // ends up here; `till` gets its own strip the same way below.
        NoticeArea::serve(&window, windowStrip);
        auto *plain = new QWidget(pages);
        pages->addWidget(plain);
        auto *till = new QWidget(pages);
        auto *tillColumn = new QVBoxLayout(till);
        tillColumn->addStretch(1);
        auto *tillStrip = new NoticeArea(till);
        tillColumn->addWidget(tillStrip);
        NoticeArea::serve(till, tillStrip);
        pages->addWidget(till);
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Raised on the page, not on the window, so the bar has to find its way from `plain` to
        // the strip of the window around it.
        FlushBar *bar =
            generateCustomFlushBar(plain, QStringLiteral("Keine Verbindung"), QStringLiteral("Fehler"), true);
        bar->show();
        QCOMPARE(bar->parentWidget(), windowStrip);
        QVERIFY(windowStrip->isVisible());
        auto *timer = bar->findChild<QTimer *>(QStringLiteral("dismissTimer"));
        // Most of its time gone by.
        timer->start(3000);
        // With about 3000 ms left, the bound checked after the move comes to 3000 + 150 + 1 = 3151
        // ms, well below the 15000 ms a restarted error notice would have.
        const int left = timer->remainingTime();

        pages->setCurrentWidget(till);
        // Compared without waiting: the move has to be finished when setCurrentWidget() returns,
        // not in some later turn of the event loop.
        QCOMPARE(bar->parentWidget(), tillStrip);
        QVERIFY(bar->isVisible());
        QVERIFY(tillStrip->isVisible());
        QVERIFY(!windowStrip->isVisible());
        QVERIFY(timer->isActive());
        // A coarse timer may be set to wake up to 5 % late; a fresh start would leave the whole 15 s.
        QVERIFY2(timer->remainingTime() <= left + left / 20 + 1, qPrintable(QString::number(timer->remainingTime())));

        // Its time up, it leaves the page's strip, which gives its room back too.
        QPointer<FlushBar> guard = bar;
        timer->start(1);
        QTRY_VERIFY(guard.isNull());
        QVERIFY(!tillStrip->isVisible());
    }

    void flushBarFloatsAtTheBottomAndStacks()
    {
        FlushBar *first = generateCustomFlushBar(m_window.get(), QStringLiteral("Gespeichert"), QStringLiteral("Info"));
        first->show();
        // No strip is served for m_window, so the bar floats over it. QRect::bottom() is the last
        // row inside the rectangle, hence the extra 1: in a window 600 high, a gap of 12 puts it
        // at 587.
        QTRY_COMPARE(first->geometry().bottom(), m_window->height() - 12 - 1);
        QCOMPARE(first->x(), 12);
        // A gap of 12 on either side leaves 900 - 24 = 876 of the window's width.
        QCOMPARE(first->width(), m_window->width() - 24);
        FlushBar *second =
            generateCustomFlushBar(m_window.get(), QStringLiteral("Keine Verbindung"), QStringLiteral("Fehler"), true);
        second->show();
        // The newer notice takes the place at the bottom and the older one gives way upwards. Both
        // are awaited, as the bars need not have reached their places when show() returns.
        QTRY_COMPARE(second->geometry().bottom(), m_window->height() - 12 - 1);
        QTRY_VERIFY(first->geometry().bottom() < second->y());
    }

    void flushBarCanBeSwipedAway()
    {
        FlushBar *bar = generateCustomFlushBar(m_window.get(), QStringLiteral("Gespeichert"), QStringLiteral("Info"));
        QPointer<FlushBar> guard = bar;
        bar->show();
        // The press must not fall while the bar is still on its way: positions are given relative
        // to the bar, so its own movement would alter the distance swiped.
        QTRY_COMPARE(bar->geometry().bottom(), m_window->height() - 12 - 1);
        QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(40, 10));
        QTest::mouseMove(bar, QPoint(40, 20));
        // The second step ends 40 pixels below the press at y = 10, after a first step of 10. The
        // swipe goes straight down; x stays at 40.
        QTest::mouseMove(bar, QPoint(40, 50));
        QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(40, 50));
        QTRY_VERIFY(guard.isNull());
    }

    void loadingOverlayCoversAndCatchesInput()
    {
        auto *button = new QPushButton(QStringLiteral("Speichern"), m_window.get());
        button->setGeometry(20, 20, 160, 40);
        button->show();
        QSignalSpy clicked(button, &QPushButton::clicked);
        auto *overlay = new LoadingOverlay(m_window.get(), QStringLiteral("Wird gespeichert..."));
        overlay->show();
        // The overlay fits itself to its parent without a layout or a setGeometry() from the
        // caller.
        QCOMPARE(overlay->geometry(), m_window->rect());
        QCOMPARE(overlay->message(), QStringLiteral("Wird gespeichert..."));
        QVERIFY(overlay->findChild<QWidget *>(QStringLiteral("busyIndicator"))->isVisible());
        QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(60, 40));
        QCOMPARE(clicked.count(), 0);
        // The overlay has to follow a resize while it is shown, otherwise the new part of a grown
        // window would lie uncovered. The wait allows for the size change arriving as an event.
        m_window->resize(700, 500);
        QTRY_COMPARE(overlay->geometry(), m_window->rect());
        delete overlay;
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    // What lies behind the busy overlay shows blurred: a sharp edge of the page turns into a soft one,
    // while a plain area (up to the page's own border) keeps its colour under the veil.
    void loadingOverlayBlursWhatLiesBehind()
    {
        auto *dark = new QWidget(m_window.get());
        // A child widget does not paint its window colour unless told to; without this the left
        // half would look like the rest of the page and there would be no edge to blur.
        dark->setAutoFillBackground(true);
        QPalette palette = dark->palette();
        palette.setColor(QPalette::Window, Qt::black);
        dark->setPalette(palette);
        dark->setGeometry(0, 0, m_window->width() / 2, m_window->height());
        dark->show();
        // Read from the window, not from `dark`: it is the colour of the plain right half, against
        // which the veil is checked at the end.
        const QColor pageColor = m_window->palette().color(QPalette::Window);
        auto *overlay = new LoadingOverlay(m_window.get());
        overlay->show();
        QTRY_VERIFY(overlay->isVisible());
        // grab() renders the overlay and its children but not the siblings below it, so the black
        // half can show up only if the overlay paints a picture of the page itself.
        const QImage picture = overlay->grab().toImage();
        const int middle = picture.height() / 4; // above the busy element
        const int edge = m_window->width() / 2;
        const auto lightness = [&](int x) {
            return QColor(picture.pixel(x, middle)).lightness();
        };
        // In a window 900 wide the edge lies at 450, so these samples at 390 and 510 stand for the
        // plain colour of each side, away from the soft transition.
        const int darkSide = lightness(edge - 60);
        const int lightSide = lightness(edge + 60);
        QVERIFY2(lightSide - darkSide > 100, qPrintable(QStringLiteral("%1 / %2").arg(darkSide).arg(lightSide)));
        // Just left and right of the edge, at 448 and 451, the lightness must lie between both
        // sides with 10 to spare. A sharp edge would give one side's own value there and fail.
        for (const int x : {edge - 2, edge + 1})
            QVERIFY2(lightness(x) > darkSide + 10 && lightness(x) < lightSide - 10,
                     qPrintable(QStringLiteral("%1 at %2 between %3 and %4")
                                    .arg(lightness(x))
                                    .arg(x)
                                    .arg(darkSide)
                                    .arg(lightSide)));
        // The expected colour is mixed the way painting mixes it: the theme's background at alpha
        // 90 of 255 over the page colour, so about 35 % veil and 65 % page.
        QColor veil = themeColors().background;
        veil.setAlpha(90);
        QImage expected(1, 1, QImage::Format_ARGB32_Premultiplied);
        expected.fill(pageColor);
        {
            // The inner block ends the painter before the pixel is read from the image.
            QPainter painter(&expected);
            painter.fillRect(expected.rect(), veil);
        }
        // All three points are on the page's right border, two of them in its corners. A blur that
        // mixed in emptiness from beyond the border would darken or fade them.
        for (const QPoint &at : {QPoint(picture.width() - 1, middle), QPoint(picture.width() - 1, 0),
                                 QPoint(picture.width() - 1, picture.height() - 1)}) {
            const QColor shown(picture.pixel(at));
            const QColor wanted(expected.pixel(0, 0));
            // Three steps per channel leave room for rounding in blurring and blending.
            QVERIFY2(qAbs(shown.red() - wanted.red()) <= 3 && qAbs(shown.green() - wanted.green()) <= 3 &&
                         qAbs(shown.blue() - wanted.blue()) <= 3,
                     qPrintable(shown.name() + QStringLiteral(" for ") + wanted.name()));
        }
        delete overlay;
    }

    // One dialog serves the picks in turn: each starts as a new dialog would, in the folder of the pick
    // before, without the file that pick chose.
    void filePicksStartAfreshInTheFolderLastVisited()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString &name : {QStringLiteral("kunden.csv"), QStringLiteral("teile.csv")}) {
            // Empty files will do, but they must exist, since a pick for opening accepts existing
            // files. Each QFile closes its file at the end of the loop body.
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        WidgetDialogService dialogs;

        auto first = start(dialogs.pickOpenFile(m_window.get(), QStringLiteral("CSV-Datei wählen"),
                                                QStringLiteral("CSV-Dateien (*.csv)")),
                           this);
        auto *dialog = openDialog<QFileDialog>(m_window.get());
        QVERIFY(dialog);
        dialog->selectFile(folder.filePath(QStringLiteral("kunden.csv")));
        // accept() is protected in QFileDialog but public in QDialog. The call through the base
        // still runs QFileDialog's override, which checks the chosen name and may keep the dialog
        // open.
        static_cast<QDialog *>(dialog)->accept();
        QTRY_VERIFY(first->has_value());
        QCOMPARE(**first, folder.filePath(QStringLiteral("kunden.csv")));

        auto second = start(
            dialogs.pickOpenFiles(m_window.get(), QStringLiteral("PDF wählen"), QStringLiteral("PDF-Dateien (*.pdf)")),
            this);
        // May well return the same object as before, so title, filters and both modes are compared
        // to show that nothing of the first pick is left over, except the folder.
        dialog = openDialog<QFileDialog>(m_window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("PDF wählen"));
        QCOMPARE(dialog->nameFilters(), QStringList{QStringLiteral("PDF-Dateien (*.pdf)")});
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
        QCOMPARE(dialog->directory().absolutePath(), QDir(folder.path()).absolutePath());
        // The folder is carried over but the name is not: "kunden.csv" from the first pick must
        // have left the field.
        QCOMPARE(fileNameTyped(dialog), QString());
        // Nothing chosen yet: confirming must not answer the first pick's file again.
        static_cast<QDialog *>(dialog)->accept();
        QVERIFY(dialog->isVisible());
        QVERIFY(!second->has_value());
        dialog->reject();
        QTRY_VERIFY(second->has_value());
        // A cancelled pick is answered by an empty value of its type: an empty list for several
        // files, an empty string for one file or a save name.
        QCOMPARE(**second, QStringList());

        auto saved = start(dialogs.pickSaveFile(m_window.get(), QStringLiteral("Export speichern"),
                                                QStringLiteral("export.csv"), QStringLiteral("CSV-Dateien (*.csv)")),
                           this);
        dialog = openDialog<QFileDialog>(m_window.get());
        QVERIFY(dialog);
        QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
        QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
        // A save pick starts with the name suggested by the caller, in contrast to the empty field
        // of the open pick before it.
        QCOMPARE(fileNameTyped(dialog), QStringLiteral("export.csv"));
        dialog->reject();
        QTRY_VERIFY(saved->has_value());
        QCOMPARE(**saved, QString());
    }

    // A pick made while the dialog is out for another gets a dialog of its own; each answers its own pick.
    void overlappingFilePicksAnswerApart()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile file(folder.filePath(QStringLiteral("logo.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Closed at once so that the file exists on disk and is not held open while the dialog
        // offers it.
        file.close();
        WidgetDialogService dialogs;
        auto outer = start(dialogs.pickOpenFile(m_window.get(), QStringLiteral("CSV-Datei wählen"),
                                                QStringLiteral("CSV-Dateien (*.csv)")),
                           this);
        // The first pick has to be on the screen before the second is asked for, otherwise the two
        // would not overlap.
        QTRY_COMPARE(openFileDialogs(m_window.get()).size(), 1);
        auto inner =
            start(dialogs.pickOpenFile(m_window.get(), QStringLiteral("Logo wählen"), QStringLiteral("Bilder (*.png)")),
                  this);
        // Two visible dialogs show that the second pick neither took over the first one's dialog
        // nor waited for it.
        QTRY_COMPARE(openFileDialogs(m_window.get()).size(), 2);
        // Picks are told apart by position, older first; the titles compared next confirm that the
        // two were not mixed up.
        QFileDialog *outerDialog = openFileDialogs(m_window.get()).at(0);
        QFileDialog *innerDialog = openFileDialogs(m_window.get()).at(1);
        QCOMPARE(outerDialog->windowTitle(), QStringLiteral("CSV-Datei wählen"));
        QCOMPARE(innerDialog->windowTitle(), QStringLiteral("Logo wählen"));
        innerDialog->selectFile(file.fileName());
        static_cast<QDialog *>(innerDialog)->accept();
        QTRY_VERIFY(inner->has_value());
        QCOMPARE(**inner, file.fileName());
        QVERIFY(outerDialog->isVisible());
        // Accepting the inner pick must leave the outer one open and unanswered. It gets its own
        // answer only when its own dialog is rejected.
        QVERIFY(!outer->has_value());
        outerDialog->reject();
        QTRY_VERIFY(outer->has_value());
        QCOMPARE(**outer, QString());
    }

    void onlySafeAddressesLeaveTheProgram_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https page") << "https://maps.example.com/?q=K%C3%B6ln" << true;
        QTest::newRow("mail") << "mailto:info@werkstatt.de?subject=Auftrag%201" << true;
        QTest::newRow("phone") << "tel:+49221123456" << true;
        // Of web addresses only https passes; the same host by plain http is refused.
        QTest::newRow("plain http") << "http://example.com" << false;
        QTest::newRow("local file") << "file:///C:/Windows/System32/cmd.exe" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("custom handler") << "ms-settings:privacy" << false;
        // The right scheme is not sufficient: with three slashes the address has an empty host and
        // "/pfad" is merely its path.
        QTest::newRow("https without host") << "https:///pfad" << false;
    }
    void onlySafeAddressesLeaveTheProgram()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(WidgetDialogService::isOpenableUrl(QUrl(url)), openable);
        // Only refused addresses are passed to openUrl(), where the answer must be false as well.
        // Calling it for the accepted ones would hand them to the system and start other programs
        // during the test.
        if (!openable)
            QVERIFY(!WidgetDialogService().openUrl(QUrl(url)));
    }

    void dialogSizeLimits()
    {
        const QSize limits = dialogConstraits(m_window.get());
        QCOMPARE(limits.width(), 800);
        // The height depends on the screen and not on the 600-pixel window: 80 % of the available
        // height, cut to whole pixels, so 1032 gives 825.
        QCOMPARE(limits.height(), static_cast<int>(m_window->screen()->availableGeometry().height() * 0.8));
    }

    void confirmationBodyStaysWithinItsWidth()
    {
        // Forty repeats of a 21-character phrase make 840 characters, far too much for one line of
        // 500 pixels, so the text has to wrap and the body grows in height instead.
        auto *body = new DeleteDialog({.noun = QStringLiteral("Kunde"),
                                       .article = QStringLiteral("der"),
                                       .customMessage = QString(QStringLiteral("Sehr lange Erklärung ")).repeated(40),
                                       .maxWidth = 500});
        CustomDialog dialog(body, m_window.get());
        dialog.show();
        // Measured after show(), when the layout has given the body its actual size.
        QVERIFY(body->width() <= 500);
        QVERIFY(body->height() <= dialogConstraits(m_window.get()).height());
    }

    // Without a compositor transparent window pixels come out black: there the frame is an opaque
    // rectangle with an outline; with one, rounded corners over a transparent margin.
    void framesAreOpaqueWithoutTranslucentWindows_data()
    {
        QTest::addColumn<bool>("translucent");
        QTest::addColumn<bool>("colorPicker");
        QTest::addColumn<bool>("dark");
        // Two values each for compositor, theme and kind of dialog make eight rows, with names
        // such as "colour picker, opaque, dark".
        for (const bool translucent : {true, false}) {
            for (const bool dark : {false, true}) {
                const QByteArray suffix = QByteArray(translucent ? "composed" : "opaque") + (dark ? ", dark" : "");
                QTest::newRow(QByteArray("dialog, " + suffix).constData()) << translucent << false << dark;
                QTest::newRow(QByteArray("colour picker, " + suffix).constData()) << translucent << true << dark;
            }
        }
    }
    void framesAreOpaqueWithoutTranslucentWindows()
    {
        QFETCH(bool, translucent);
        QFETCH(bool, colorPicker);
        QFETCH(bool, dark);
        // Comes before the dialog is built, because a window's translucency has to be settled
        // before it is created on the screen.
        overrideTranslucentWindows(translucent);
        // A failed check returns from the function at once, so the override is lifted by a guard;
        // left in place it would affect later tests. Being declared after this line, `dialog` is
        // destroyed first, while the override still holds.
        const auto restore = qScopeGuard([] { overrideTranslucentWindows(std::nullopt); });
        Theme::instance().setDarkMode(dark);
        std::unique_ptr<QDialog> dialog;
        if (colorPicker)
            dialog = std::make_unique<ColorPickerDialog>(QStringLiteral("Farbe"), std::nullopt, m_window.get());
        else
            dialog = std::make_unique<CustomDialog>(
                new DeleteDialog({.noun = QStringLiteral("Kunde"), .article = QStringLiteral("der")}), m_window.get());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QCOMPARE(dialog->testAttribute(Qt::WA_TranslucentBackground), translucent);
        const QImage picture = dialog->grab().toImage();
        const QList<QPoint> corners{
            {0, 0}, {picture.width() - 1, 0}, {0, picture.height() - 1}, {picture.width() - 1, picture.height() - 1}};
        for (const QPoint &corner : corners) {
            const QColor pixel = picture.pixelColor(corner);
            if (translucent) {
                // Rounded corners leave the outermost pixel unpainted, so the transparent window
                // must show alpha 0 there.
                QCOMPARE(pixel.alpha(), 0);
            } else {
                QCOMPARE(pixel.alpha(), 255);
                // The outline of an opaque frame runs right into the corner, in the colour of the
                // current theme, light or dark.
                QCOMPARE(pixel.rgb(), themeColors().outline.rgb());
            }
        }
        // A point inside the outline: the frame must be filled too, not just drawn around its
        // edge.
        if (!translucent)
            QCOMPARE(picture.pixelColor(2, 2).alpha(), 255);
    }

    // Picks from two pages of one window share the kept dialog and leave its widgets' style alone: a new
    // parent has every widget of Qt's file dialog take its style afresh under the application's style
    // sheet, tens of milliseconds of the UI thread at each pick.
    void laterPicksOpenTheKeptDialogWithoutRestylingIt()
    {
        Theme::instance().applyTo(qApp);
        // Two parents in the same window. openDialog() looks below the window, so it finds the
        // dialog no matter which of them the pick came from.
        auto *customers = new QWidget(m_window.get());
        auto *parts = new QWidget(m_window.get());
        WidgetDialogService dialogs;
        const QString filter = QStringLiteral("CSV-Dateien (*.csv)");
        auto first = start(dialogs.pickOpenFile(customers, QStringLiteral("CSV-Datei wählen"), filter), this);
        QFileDialog *dialog = openDialog<QFileDialog>(m_window.get());
        QVERIFY(dialog);
        dialog->reject();
        QTRY_VERIFY(first->has_value());

        // Starts after the first pick was answered, so styling done while the dialog was built is
        // not counted. All widgets of the finished dialog are in the watched set.
        EventCount restyled(QEvent::StyleChange, dialog);
        auto second = start(dialogs.pickOpenFile(parts, QStringLiteral("CSV-Datei wählen"), filter), this);
        // Equal pointers prove that the dialog was kept; a count of zero on a newly built one
        // would say nothing.
        QCOMPARE(openDialog<QFileDialog>(m_window.get()), dialog);
        dialog->reject();
        QTRY_VERIFY(second->has_value());
        QCOMPARE(restyled.count, 0);
    }

    // A file row on a page has the picker made while the user looks at the page: the click shows that
    // dialog, and no widget of it is built or styled then, which held the UI thread for tens of
    // milliseconds after the click.
    void aShownFileRowHasItsPickerMadeAhead()
    {
        Theme::instance().applyTo(qApp);
        WidgetDialogService dialogs;
        auto *row = new FileChoiceRow(
            dialogs, {.caption = QStringLiteral("CSV-Datei wählen"), .filter = QStringLiteral("CSV-Dateien (*.csv)")},
            m_window.get());
        row->show();
        QFileDialog *made = nullptr;
        // Looks for a file dialog whether visible or not, unlike openDialog(), since the one made
        // ahead must still be hidden. It need not exist when show() returns, so the test waits for
        // it.
        QTRY_VERIFY((made = m_window->findChild<QFileDialog *>()) != nullptr);
        QVERIFY(!made->isVisible());

        // No root is given, so a polish of any widget in the program counts, also of a second
        // dialog built by mistake. A widget is polished once, before it is first shown, so zero
        // means the click found everything ready.
        EventCount polished(QEvent::Polish);
        QTest::mouseClick(row->findChild<QToolButton *>(QStringLiteral("fileButton")), Qt::LeftButton);
        QCOMPARE(openDialog<QFileDialog>(m_window.get()), made);
        QCOMPARE(made->windowTitle(), QStringLiteral("CSV-Datei wählen"));
        QCOMPARE(made->nameFilters(), QStringList{QStringLiteral("CSV-Dateien (*.csv)")});
        QCOMPARE(polished.count, 0);
        made->reject();
        // The pick is ended before the service goes out of scope at the end of the test.
        QTRY_VERIFY(!made->isVisible());
    }

    // As the window system shows it: on X11 without a compositor (xvfb-run with no window manager) the
    // corners of the dialog on the screen are its outline, not black.
    void dialogCornersOnTheScreen()
    {
        // Styled as the program styles itself, so that the picture shows what a user sees.
        Theme::instance().applyTo(qApp);
        // The theme is chosen by an environment variable, so one and the same test can be run for
        // a light and for a dark picture.
        Theme::instance().setDarkMode(qEnvironmentVariableIsSet("MORVANTIS_DARK"));
        CustomDialog dialog(new DeleteDialog({.noun = QStringLiteral("Kunde"), .article = QStringLiteral("der")}),
                            m_window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTRY_VERIFY(dialog.isActiveWindow());
        // Window id 0 stands for the whole screen. The picture shows what the window system put
        // together, unlike grab(), which renders the widget alone.
        const QImage screen = dialog.screen()->grabWindow(0).toImage();
        if (screen.isNull())
            QSKIP("This platform does not picture its screen");
        // Saves the picture only when a folder is named in the environment; on X11 the light one
        // is called "dialog_on_screen_xcb_light.png".
        if (const QString folder = qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR"); !folder.isEmpty())
            screen.save(folder + QStringLiteral("/dialog_on_screen_") + QGuiApplication::platformName() +
                        (Theme::instance().isDark() ? QStringLiteral("_dark.png") : QStringLiteral("_light.png")));
        const QRect frame = dialog.frameGeometry();
        // Turns a position on the whole desktop into one in this screen's picture: with the screen
        // starting at (1920, 0), a frame at (2000, 100) has its corner at pixel (80, 100).
        const QPoint corner = frame.topLeft() - dialog.screen()->geometry().topLeft();
        if (translucentWindowsAvailable())
            return; // the compositor blends the transparent corner with what lies behind
        QCOMPARE(screen.pixelColor(corner).rgb(), themeColors().outline.rgb());
    }

    // A body too high for the screen: the frame stays on the screen, as high as it may be, the heading
    // and the buttons show whole, and the rows between scroll in all the room, with the wheel too, in
    // the order the keyboard walks them. Laid out as the dialogs lay their bodies out: rows in the body's
    // column, or in a column of the dialog's own content inside it; high from the start, or growing once
    // the dialog is open; with a stretch below the buttons or without.
    void aTallBodyScrollsBetweenHeadingAndButtons_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::addColumn<bool>("grows");
        QTest::addColumn<bool>("stretchBelow");
        QTest::newRow("rows in the body's column") << false << false << false;
        QTest::newRow("rows in the content's column") << true << false << true;
        QTest::newRow("rows added once open") << false << true << false;
        QTest::newRow("a stretch below the buttons") << false << false << true;
    }
    void aTallBodyScrollsBetweenHeadingAndButtons()
    {
        QFETCH(bool, nested);
        QFETCH(bool, grows);
        QFETCH(bool, stretchBelow);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        auto *heading = new QLabel(QStringLiteral("Termin erstellen"), body);
        heading->setObjectName(QStringLiteral("headingLabel"));
        column->addWidget(heading);
        // The column that takes fields and buttons: the body's own, or one nested inside it. The
        // heading stays in the body's column in both cases.
        QVBoxLayout *rows = column;
        if (nested) {
            rows = new QVBoxLayout;
            column->addLayout(rows);
        }
        QList<QLineEdit *> fields;
        auto *buttons = new QHBoxLayout;
        // Inserts each field right before the button row, which moves down by one: with the
        // heading at 0 and the buttons at 1, the first field goes to 1 and the next to 2. The
        // button row must therefore be in `rows` before the first call.
        const auto addFields = [&](int count) {
            for (int i = 0; i < count; ++i) {
                fields << new QLineEdit(body);
                fields.last()->setMinimumHeight(40);
                rows->insertWidget(rows->indexOf(buttons), fields.last());
            }
        };
        auto *save = new QPushButton(QStringLiteral("Speichern"), body);
        buttons->addWidget(save);
        if (nested)
            rows->addLayout(buttons);
        else
            column->addLayout(buttons);
        if (stretchBelow)
            column->addStretch(1);
        // Every row ends up with 24 fields, 960 pixels high even without spacing. The growing one
        // starts with 2 and gets the other 22 once the dialog is open.
        addFields(grows ? 2 : 24);
        CustomDialog dialog(body, m_window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        if (grows) {
            // Two fields fit, so there must be no scroll area yet; its later appearance is then
            // due to the growth.
            QVERIFY(!dialog.findChild<QScrollArea *>(QStringLiteral("dialogBodyScrollArea")));
            // Wrapping the rows in a scroll area gives them a new ancestor, which in Qt easily
            // costs a widget its focus; this field has it beforehand so that the loss would be
            // noticed.
            fields.first()->setFocus();
            QTRY_VERIFY(fields.first()->hasFocus());
            addFields(22);
        }
        // Sets the bounds for the frame: with 800 pixels available it must lie wholly inside them
        // and yet be at least 800 - 24 - 2 = 774 high.
        const QRect screen = dialog.screen()->availableGeometry();
        QScrollArea *scroll = nullptr;
        // Assigns and tests in one go: the scroll area may be created later and get its range
        // later still, and a maximum of 0 would mean that there is nothing to scroll.
        QTRY_VERIFY((scroll = dialog.findChild<QScrollArea *>(QStringLiteral("dialogBodyScrollArea"))) &&
                    scroll->verticalScrollBar()->maximum() > 0);
        QTRY_VERIFY2(screen.contains(dialog.frameGeometry()),
                     qPrintable(QStringLiteral("%1 on %2").arg(dialog.frameGeometry().height()).arg(screen.height())));
        // No empty strip under the rows: the frame takes the screen's height but for its gaps, and the
        // buttons stand right below the scrolled rows.
        QTRY_VERIFY2(dialog.frameGeometry().height() >= screen.height() - 2 * 12 - 2,
                     qPrintable(QStringLiteral("%1 on %2").arg(dialog.frameGeometry().height()).arg(screen.height())));
        QVERIFY(save->mapToGlobal(QPoint(0, 0)).y() - scroll->mapToGlobal(QPoint(0, scroll->height())).y() <= 20);
        QVERIFY(shownWhole(heading));
        QVERIFY(shownWhole(save));
        // First and last field must be inside the scroll area; that the last one is not shown
        // whole proves that part of the rows is really out of sight.
        QVERIFY(scroll->isAncestorOf(fields.first()) && scroll->isAncestorOf(fields.last()));
        QVERIFY(!shownWhole(fields.last()));
        // The field typed in while the rows grew keeps the keyboard.
        if (grows)
            QVERIFY(fields.first()->hasFocus());

        // Taken while the scroll bar still stands at 0, so that the later position can be compared
        // with the full scroll value.
        const int top = fields.first()->mapToGlobal(QPoint(0, 0)).y();
        QVERIFY(turnWheelOver(scroll->viewport(), -2));
        QVERIFY(scroll->verticalScrollBar()->value() > 0);
        // The rows must move by exactly the amount the scroll bar reports: a bar at 60 means the
        // first field stands 60 pixels higher than before.
        QCOMPARE(fields.first()->mapToGlobal(QPoint(0, 0)).y(), top - scroll->verticalScrollBar()->value());

        fields.first()->setFocus();
        QTRY_VERIFY(fields.first()->hasFocus());
        // `fields` is in the order of creation, which is also the order from top to bottom. Each
        // Tab goes to whichever widget has the focus, so one wrong step fails at that field.
        for (qsizetype i = 1; i < fields.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), fields.at(i));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // After the last scrolled field the keyboard must come out of the scroll area to the
        // buttons below it.
        QCOMPARE(QApplication::focusWidget(), save);
    }

    // Escape closes a dialog at once while nothing was typed into it; after typing it asks first, as an
    // editor asks before it is left: "Weiter bearbeiten" keeps the dialog and the text, "Verwerfen"
    // closes it. Alike for a dialog window and for a dialog inside a page (the till's).
    void escapeAsksBeforeDroppingWhatWasTyped_data()
    {
        // Empty `typed` and `answer` mean that Escape is pressed on an untouched field and no
        // question is expected.
        QTest::addColumn<bool>("inPage");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closes");
        for (const bool inPage : {false, true}) {
            const QString frame = inPage ? QStringLiteral("in the page, ") : QStringLiteral("window, ");
            QTest::newRow(qPrintable(frame + QStringLiteral("nothing typed")))
                << inPage << QString() << QString() << true;
            QTest::newRow(qPrintable(frame + QStringLiteral("typed, kept")))
                << inPage << QStringLiteral("Akku") << QStringLiteral("keepEditingButton") << false;
            QTest::newRow(qPrintable(frame + QStringLiteral("typed, dropped")))
                << inPage << QStringLiteral("Akku") << QStringLiteral("discardChangesButton") << true;
        }
    }
    void escapeAsksBeforeDroppingWhatWasTyped()
    {
        QFETCH(bool, inPage);
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        QFETCH(bool, closes);
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->addWidget(new QLabel(QStringLiteral("Gerät versenden"), body));
        auto *field = new QLineEdit(body);
        column->addWidget(field);
        column->addWidget(new QPushButton(QStringLiteral("Bestätigen"), body));
        // The frame may delete itself on closing; the QPointer then turns null, which the guard
        // and the last checks rely on.
        QPointer<QWidget> frame;
        std::unique_ptr<QSignalSpy> ended;
        if (inPage) {
            auto *overlay = new PageOverlay(body, m_window.get());
            // The two kinds of frame report their end by different signals, finished and rejected.
            // Behind one spy the rest of the test can treat them alike.
            ended = std::make_unique<QSignalSpy>(overlay, &PageOverlay::finished);
            overlay->show();
            frame = overlay;
        } else {
            auto *dialog = new CustomDialog(body, m_window.get());
            ended = std::make_unique<QSignalSpy>(dialog, &QDialog::rejected);
            dialog->open();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            frame = dialog;
        }
        // Deletes a frame that is still there, also after a failed check; if it deleted itself
        // before, this deletes null, which does nothing.
        const auto guard = qScopeGuard([&frame] { delete frame.data(); });
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QTest::keyClicks(field, typed);
        // The key is sent to the field, where a user's focus would be. A line edit leaves Escape
        // unhandled, so it travels up to the frame.
        QTest::keyClick(field, Qt::Key_Escape);
        if (!answer.isEmpty()) {
            // Searches the top-level widgets of the whole application by object name, so the
            // question is found whichever widget it has as its parent.
            const auto openQuestion = [] {
                for (QWidget *top : QApplication::topLevelWidgets()) {
                    if (top->isVisible() && top->objectName() == QStringLiteral("discardChangesDialog"))
                        return top;
                }
                // The cast gives both return statements the type QWidget *, without which the
                // lambda's return type could not be deduced.
                return static_cast<QWidget *>(nullptr);
            };
            QWidget *question = nullptr;
            QTRY_VERIFY((question = openQuestion()));
            QVERIFY(frame->isVisible());
            QTest::mouseClick(question->findChild<QWidget *>(answer), Qt::LeftButton);
            // Waits for the question to go before looking at the frame, since the frame's fate is
            // decided by the answer.
            QTRY_VERIFY(!openQuestion());
        }
        if (closes) {
            // Exactly one end must be reported; afterwards the frame may be hidden or already
            // deleted.
            QTRY_COMPARE(ended->count(), 1);
            QVERIFY(!frame || !frame->isVisible());
        } else {
            // Lets pending events run first, so that a frame closing a moment late is noticed
            // before the count is compared with 0.
            QCoreApplication::processEvents();
            QCOMPARE(ended->count(), 0);
            QVERIFY(frame->isVisible());
            QCOMPARE(field->text(), typed);
            // The question took the keyboard away; after "Weiter bearbeiten" it must return to the
            // field that was being typed in.
            QTRY_VERIFY(field->hasFocus());
        }
    }

    void aShortBodyIsLeftAsItIs()
    {
        auto *body = new QWidget;
        auto *column = new QVBoxLayout(body);
        column->addWidget(new QLabel(QStringLiteral("Kunde löschen?"), body));
        column->addWidget(new QLineEdit(body));
        column->addWidget(new QPushButton(QStringLiteral("Löschen"), body));
        CustomDialog dialog(body, m_window.get());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Looks for a scroll area of any name: a body that fits must not be wrapped at all.
        QVERIFY(!dialog.findChild<QScrollArea *>());
        // Centred over the window's inside.
        QVERIFY((dialog.geometry().center() - m_window->geometry().center()).manhattanLength() <= 2);
    }

    void scriptedServiceAnswersWithoutAWindow()
    {
        ScriptedDialogService dialogs;
        // One answer is queued for two requests. The first takes it; the second finds the queue
        // empty and is answered "no".
        dialogs.deleteAnswers.enqueue(true);
        auto first = start(
            dialogs.showDeleteDialog(nullptr, {.noun = QStringLiteral("Kunde"), .article = QStringLiteral("der")}),
            this);
        auto second = start(
            dialogs.showDeleteDialog(nullptr, {.noun = QStringLiteral("Gerät"), .article = QStringLiteral("das")}),
            this);
        QTRY_VERIFY(first->has_value() && second->has_value());
        QCOMPARE(**first, true);
        QCOMPARE(**second, false);
        // Both requests are recorded in the order they came, whether or not an answer was queued,
        // so a test can check what was asked.
        QCOMPARE(dialogs.deleteRequests.size(), 2);
        QCOMPARE(dialogs.deleteRequests.at(1).noun, QStringLiteral("Gerät"));
    }
};

// The class with Q_OBJECT stands in a source file, so moc's output has to be included after it;
// without that the class's meta-object would be missing at link time.
MORVANTIS_TEST(DialogsTest)
#include "dialogs_test.moc"
