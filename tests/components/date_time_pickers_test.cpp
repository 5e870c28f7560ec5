// The date picker under the program's style sheet, light and dark: a whole month with its weekday names
// and week numbers, every number drawn whole at a size a finger can hit, the chosen day marked, and a day
// picked with the mouse.

#include <QApplication>
#include <QCalendarWidget>
#include <QTableView>
#include <QTest>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/theme.h"
#include "support/drawn_texts.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

namespace pickers_test {

template <typename T> std::shared_ptr<std::optional<T>> answerOf(QCoro::Task<T> task, QObject *context)
{
    auto result = std::make_shared<std::optional<T>>();
    QCoro::connect(std::move(task), context, [result](T value) { *result = std::move(value); });
    return result;
}

CustomDialog *shownPicker(QWidget *context)
{
    CustomDialog *found = nullptr;
    (void)QTest::qWaitFor([&] {
        for (CustomDialog *dialog : context->findChildren<CustomDialog *>()) {
            if (dialog->isVisible())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

// The table of days inside Qt's calendar.
QTableView *daysOf(QCalendarWidget *calendar)
{
    return calendar ? calendar->findChild<QTableView *>() : nullptr;
}

// The cell of `day` of the shown month.
QModelIndex cellOf(const QTableView *days, int day)
{
    // Row 0 names the weekdays, column 0 the weeks; the month's days follow from row 1 on, the first
    // row opening with days of the month before.
    for (int row = 1; row < days->model()->rowCount(); ++row) {
        for (int column = 1; column < days->model()->columnCount(); ++column) {
            const QModelIndex index = days->model()->index(row, column);
            if (index.data().toInt() == day && (row > 1 || day < 8) && (row < 5 || day > 20))
                return index;
        }
    }
    return {};
}

} // namespace pickers_test

using namespace pickers_test;

class DateTimePickersTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<WidgetDialogService> m_dialogs;
    std::unique_ptr<WidgetDateTimePickers> m_pickers;
    std::shared_ptr<std::optional<std::optional<QDate>>> m_picked;
    CustomDialog *m_dialog = nullptr;
    QTableView *m_days = nullptr;

    // The date picker as a page opens it, on 16 March 2025: its dialog, its days and its answer to come.
    bool openPicker()
    {
        m_picked = answerOf(
            m_pickers->pickDate(m_window.get(), QDate(2025, 3, 16), QDate(2023, 1, 1), QDate(2100, 1, 1)), this);
        m_dialog = shownPicker(m_window.get());
        m_days =
            m_dialog ? daysOf(m_dialog->findChild<QCalendarWidget *>(QStringLiteral("datePickerCalendar"))) : nullptr;
        return m_days != nullptr;
    }

private Q_SLOTS:
    void initTestCase() { Theme::instance().applyTo(qApp); }
    void init()
    {
        Theme::instance().reset();
        m_window = std::make_unique<QWidget>();
        m_window->resize(1280, 720);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_dialogs = std::make_unique<WidgetDialogService>();
        m_pickers = std::make_unique<WidgetDateTimePickers>(*m_dialogs);
    }
    void cleanup()
    {
        m_pickers.reset();
        m_dialogs.reset();
        m_window.reset();
    }
    void cleanupTestCase() { Theme::instance().reset(); }

    void theMonthIsDrawnWhole_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theMonthIsDrawnWhole()
    {
        QFETCH(bool, dark);
        Theme::instance().setDarkMode(dark);
        QVERIFY(openPicker());
        QTableView *days = m_days;

        // Weekday names over seven columns, six week numbers, six weeks of days: every one drawn whole.
        const QList<ShownText> shown = shownTexts(days);
        QStringList weekdays;
        QStringList weeks;
        int dayCount = 0;
        for (const ShownText &text : shown) {
            const QModelIndex index = days->indexAt(days->viewport()->mapFrom(days, text.area.center()));
            if (index.row() == 0)
                weekdays << text.text;
            else if (index.column() == 0)
                weeks << text.text;
            else
                ++dayCount;
        }
        QCOMPARE(weekdays, QStringList({u"Mo."_s, u"Di."_s, u"Mi."_s, u"Do."_s, u"Fr."_s, u"Sa."_s, u"So."_s}));
        QCOMPARE(weeks, QStringList({u"9"_s, u"10"_s, u"11"_s, u"12"_s, u"13"_s, u"14"_s}));
        QCOMPARE(dayCount, 42);
        const QStringList cut = cutTexts(days);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));

        // A day is a target a finger hits on a till's screen.
        const QRect sixteenth = days->visualRect(cellOf(days, 16));
        QVERIFY2(sixteenth.width() >= 44 && sixteenth.height() >= 32,
                 qPrintable(u"%1×%2"_s.arg(sixteenth.width()).arg(sixteenth.height())));

        // The chosen day stands in the theme's colour, its number readable on it; its neighbour does not.
        const QImage picture = days->viewport()->grab().toImage();
        const QColor chosen = groundColour(picture, sixteenth);
        QCOMPARE(chosen, themeColors().primary);
        QVERIFY(groundColour(picture, days->visualRect(cellOf(days, 15))) != themeColors().primary);
        QVERIFY2(inkContrast(picture, sixteenth, chosen) >= 4.5,
                 qPrintable(QString::number(inkContrast(picture, sixteenth, chosen))));

        m_dialog->reject();
        QTRY_VERIFY(m_picked->has_value());
        QCOMPARE(**m_picked, std::nullopt);
    }

    void aDayIsPickedWithTheMouse()
    {
        QVERIFY(openPicker());
        QTest::mouseClick(m_days->viewport(), Qt::LeftButton, {}, m_days->visualRect(cellOf(m_days, 20)).center());
        QTest::mouseClick(m_dialog->findChild<ContainerIconButton *>(QStringLiteral("pickerOkButton")), Qt::LeftButton);
        QTRY_VERIFY(m_picked->has_value());
        QCOMPARE(**m_picked, std::optional<QDate>(QDate(2025, 3, 20)));
    }
};

MORVANTIS_TEST(DateTimePickersTest)
#include "date_time_pickers_test.moc"
