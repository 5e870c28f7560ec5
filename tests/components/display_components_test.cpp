/*
 * Checks the look and the click behaviour of the display widgets by building them, sending
 * synthetic mouse, key and touch events, and comparing labels, colours, pixels and signal counts.
 * Tests with several cases take their rows from a function of the same name ending in _data.
 * Widgets that are drawn without a widget are held against the real widget or a style sheet, pixel
 * by pixel. The tests share two pieces of program-wide state: the theme, which is reset before
 * each run, and the cache of icon drawings. One test also styles the whole application, so the
 * order of declaration matters.
 */
#include <cmath>
#include <limits>
#include <memory>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/animated_status_indicator.h"
#include "components/cell_link_button.h"
#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_data_cell.h"
#include "components/custom_list_tile.h"
#include "components/custom_text_field.h"
#include "components/discard_from_layout.h"
#include "components/display_elements.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icon_cache.h"
#include "components/icons.h"
#include "components/option_component.h"
#include "components/rounded_background.h"
#include "components/settings_grid.h"
#include "components/stroke_widget.h"
#include "components/theme.h"
#include "support/legibility.h"
#include "support/test_main.h"

namespace {

// A parent that counts the mouse releases that reach it.
class ReleaseCountingParent : public QWidget {
public:
    // Qt passes a mouse event that a widget ignores on to its parent. A count above 0 therefore
    // means that a child let the release through instead of accepting it.
    int releases = 0;

protected:
    void mouseReleaseEvent(QMouseEvent *) override { ++releases; }
};

// Writes down what the pointer events became: "begin x,y", "move x,y" and "end".
class StrokeRecorder : public StrokeWidget {
public:
    // One list takes all three kinds of entry, so comparing it checks the order of the calls as
    // well as their points.
    QStringList strokes;

protected:
    void strokeBegin(const QPointF &point) override
    {
        // Whole coordinates come out without decimals, since arg() formats a double in its
        // shortest form: the point (10, 20) gives "begin 10,20". The expected lists in the stroke
        // tests rely on that.
        strokes << QStringLiteral("begin %1,%2").arg(point.x()).arg(point.y());
    }
    void strokeMove(const QPointF &point) override
    {
        strokes << QStringLiteral("move %1,%2").arg(point.x()).arg(point.y());
    }
    void strokeEnd() override { strokes << QStringLiteral("end"); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. QFETCH looks a column up by the
// variable's name and type, so both must match the addColumn call in the _data function.
class DisplayComponentsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function, and before every row of one with data. The
    // theme is a single shared object, so without the reset a shop colour set by one test would
    // change the colours the next one compares with.
    void init() { Theme::instance().reset(); }

    void disabledButtonIsGreyAndInert()
    {
        ContainerIconButton button({.text = QStringLiteral("Speichern"), .enabled = false});
        QSignalSpy clicked(&button, &ContainerIconButton::clicked);
        button.show();
        // The click does reach the button, but a disabled QWidget swallows mouse events before its
        // handlers see them. That is why the spy has to stay at 0.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
        QCOMPARE(button.effectiveBackground(), themeColors().disabled);

        // The same button is enabled while in use, so the colour must be worked out from the
        // present state and not kept from construction. The spy goes on counting from 0, and this
        // one click brings it to 1.
        button.setEnabled(true);
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(button.effectiveBackground(), themeColors().primary);
    }

    void buttonFollowsTheShopColour()
    {
        ContainerIconButton button(QStringLiteral("Kunde anlegen"));
        // The colours change after the button was built. A button that copied its colour in the
        // constructor would fail here.
        Theme::instance().setShopColors(QColor(0x8e, 0x24, 0xaa), QColor(0xff, 0x98, 0x00));
        QCOMPARE(button.effectiveBackground(), QColor(0x8e, 0x24, 0xaa));
        QCOMPARE(button.effectiveForeground(), QColor(Qt::white));
        // A light shop colour gets dark text so the label stays readable.
        Theme::instance().setShopColors(QColor(0xff, 0xeb, 0x3b), QColor());
        // lightness() runs from 0 to 255, and white has 255. The limit of 80 asks for a dark text
        // without fixing the exact shade.
        QVERIFY(button.effectiveForeground().lightness() < 80);
    }

    void buttonLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("saveSuffix");
        QTest::addColumn<QString>("label");
        // Qt Test turns a plain string literal into a QString for these columns, so the rows need
        // no QStringLiteral.
        QTest::newRow("plain") << "Kunde" << false << "Kunde";
        QTest::newRow("save suffix") << "Kunde" << true << "Kunde speichern";
    }
    void buttonLabels()
    {
        QFETCH(QString, text);
        QFETCH(bool, saveSuffix);
        QFETCH(QString, label);
        ContainerIconButton button({.text = text, .saveSuffix = saveSuffix});
        QCOMPARE(button.label(), label);
        QCOMPARE(button.text(), label);
    }

    void statisticsCardValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("wholeNumber");
        QTest::addColumn<bool>("euro");
        QTest::addColumn<QString>("shown");
        QTest::newRow("euro amount, no thousands separator") << 1234.5 << false << true << "1234,50 €";
        QTest::newRow("whole number") << 1234.0 << true << false << "1234";
        QTest::newRow("decimal without euro") << 0.5 << false << false << "0,50";
        // The double nearest to 2.675 lies slightly below it, so rounding the stored binary value
        // to two decimals would give 2,67. The expected 2,68 requires the card to round the amount
        // as it is written in decimal.
        QTest::newRow("cents rounded half away from zero") << 2.675 << false << true << "2,68 €";
    }
    void statisticsCardValues()
    {
        QFETCH(double, value);
        QFETCH(bool, wholeNumber);
        QFETCH(bool, euro);
        QFETCH(QString, shown);
        StatisticsCard card(
            {.title = QStringLiteral("Umsatz"), .value = value, .wholeNumber = wholeNumber, .euro = euro});
        // The label is found by its object name. These names tie the tests to the components:
        // renaming one in a component breaks the lookup here although nothing visible has changed.
        QCOMPARE(card.findChild<QLabel *>(QStringLiteral("valueLabel"))->text(), shown);
    }

