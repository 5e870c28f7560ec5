#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "components/wheel_guard.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"

// A form in a scroll area, the wheel turned with the pointer over it as the window system delivers it:
// over a value control without the focus, over the form and over the scroll bar the page scrolls and
// no value changes; a control with the focus takes the wheel itself.
class WheelGuardTest : public QObject {
    Q_OBJECT

    enum Place { combo, spin, slider, text, scrollBar };

    std::unique_ptr<QScrollArea> m_scroll;
    QWidget *m_form = nullptr;
    QComboBox *m_combo = nullptr;
    QSpinBox *m_spin = nullptr;
    QSlider *m_slider = nullptr;
    QLabel *m_text = nullptr;
    QWidget *m_guardOwner = nullptr;

    int value(int place) const
    {
        switch (place) {
        case combo:
            return m_combo->currentIndex();
        case spin:
            return m_spin->value();
        case slider:
            return m_slider->value();
        default:
            return 0;
        }
    }
    QWidget *widget(int place) const
    {
        switch (place) {
        case combo:
            return m_combo;
        case spin:
            return m_spin;
        case slider:
            return m_slider;
        case text:
            return m_text;
        default:
            return m_scroll->verticalScrollBar();
        }
    }
    QScrollBar *bar() const { return m_scroll->verticalScrollBar(); }
    int formTop() const { return m_form->mapToGlobal(QPoint(0, 0)).y(); }

private Q_SLOTS:
    void init()
    {
        m_scroll = std::make_unique<QScrollArea>();
        m_guardOwner = new QWidget(m_scroll.get());
        installWheelGuard(m_guardOwner);
        m_form = new QWidget;
        auto *layout = new QVBoxLayout(m_form);
        m_combo = new QComboBox(m_form);
        m_combo->addItems({QStringLiteral("Kunde"), QStringLiteral("Lieferant"), QStringLiteral("Partner")});
        m_combo->setCurrentIndex(1);
        m_spin = new QSpinBox(m_form);
        m_spin->setRange(0, 100);
        m_spin->setValue(50);
        m_slider = new QSlider(Qt::Horizontal, m_form);
        m_slider->setRange(0, 100);
        m_slider->setValue(50);
        m_text = new QLabel(QStringLiteral("Bemerkung"), m_form);
        for (QWidget *control : {static_cast<QWidget *>(m_combo), static_cast<QWidget *>(m_spin),
                                 static_cast<QWidget *>(m_slider), static_cast<QWidget *>(m_text)}) {
            layout->addSpacing(400);
            layout->addWidget(control);
        }
        layout->addSpacing(400);
        auto *other = new QSpinBox(m_form);
        other->setObjectName(QStringLiteral("otherSpinBox"));
        layout->addWidget(other);
        m_scroll->setWidget(m_form);
        m_scroll->resize(300, 300);
        m_scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_scroll.get()));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
    }
    void cleanup() { m_scroll.reset(); }

    void theWheelScrollsThePage_data()
    {
        QTest::addColumn<int>("place");
        QTest::newRow("over a combo box") << int(combo);
        QTest::newRow("over a spin box") << int(spin);
        QTest::newRow("over a slider") << int(slider);
        QTest::newRow("over the form") << int(text);
        QTest::newRow("over the scroll bar") << int(scrollBar);
    }
    void theWheelScrollsThePage()
    {
        QFETCH(int, place);
        QWidget *target = widget(place);
        if (place == scrollBar)
            bar()->setValue(bar()->maximum() / 2);
        else
            m_scroll->ensureWidgetVisible(target, 0, 100);
        // The wheel gives no focus either, or the second turn would change the value.
        QVERIFY(!(target->focusPolicy() & Qt::WheelFocus & ~Qt::StrongFocus));
        const int valueBefore = value(place);
        for (const int notches : {-1, 1}) {
            const int scrolled = bar()->value();
            const int top = formTop();
            QVERIFY(scrolled > 0 && scrolled < bar()->maximum());
            QVERIFY(turnWheelAt(m_scroll.get(), target->mapToGlobal(target->rect().center()), notches));
            QVERIFY2(notches < 0 ? bar()->value() > scrolled : bar()->value() < scrolled,
                     qPrintable(QStringLiteral("%1 -> %2").arg(scrolled).arg(bar()->value())));
            // The form moved on the screen by as much as the bar says.
            QCOMPARE(formTop(), top - (bar()->value() - scrolled));
            QCOMPARE(value(place), valueBefore);
        }
    }

    void aControlWithTheFocusTakesTheWheel_data()
    {
        QTest::addColumn<int>("place");
        QTest::newRow("combo box") << int(combo);
        QTest::newRow("spin box") << int(spin);
        QTest::newRow("slider") << int(slider);
    }
    void aControlWithTheFocusTakesTheWheel()
    {
        QFETCH(int, place);
        QWidget *target = widget(place);
        m_scroll->ensureWidgetVisible(target, 0, 100);
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        const int before = value(place);
        const int scrolled = bar()->value();
        QCOMPARE(turnWheelOver(target, -1), target);
        QVERIFY(value(place) != before);
        QCOMPARE(bar()->value(), scrolled);
    }

    void theGuardEndsWithItsOwner()
    {
        delete m_guardOwner;
        m_scroll->ensureWidgetVisible(m_combo, 0, 100);
        const int before = m_combo->currentIndex();
        turnWheelOver(m_combo, -1);
        QVERIFY(m_combo->currentIndex() != before);
    }
};

MORVANTIS_TEST(WheelGuardTest)
#include "wheel_guard_test.moc"
