#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include "components/wheel_guard.h"
#include "support/test_main.h"

// A form in a scroll area: scrolling over a value control changes it only while it has the focus.
class WheelGuardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QScrollArea> m_scroll;
    QComboBox *m_combo = nullptr;
    QSpinBox *m_spin = nullptr;
    QSlider *m_slider = nullptr;
    QWidget *m_guardOwner = nullptr;

    static void wheelDown(QWidget *target)
    {
        const QPointF inside(target->width() / 2.0, target->height() / 2.0);
        QWheelEvent event(inside, target->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
    }

    int value(int control) const
    {
        switch (control) {
        case 0:
            return m_combo->currentIndex();
        case 1:
            return m_spin->value();
        default:
            return m_slider->value();
        }
    }
    QWidget *widget(int control) const
    {
        return control == 0   ? static_cast<QWidget *>(m_combo)
               : control == 1 ? static_cast<QWidget *>(m_spin)
                              : static_cast<QWidget *>(m_slider);
    }

private Q_SLOTS:
    void init()
    {
        m_scroll = std::make_unique<QScrollArea>();
        m_guardOwner = new QWidget(m_scroll.get());
        installWheelGuard(m_guardOwner);
        auto *form = new QWidget;
        auto *layout = new QVBoxLayout(form);
        m_combo = new QComboBox(form);
        m_combo->addItems({QStringLiteral("Kunde"), QStringLiteral("Lieferant")});
        m_spin = new QSpinBox(form);
        m_spin->setRange(0, 100);
        m_spin->setValue(50);
        m_slider = new QSlider(Qt::Horizontal, form);
        m_slider->setRange(0, 100);
        m_slider->setValue(50);
        for (QWidget *control :
             {static_cast<QWidget *>(m_combo), static_cast<QWidget *>(m_spin), static_cast<QWidget *>(m_slider)}) {
            layout->addWidget(control);
            layout->addSpacing(400);
        }
        auto *other = new QSpinBox(form);
        other->setObjectName(QStringLiteral("otherSpinBox"));
        layout->addWidget(other);
        m_scroll->setWidget(form);
        m_scroll->resize(300, 300);
        m_scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_scroll.get()));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
    }
    void cleanup() { m_scroll.reset(); }

    void controlsTakeTheWheelOnlyWithTheFocus_data()
    {
        QTest::addColumn<int>("control");
        QTest::newRow("combo box") << 0;
        QTest::newRow("spin box") << 1;
        QTest::newRow("slider") << 2;
    }
    void controlsTakeTheWheelOnlyWithTheFocus()
    {
        QFETCH(int, control);
        QWidget *target = widget(control);
        // The wheel gives no focus either, or the second turn would change the value.
        QVERIFY(!(target->focusPolicy() & Qt::WheelFocus & ~Qt::StrongFocus));
        const int before = value(control);
        wheelDown(target);
        wheelDown(target);
        QCOMPARE(value(control), before);

        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        const int focused = value(control);
        wheelDown(target);
        QVERIFY(value(control) != focused);
    }

    void theGuardEndsWithItsOwner()
    {
        delete m_guardOwner;
        const int before = m_combo->currentIndex();
        wheelDown(m_combo);
        QVERIFY(m_combo->currentIndex() != before);
    }
};

MORVANTIS_TEST(WheelGuardTest)
#include "wheel_guard_test.moc"