    void statisticsCardWithoutValueShowsOnlyTheTitle()
    {
        StatisticsCard card({.title = QStringLiteral("Umsatz")});
        // The card must be shown first. In a window that is not shown, isVisible() is false for
        // all children, so the next check would pass whatever the card did with its label.
        card.show();
        QVERIFY(!card.findChild<QLabel *>(QStringLiteral("valueLabel"))->isVisible());
        // The two parts are left out in different ways: the value label exists but is not visible,
        // while a help icon is not created at all.
        QVERIFY(!card.findChild<QLabel *>(QStringLiteral("helpIcon")));
    }

    void kitIconsAreDrawnAtTheirSizeAndRatioInTheirColour_data()
    {
        QTest::addColumn<IconKind>("kind");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<int>("size");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("stroked, plain screen") << IconKind::add << QColor(0x15, 0x65, 0xc0) << 24 << 1.0;
        QTest::newRow("stroked, high-density screen") << IconKind::search << QColor(0xd3, 0x2f, 0x2f) << 22 << 2.0;
        QTest::newRow("curves, fractional ratio") << IconKind::euro << QColor(0x2e, 0x7d, 0x32) << 40 << 1.5;
        QTest::newRow("with a solid dot, large") << IconKind::warning << QColor(Qt::white) << 100 << 1.0;
    }
    void kitIconsAreDrawnAtTheirSizeAndRatioInTheirColour()
    {
        QFETCH(IconKind, kind);
        QFETCH(QColor, color);
        QFETCH(int, size);
        QFETCH(qreal, ratio);
        const QPixmap pixmap = kitPixmap(kind, color, size, ratio);
        // The size is given in logical pixels and the pixmap holds device pixels: size 40 at ratio
        // 1.5 needs 60 by 60 pixels, and size 22 at ratio 2 needs 44 by 44.
        const int pixels = qRound(size * ratio);
        QCOMPARE(pixmap.size(), QSize(pixels, pixels));
        QCOMPARE(pixmap.devicePixelRatio(), ratio);

        // Every pixel is the icon's colour at some coverage or transparent, and the drawing covers
        // some of them fully: drawn, not a blank or a stale canvas.
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Faint edge pixels are skipped because their colour cannot be recovered exactly.
                // With colours stored multiplied by an 8-bit alpha, one step at alpha 10 is about
                // 25 units of the plain colour, far over the tolerance of 8; at alpha 128 it is
                // about 2.
                if (pixel.alpha() < 128)
                    continue;
                QVERIFY2(qAbs(pixel.red() - color.red()) <= 8 && qAbs(pixel.green() - color.green()) <= 8 &&
                             qAbs(pixel.blue() - color.blue()) <= 8,
                         qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(pixel.name())));
                opaque += pixel.alpha() == 255 ? 1 : 0;
            }
        }
        // A fully transparent pixmap would pass the loop without a single colour check, since each
        // of its pixels is skipped. This line is what makes such a pixmap fail.
        QVERIFY(opaque > 0);

        // Asked again, the same drawing comes from the cache.
        QCOMPARE(kitPixmap(kind, color, size, ratio).cacheKey(), pixmap.cacheKey());
    }

    // A kit icon draws each of its sizes when first asked for, and answers every request as an icon
    // holding all of its sizes drawn up front would: the same pixels, sizes and ratios, in every mode.
    void kitIconsAnswerAsIconsWithEverySize_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QIcon::Mode>("mode");
        QTest::newRow("one of its sizes") << QSize(20, 20) << 1.0 << QIcon::Normal;
        // The sizes on offer are 16, 20, 24, 32 and 48. 18 therefore falls between 16 and 20, 10
        // lies below the smallest, 64 beyond the largest, and the 28 of the last row between 24
        // and 32.
        QTest::newRow("between two sizes") << QSize(18, 18) << 1.0 << QIcon::Normal;
        QTest::newRow("below the smallest") << QSize(10, 10) << 1.0 << QIcon::Normal;
        QTest::newRow("beyond the largest") << QSize(64, 64) << 1.0 << QIcon::Normal;
        QTest::newRow("not square") << QSize(16, 30) << 1.0 << QIcon::Normal;
        QTest::newRow("double ratio") << QSize(16, 16) << 2.0 << QIcon::Normal;
        QTest::newRow("fractional ratio") << QSize(20, 20) << 1.5 << QIcon::Normal;
        QTest::newRow("disabled") << QSize(24, 24) << 1.0 << QIcon::Disabled;
        QTest::newRow("active, between two sizes") << QSize(28, 28) << 1.0 << QIcon::Active;
    }

    void kitIconsAnswerAsIconsWithEverySize()
    {
        QFETCH(QSize, asked);
        QFETCH(qreal, ratio);
        QFETCH(QIcon::Mode, mode);
        const QColor color(0x2e, 0x7d, 0x32);
        // The reference is a plain QIcon given all five drawings, so Qt's own choice of size,
        // scaling and disabled look sets the expected answer. The list of sizes has to stay the
        // same as the one kitIcon offers, or the two icons choose from different drawings.
        QIcon everySize;
        for (const int size : {16, 20, 24, 32, 48})
            everySize.addPixmap(kitPixmap(IconKind::visibility, color, size));
        const QIcon icon = kitIcon(IconKind::visibility, color);

        QCOMPARE(icon.actualSize(asked, mode), everySize.actualSize(asked, mode));
        const QPixmap drawn = icon.pixmap(asked, ratio, mode);
        const QPixmap expected = everySize.pixmap(asked, ratio, mode);
        // Size and ratio are compared before the pixels, so a failure says whether the wrong
        // drawing was chosen or the right one came out differently.
        QCOMPARE(drawn.size(), expected.size());
        QCOMPARE(drawn.devicePixelRatio(), expected.devicePixelRatio());
        QCOMPARE(drawn.toImage(), expected.toImage());

        // Painted into a picture of the asked size, as a button paints it.
        const auto painted = [&](const QIcon &shown) {
            // The canvas is sized in device pixels, while the painter works in logical ones once
            // the ratio is set. An asked size of 20 by 20 at ratio 1.5 gives a canvas of 30 by 30,
            // which the 20 by 20 rectangle below fills completely.
            QImage canvas(asked * ratio, QImage::Format_ARGB32_Premultiplied);
            canvas.setDevicePixelRatio(ratio);
            canvas.fill(Qt::transparent);
            QPainter painter(&canvas);
            shown.paint(&painter, QRect(QPoint(), asked), Qt::AlignCenter, mode);
            // The painter has to finish before the return. As a local object it would otherwise be
            // destroyed only after the returned image was made, and still be active on the canvas
            // at that moment.
            painter.end();
            return canvas;
        };
        QCOMPARE(painted(icon), painted(everySize));
    }

    // What an icon or a label still shows stays cached; a drawing nothing holds any more is let go, and
    // drawn again, the same, when it is asked for.
    void onlyTheDrawingsSomethingHoldsStayCachedOnRelease()
    {
        // No other test here uses this colour, so the drawings asked for below are this test's own
        // and no earlier test holds one of them.
        const QColor color(0x6a, 0x1b, 0x9a);
        // This variable is what holds the drawing: it must stay alive until the key is compared
        // after the release.
        const QPixmap held = kitPixmap(IconKind::print, color, 31);
        const QIcon icon = kitIcon(IconKind::send, color);
        // The icon is shown at 24 pixels and holds that drawing; a size it was never shown at it never drew.
        QImage shown(24, 24, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        {
            QPainter painter(&shown);
            icon.paint(&painter, shown.rect());
        }
        // Just the picture and the key numbers are kept from here on, not a QPixmap. The pixmaps
        // returned by these calls are gone at the end of each statement, which leaves the cash
        // drawing held by nobody.
        const QImage unheldPixels = kitPixmap(IconKind::cash, color, 31).toImage();
        const qint64 unheldKey = kitPixmap(IconKind::cash, color, 31).cacheKey();
        const qint64 iconSizeKey = kitPixmap(IconKind::send, color, 24).cacheKey();
        // This call is what makes the 48-pixel drawing. The icon was painted at 24 pixels only, so
        // it has no hold on this one although it offers that size.
        const qint64 unshownSizeKey = kitPixmap(IconKind::send, color, 48).cacheKey();

        // The keys must be read before this call. A drawing that stays cached keeps its key, and
        // one drawn anew gets another, so equal keys below mean kept and different keys mean let
        // go.
        releaseUnheldLineDrawings();
        QCOMPARE(kitPixmap(IconKind::print, color, 31).cacheKey(), held.cacheKey());
        QCOMPARE(kitPixmap(IconKind::send, color, 24).cacheKey(), iconSizeKey);
        QVERIFY(kitPixmap(IconKind::send, color, 48).cacheKey() != unshownSizeKey);
        // Kept in a variable so that the key and the pixels compared below belong to the same new
        // drawing.
        const QPixmap again = kitPixmap(IconKind::cash, color, 31);
        QVERIFY(again.cacheKey() != unheldKey);
        QCOMPARE(again.toImage(), unheldPixels);
    }

    void priceBoxActivity_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("text");
        QTest::newRow("amount") << 149.0 << true << true << "149,00 €";
        QTest::newRow("zero is never active") << 0.0 << true << false << "0,00 €";
        QTest::newRow("disabled") << 149.0 << false << false << "149,00 €";
        // NaN is not equal to 0, so an enabled box with it counts as active. The empty text marks
        // a row that makes no statement about what is displayed.
        QTest::newRow("not a number counts as not zero")
            << std::numeric_limits<double>::quiet_NaN() << true << true << QString();
    }
    void priceBoxActivity()
    {
        QFETCH(double, amount);
        QFETCH(bool, enabled);
        QFETCH(bool, active);
        QFETCH(QString, text);
        HoverPriceBox box(amount, {.enabled = enabled});
        QCOMPARE(box.isActive(), active);
        // The active case follows the theme's success colour. An inactive box, whether zero or
        // disabled, is the panel colour darkened with the factor 0.95, so the colour does not tell
        // the two reasons apart.
        QCOMPARE(box.boxColor(), active ? themeColors().success : Theme::darken(themeColors().panel, 0.95));
        if (!text.isEmpty())
            QCOMPARE(box.displayedText(), text);
    }

    // A list's table draws the price boxes that are only looked at: drawn, a box takes the size and
    // shows the pixels of its widget at rest, also when given less room than it asks for.
    void aDrawnPriceBoxLooksAsItsWidget_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QColor>("activeColor");
        QTest::addColumn<int>("width"); // 0: the width it asks for
        QTest::newRow("active") << 149.0 << true << false << QString() << QColor() << 0;
        QTest::newRow("zero") << 0.0 << true << false << QString() << QColor() << 0;
        QTest::newRow("disabled") << 1234.5 << false << false << QString() << QColor() << 0;
        QTest::newRow("own active colour") << 89.5 << true << false << QString() << QColor(Qt::red) << 0;
        QTest::newRow("hidden, at rest") << 89.5 << true << true << QString() << QColor() << 0;
        QTest::newRow("with a title") << 149.0 << true << false << QStringLiteral("Reparatur") << QColor() << 0;
        QTest::newRow("a long amount") << 123456789.25 << true << false << QString() << QColor() << 0;
        // The box asks for more than its 60 pixels here, so both ways of drawing have to deal with
        // the missing room alike.
        QTest::newRow("squeezed") << 1234.5 << true << false << QString() << QColor() << 60;
    }
    void aDrawnPriceBoxLooksAsItsWidget()
    {
        QFETCH(double, amount);
        QFETCH(bool, enabled);
        QFETCH(bool, hidden);
        QFETCH(QString, title);
        QFETCH(QColor, activeColor);
        QFETCH(int, width);
        const HoverPriceBox::Options options{
            .activeColor = activeColor, .enabled = enabled, .hidden = hidden, .title = title};
        QWidget window;
        auto *box = priceBox(amount, options, &window);
        // A table needs the size before any widget exists, so the static function must arrive at
        // the size hint from amount, options and font alone. A different font would give different
        // text widths, hence the box's own.
        QCOMPARE(HoverPriceBox::sizeFor(amount, options, box->font()), box->sizeHint());
        const QSize size(width > 0 ? width : box->sizeHint().width(), box->sizeHint().height());
        box->resize(size);
        QImage widget(size, QImage::Format_ARGB32_Premultiplied);
        widget.fill(Qt::transparent);
        // Empty render flags leave out the window background and the child widgets, which the
        // default flags would include. The picture then holds just what the box paints itself, on
        // the transparent ground filled in above.
        box->render(&widget, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            // A painter on a QImage starts with the application's default font, not with the
            // box's. Without this line the texts could differ although the drawing code agrees.
            painter.setFont(box->font());
            HoverPriceBox::paintAtRest(&painter, QRect(QPoint(), size), amount, options);
        }
        // The comparison is exact, with no tolerance. A change to the widget's painting has to be
        // made in paintAtRest as well, and the other way round.
        QVERIFY(drawn == widget);
    }

    // Elements that are only looked at are drawn by a list's table with the look their labels had under
    // a style sheet: the drawn rounded background shows the pixels the style sheet's does.
    void aDrawnRoundedBackgroundLooksAsTheStyleSheets_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("radius");
        QTest::addColumn<QColor>("fill");
        QTest::newRow("a circle") << QSize(22, 22) << 11 << QColor(0x25, 0x63, 0xeb);
        QTest::newRow("a badge") << QSize(60, 30) << 4 << QColor(0xe3, 0xe8, 0xf0);
        QTest::newRow("a square") << QSize(20, 20) << 5 << QColor(0x4c, 0xaf, 0x50);
        QTest::newRow("half transparent") << QSize(20, 20) << 5 << QColor(0x4c, 0xaf, 0x50, 0x80);
        // Two corners of radius 9 need 18 pixels, but the box is only 16 high. The drawn version
        // must treat such a radius just as the style sheet does.
        QTest::newRow("corners too large for the box") << QSize(30, 16) << 9 << QColor(0xd3, 0x2f, 0x2f);
        QTest::newRow("no corners") << QSize(30, 16) << 0 << QColor(0xd3, 0x2f, 0x2f);
    }
    void aDrawnRoundedBackgroundLooksAsTheStyleSheets()
    {
        QFETCH(QSize, size);
        QFETCH(int, radius);
        QFETCH(QColor, fill);
        QLabel label;
        // The colour is written with its alpha first, so the half transparent row becomes
        // #804caf50. The usual #rrggbb form would drop the alpha and paint an opaque box.
        label.setStyleSheet(
            QStringLiteral("border-radius: %1px; background: %2;").arg(radius).arg(fill.name(QColor::HexArgb)));
        label.resize(size);
        QImage styled(size, QImage::Format_ARGB32_Premultiplied);
        styled.fill(Qt::transparent);
        label.render(&styled, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            paintRoundedBackground(painter, QRect(QPoint(), size), radius, fill);
        }
        QVERIFY(drawn == styled);
    }

    void hiddenPriceShowsOnlyWhileTheMouseIsOver()
    {
        QWidget window;
        auto *box = priceBox(89.5, {.hidden = true}, &window);
        // The box is kept away from the window's lower right corner, so that the pointer can later
        // move to (290, 110) and be off the box while still in the window.
        box->move(20, 20);
        window.resize(300, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(box->displayedText(), QStringLiteral("••••"));
        // An amount of 89.5 would normally make the box active. While the price is hidden it must
        // not be, or the colour would give away that the amount is not zero.
        QVERIFY(!box->isActive());
        QTest::mouseMove(box);
        // Entering and leaving reach the box through the event loop, so both changes of text are
        // waited for instead of being read straight after the move.
        QTRY_COMPARE(box->displayedText(), QStringLiteral("89,50 €"));
        QVERIFY(box->isActive());
        QTest::mouseMove(&window, QPoint(290, 110));
        QTRY_COMPARE(box->displayedText(), QStringLiteral("••••"));
    }

    void choiceListMarksAndReportsValuesFromTheFirstValue()
    {
        CustomListTileList list(
            {.entries = {QStringLiteral("Klassisch"), QStringLiteral("Modern"), QStringLiteral("Kompakt")},
             .selectedValue = 2,
             .firstValue = 1});
        list.show();
        const auto rows = list.findChildren<QWidget *>(QStringLiteral("choiceRow"));
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(0)->property("chosen").toBool(), false);
        QCOMPARE(rows.at(1)->property("chosen").toBool(), true);
        QVERIFY(rows.at(1)->findChild<QLabel *>(QStringLiteral("checkMark")));

        QSignalSpy chosen(&list, &CustomListTileList::valueChosen);
        QTest::mouseClick(rows.at(0), Qt::LeftButton);
        QCOMPARE(chosen.count(), 1);
        QCOMPARE(chosen.first().first().toInt(), 1);
    }

    void listTileReportsTaps()
    {
        CustomListTile tile({.icon = IconKind::print, .title = QStringLiteral("Bon drucken")});
        tile.show();
        QSignalSpy tapped(&tile, &CustomListTile::tapped);
        // The click goes to the inner widget named "tile", not to the CustomListTile around it,
        // which still has to emit the signal. Without a position, mouseClick hits the centre of
        // the widget.
        QTest::mouseClick(tile.findChild<QWidget *>(QStringLiteral("tile")), Qt::LeftButton);
        QCOMPARE(tapped.count(), 1);
    }

    // A rebuilt list's old rows: deleteLayoutItems deletes them at once; clearLayout and discardLayoutItems
    // hide them at once and delete them only once the event loop runs (a row's own click may still be
    // running), discardLayoutItems taking them off their parent too; all leave the layout empty.
    void layoutEmptying_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<bool>("keepsParent");
        // Once the row is deleted it has no parent to look at, so keepsParent is not read in this
        // case.
        QTest::newRow("deleteLayoutItems") << "delete" << true << false;
        QTest::newRow("clearLayout") << "clear" << false << true;
        QTest::newRow("discardLayoutItems") << "discard" << false << false;
    }

    void layoutEmptying()
    {
        QFETCH(QString, how);
        QFETCH(bool, atOnce);
        QFETCH(bool, keepsParent);
        QWidget holder;
        auto *column = new QVBoxLayout(&holder);
        // A QPointer turns null when its object is deleted. That lets the test ask whether the row
        // still exists without touching freed memory.
        const QPointer<QWidget> row = new QLabel(QStringLiteral("Zeile"));
        column->addWidget(row);
        // The stretch is a layout item without a widget. Each of the three functions has to remove
        // it too, so the count goes from 2 to 0, and must not expect a widget in every item.
        column->addStretch();
        holder.show();
        if (how == u"delete")
            deleteLayoutItems(column);
        else if (how == u"clear")
            clearLayout(column);
        else
            discardLayoutItems(column);
        QCOMPARE(column->count(), 0);
        QCOMPARE(row.isNull(), atOnce);
        if (!atOnce) {
            QVERIFY(row->isHidden());
            QCOMPARE(row->parent() == &holder, keepsParent);
        }
        // The wait runs the event loop, which carries out a deferred deletion. For the row deleted
        // at once it holds immediately.
        QTRY_VERIFY(row.isNull());
    }

    // Only the left button let go over the widget is a click; a press dragged off, or another button, is not.
    void clickReleases_data()
    {
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("click");
        QTest::newRow("left inside") << Qt::LeftButton << QPoint(5, 5) << true;
        // The widget is 20 by 10 pixels, so its positions run from (0, 0) to (19, 9). The x of 25
        // in the next row lies outside.
        QTest::newRow("left on the last pixel") << Qt::LeftButton << QPoint(19, 9) << true;
        QTest::newRow("left dragged off") << Qt::LeftButton << QPoint(25, 5) << false;
        QTest::newRow("right inside") << Qt::RightButton << QPoint(5, 5) << false;
    }

    void clickReleases()
    {
        QFETCH(Qt::MouseButton, button);
        QFETCH(QPoint, at);
        QFETCH(bool, click);
        QWidget widget;
        widget.resize(20, 10);
        // The event is built by hand and passed straight to the function, so the widget need not
        // be shown. The set of held buttons is empty because after a release the button is no
        // longer down.
        const QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), widget.mapToGlobal(QPointF(at)), button,
                                  Qt::NoButton, Qt::NoModifier);
        QCOMPARE(isClickRelease(&widget, &release), click);
    }

    // A widget that reports clicks acts on a click on itself or on a label in it, not on another button
    // or a press dragged off it; and no release goes on to the parent, whose own click handling would
    // otherwise answer the same click.
    void reportedClicks_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("draggedOff");
        QTest::addColumn<int>("clicks");
        QTest::newRow("on the tile") << "tile" << Qt::LeftButton << false << 1;
        // The label lies in the tile and is pressed in its place. The one click must be counted
        // once, neither lost in the label nor reported twice.
        QTest::newRow("on its label") << "label" << Qt::LeftButton << false << 1;
        QTest::newRow("right button") << "tile" << Qt::RightButton << false << 0;
        QTest::newRow("dragged off") << "tile" << Qt::LeftButton << true << 0;
    }

    void reportedClicks()
    {
        QFETCH(QString, target);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, draggedOff);
        QFETCH(int, clicks);
        ReleaseCountingParent parent;
        parent.resize(200, 100);
        auto *tile = new QWidget(&parent);
        // The tile covers x 10 to 109 and y 10 to 59 of the parent. Its point (5, 5) misses the
        // label, which starts at (10, 10) within it, and the parent's point (150, 80) is outside
        // the tile.
        tile->setGeometry(10, 10, 100, 50);
        auto *label = new QLabel(QStringLiteral("Deutsch"), tile);
        label->setGeometry(10, 10, 60, 20);
        int reported = 0;
        reportClicks(tile, [&reported] { ++reported; });
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));

        QWidget *pressed = target == u"label" ? label : tile;
        const QPoint inside(5, 5);
        QTest::mousePress(pressed, button, Qt::NoModifier, inside);
        // The release is sent to the pressed widget even when the pointer has left it, as Qt does
        // while a button is held. For the tile, the parent's (150, 80) becomes (140, 70), beyond
        // its 100 by 50 pixels.
        QTest::mouseRelease(pressed, button, Qt::NoModifier,
                            draggedOff ? pressed->mapFrom(&parent, QPoint(150, 80)) : inside);
        QCOMPARE(reported, clicks);
        // This holds in the rows without a click too: a right button or a dragged-off press is
        // also kept from the parent.
        QCOMPARE(parent.releases, 0);
    }

    void settingsGridColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("1000 wide") << 1000 << 1;
        QTest::newRow("1060 wide") << 1060 << 2;
        QTest::newRow("1600 wide") << 1600 << 3;
        QTest::newRow("narrow") << 400 << 1;
    }
    void settingsGridColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QList<SettingsGridTile> tiles;
        // Five tiles are more than the three columns of the widest row, so the width decides the
        // number of columns and not a lack of tiles.
        for (int i = 0; i < 5; ++i)
            tiles.append({QStringLiteral("Kachel %1").arg(i),
                          QStringLiteral("Beschreibung"),
                          IconKind::settings,
                          nullptr,
                          10 + i,
                          {}});
        SettingsGrid grid(tiles);
        grid.resize(width, 400);
        grid.show();
        QTRY_COMPARE(grid.columnCount(), columns);
    }

    void settingsTileReportsItsPage()
    {
        QList<SettingsGridTile> tiles = {{QStringLiteral("Allgemein"), {}, IconKind::store, nullptr, 11, {}},
                                         {QStringLiteral("Mitarbeiter"), {}, IconKind::people, nullptr, 17, {}}};
        SettingsGrid grid(tiles);
        grid.resize(1200, 400);
        grid.show();
        QList<int> pages;
        connect(&grid, &SettingsGrid::tileActivated, this,
                [&](const SettingsGridTile &tile) { pages.append(tile.targetPage); });
        // The tiles are taken in the order they were given, so index 1 is the second one with page
        // 17. Comparing the whole list afterwards also shows that the click was reported exactly
        // once.
        QTest::mouseClick(grid.findChildren<QWidget *>(QStringLiteral("settingsTile")).at(1), Qt::LeftButton);
        QCOMPARE(pages, QList<int>({17}));
    }

    void statusIndicatorPulsesUntilConnected()
    {
        AnimatedStatusIndicator indicator({.unknownLabel = QStringLiteral("Drucker wird geprüft..."),
                                           .yesLabel = QStringLiteral("Verbunden"),
                                           .noLabel = QStringLiteral("Nicht erreichbar")});
        QCOMPARE(indicator.label(), QStringLiteral("Drucker wird geprüft..."));
        QVERIFY(indicator.isPulsing());
        indicator.setState(AnimatedStatusIndicator::State::no);
        QCOMPARE(indicator.label(), QStringLiteral("Nicht erreichbar"));
        // Not being reachable is no final state: the indicator goes on pulsing, and only a
        // connection stops it.
        QVERIFY(indicator.isPulsing());
        indicator.setState(AnimatedStatusIndicator::State::yes);
        QCOMPARE(indicator.label(), QStringLiteral("Verbunden"));
        QVERIFY(!indicator.isPulsing());
        // Stopping must bring the opacity back to full. An animation merely halted could leave the
        // dot half faded.
        QCOMPARE(indicator.pulseOpacity(), 1.0);
        indicator.setState(AnimatedStatusIndicator::State::no);
        QVERIFY(indicator.isPulsing());
    }

    void optionPricesAreReformattedWhenEditingFinishes_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("valid");
        QTest::newRow("comma") << "optionPriceField"
                               << "12,5"
                               << "12,50" << true;
        QTest::newRow("point") << "optionPriceField"
                               << "12.5"
                               << "12,50" << true;
        QTest::newRow("negative") << "optionPriceField"
                                  << "-5"
                                  << "-5,00" << true;
        // Not readable: left as typed and refused, never turned into 0.
        QTest::newRow("unreadable") << "optionPriceField"
                                    << "1,2.3"
                                    << "1,2.3" << false;
        // An empty regular price means there is none, so it must pass validation and not become
        // "0,00".
        QTest::newRow("empty regular price stays empty") << "optionRegularPriceField"
                                                         << ""
                                                         << "" << true;
        QTest::newRow("regular price") << "optionRegularPriceField"
                                       << "59"
                                       << "59,00" << true;
    }
    void optionPricesAreReformattedWhenEditingFinishes()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, valid);
        OptionComponent option({.description = QStringLiteral("Schutzglas")}, true);
        option.show();
        auto *price = option.findChild<CustomTextField *>(field);
        QVERIFY(price);
        price->focusInput();
        QTest::keyClicks(price->inputWidget(), typed);
        // Return makes the line edit finish editing, and that is when the text is reformatted.
        // Typing alone would leave "12,5" as it stands.
        QTest::keyClick(price->inputWidget(), Qt::Key_Return);
        QCOMPARE(price->text(), shown);
        // validate() returns an optional that holds a value when the text is refused. An empty one
        // therefore means valid, hence the negation.
        QCOMPARE(!price->validate().has_value(), valid);
    }

    void optionRowOffersDeleteOnlyWhenEditable()
    {
        OptionComponent editable({.description = QStringLiteral("Schutzglas")}, true);
        QSignalSpy deleteRequested(&editable, &OptionComponent::deleteRequested);
        QTest::mouseClick(editable.findChild<QToolButton *>(QStringLiteral("deleteOptionButton")), Qt::LeftButton);
        QCOMPARE(deleteRequested.count(), 1);

        OptionComponent chosen({.description = QStringLiteral("Schutzglas"), .selected = true}, false);
        QVERIFY(!chosen.findChild<QToolButton *>(QStringLiteral("deleteOptionButton")));
        QCOMPARE(chosen.findChild<QLabel *>(QStringLiteral("optionSelectedIcon"))->toolTip(),
                 QStringLiteral("Option vom\nKunden ausgewählt"));
        // Without editing rights the delete button is missing altogether, while the price field
        // stays in place with its input disabled.
        QVERIFY(!chosen.priceField()->inputWidget()->isEnabled());
    }

    void paymentChoicesFollowTheSelectedTitle()
    {
        PaymentTypeBox cash(IconKind::cash, QStringLiteral("Bar"));
        PaymentTypeBox card(IconKind::creditCard, QStringLiteral("Karte"));
        // Both boxes are told the same selected title, and each compares it with its own. No group
        // object links them, so whoever changes the choice has to tell every box.
        cash.setSelectedType(QStringLiteral("Karte"));
        card.setSelectedType(QStringLiteral("Karte"));
        QVERIFY(!cash.isChosen());
        QVERIFY(card.isChosen());
        QSignalSpy chosen(&cash, &PaymentTypeBox::typeChosen);
        cash.show();
        QTest::mouseClick(&cash, Qt::LeftButton);
        // The click reports the box's own title, "Bar", although "Karte" is the selected one at
        // that moment.
        QCOMPARE(chosen.first().first().toString(), QStringLiteral("Bar"));

        PaymentMethod method(IconKind::cash, QStringLiteral("Bar"));
        method.setSelectedTitle(QStringLiteral("Bar"));
        QVERIFY(method.isChosen());
        // The choice itself takes effect at once, but the border is waited for until it reaches
        // full strength.
        QTRY_COMPARE(method.borderStrength(), 1.0);
    }

    void appBarReportsBack()
    {
        CustomAppBar bar(QStringLiteral("Auftrag"));
        QSignalSpy back(&bar, &CustomAppBar::backRequested);
        QTest::mouseClick(bar.findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        QCOMPARE(back.count(), 1);
        QCOMPARE(bar.title(), QStringLiteral("Auftrag"));
    }

    void appBarIconsKeepTheirDrawingUnderThePointer_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("back arrow") << QStringLiteral("backButton");
        // The back arrow belongs to the bar itself, while the print button is added from outside
        // with addAction. Both must remain readable under the pointer.
        QTest::newRow("page action") << QStringLiteral("printButton");
    }
    // A hovered icon of the bar keeps standing out from the shade the hover lays under it.
    void appBarIconsKeepTheirDrawingUnderThePointer()
    {
        QFETCH(QString, button);
        CustomAppBar bar(QStringLiteral("Auftrag 120001 bearbeiten"));
        bar.addAction(iconToolButton(kitIcon(IconKind::print, themeColors().onPrimary), QStringLiteral("printButton"),
                                     QStringLiteral("Auftrag drucken"), 24, nullptr));
        // In the program's colours, which the application carries.
        bar.setPalette(Theme::instance().palette());
        bar.resize(800, bar.height());
        // The pointer starts away from the bar, as a window shown under it takes it as entered.
        QCursor::setPos(QPoint(400, 400));
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto *hovered = bar.findChild<QToolButton *>(button);
        const QRect area(hovered->mapTo(&bar, QPoint()), hovered->size());
        // The drawing's own square, within the button's frame.
        QRect drawing(QPoint(), hovered->iconSize() - QSize(4, 4));
        // For an icon size of 24 this is a 20 by 20 square in the middle of the button. The
        // contrast is then measured on the drawing, while the ground colour is taken from the
        // whole button.
        drawing.moveCenter(area.center());
        const auto shownIcon = [&] {
            const QImage shown = bar.grab().toImage();
            const QColor ground = groundColour(shown, area);
            return std::pair(ground, inkContrast(shown, drawing, ground));
        };
        // The first measurement is worth something only if the pointer is not on the button yet,
        // so this is checked before the bare ground is recorded.
        QVERIFY(!hovered->underMouse());
        const QColor bare = shownIcon().first;
        QTest::mouseMove(hovered);
        QTRY_VERIFY(hovered->underMouse());
        const auto [shade, contrast] = shownIcon();
        // If no shade appeared, the contrast below would be that of the button at rest and prove
        // nothing about hovering.
        QVERIFY2(shade != bare, "no hover shade");
        QVERIFY2(contrast >= 3, qPrintable(QStringLiteral("contrast %1 on %2").arg(contrast).arg(shade.name())));
    }

    void dataCellReportsTaps()
    {
        CustomDataCell cell(new QLabel(QStringLiteral("Display")));
        cell.show();
        QSignalSpy tapped(&cell, &CustomDataCell::tapped);
        QTest::mouseClick(&cell, Qt::LeftButton);
        QCOMPARE(tapped.count(), 1);
    }

    // A list's link cell narrower than its text shows it shortened, never cut mid-letter, with the whole
    // text as its tool tip; what a click opens is still the whole text.
    void cellLinkShortensWhatItShowsOnly()
    {
        const QString whole = QStringLiteral("10014 Hanna Wolff hanna.wolff@example.de");
        CellLinkButton link(whole, CellLinkButton::Look::plain);
        link.resize(90, 30);
        link.show();
        QVERIFY(QTest::qWaitForWindowExposed(&link));
        QVERIFY(link.shownText().endsWith(u'…'));
        // The shortened text must fit the room the button really has for it, measured in the
        // button's own font. The ellipsis alone would not rule out a cut letter.
        QVERIFY(link.fontMetrics().horizontalAdvance(link.shownText()) <= link.contentsRect().width());
        QCOMPARE(link.text(), whole);
        QCOMPARE(link.toolTip(), whole);

        // The extra 40 pixels leave room for the button's padding around the full text. Once
        // nothing is shortened, the tool tip has to go as well.
        link.resize(link.fontMetrics().horizontalAdvance(whole) + 40, 30);
        QTRY_COMPARE(link.shownText(), whole);
        QCOMPARE(link.toolTip(), QString());
        QSignalSpy clicked(&link, &QPushButton::clicked);
        QTest::mouseClick(&link, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
    }

    // Only the left button begins a stroke; moving and lifting are passed on whatever the button, and
    // the one who draws decides what a move without a stroke means.
    void mouseStrokes()
    {
        StrokeRecorder pad;
        pad.resize(100, 100);
        pad.show();
        QTest::mousePress(&pad, Qt::RightButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&pad, Qt::RightButton, {}, QPoint(5, 5));
        QTest::mousePress(&pad, Qt::LeftButton, {}, QPoint(10, 20));
        QTest::mouseMove(&pad, QPoint(30, 40));
        QTest::mouseRelease(&pad, Qt::LeftButton, {}, QPoint(30, 40));
        // The first "end" comes from lifting the right button, whose press began nothing. Code
        // that finishes a stroke must therefore cope with an end that has no beginning.
        QCOMPARE(pad.strokes, QStringList({QStringLiteral("end"), QStringLiteral("begin 10,20"),
                                           QStringLiteral("move 30,40"), QStringLiteral("end")}));
    }

    // A finger draws with its first touch point; lifting it moves to where it was lifted, then ends.
    void touchStrokes()
    {
        StrokeRecorder pad;
        pad.resize(100, 100);
        pad.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pad));
        // The caller owns the device; deleting it also unregisters it.
        const std::unique_ptr<QPointingDevice> finger(QTest::createTouchDevice());
        // Each of these statements sends one touch event, as the temporary sequence object commits
        // its points when it is destroyed at the semicolon. Chained into one statement they would
        // not arrive as press, move and release.
        QTest::touchEvent(&pad, finger.get()).press(0, QPoint(10, 20));
        QTest::touchEvent(&pad, finger.get()).move(0, QPoint(30, 40));
        QTest::touchEvent(&pad, finger.get()).release(0, QPoint(50, 60));
        // Three touch events give four entries, because the release at (50, 60) counts as a move
        // and an end. Nothing appears twice, so the touches are not drawn a second time as mouse
        // events.
        QCOMPARE(pad.strokes, QStringList({QStringLiteral("begin 10,20"), QStringLiteral("move 30,40"),
                                           QStringLiteral("move 50,60"), QStringLiteral("end")}));
    }

    // Runs last: it applies the theme to the whole test application.
    void existingElementsFollowAThemeChange()
    {
        // This changes the palette and style of the one application object, and the reset before
        // each test is not shown to undo it. Tests added to the class belong above this one, since
        // they run in the order of declaration.
        Theme::instance().applyTo(qApp);
        CustomTextField field({.label = QStringLiteral("Name")});
        ContainerIconButton button(QStringLiteral("Kunde anlegen"));
        field.show();
        // The input's text is drawn in the palette's text colour, which the style sheet's rule sets.
        const QColor lightText = themeColors().onSurface;
        QCOMPARE(field.inputWidget()->palette().color(QPalette::Text), lightText);
        // It lies see-through on the field's rounded box, without a box of its own.
        QCOMPARE(field.inputWidget()->palette().color(QPalette::Base).alpha(), 0);

        Theme::instance().setShopColors(QColor(0x8e, 0x24, 0xaa), QColor(0xff, 0x98, 0x00));
        Theme::instance().setDarkMode(true);
        // Field and button were built before the two theme changes, so the checks from here on
        // show that existing widgets follow. The button keeps the shop colour in dark mode too.
        QCOMPARE(qApp->palette().color(QPalette::Window), themeColors().background);
        QCOMPARE(button.effectiveBackground(), QColor(0x8e, 0x24, 0xaa));
        // The palette of the application is compared at once, but that of the input may follow
        // only after pending events have run, so it is waited for.
        QTRY_COMPARE(field.inputWidget()->palette().color(QPalette::Text), themeColors().onSurface);
        // If light and dark mode had the same text colour, the check before this would pass
        // without any change having reached the field.
        QVERIFY(themeColors().onSurface != lightText);
        // The reset in init() runs before a test and not after it, so the last test has to put the
        // theme's values back itself.
        Theme::instance().reset();
    }
};

// The class has Q_OBJECT but is declared in a source file, so the code generated by moc must be
// included at the end of this same file. The name of that include follows the file's name and has
// to change with it.
MORVANTIS_TEST(DisplayComponentsTest)
#include "display_components_test.moc"
