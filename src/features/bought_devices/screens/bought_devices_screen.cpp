#include "features/bought_devices/screens/bought_devices_screen.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/cover_painting.h"
#include "components/custom_data_table.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "features/bought_devices/blocs/bought_device_bloc.h"
#include "features/bought_devices/dialogs/export_bought_devices_dialog.h"
#include "features/master_data/screens/master_data_widgets.h"

using namespace master_data;

namespace bought_devices {

namespace {

// The device cell: the catalogue's picture beside the model's name.
constexpr int pictureSide = 40;
constexpr int pictureCellMargin = 4;
constexpr int pictureCellSpacing = 6;

QToolButton *boughtListButton(QWidget *parent, IconKind icon, const QString &name, const QString &tooltip, bool enabled)
{
    auto *button = iconToolButton(kitIcon(icon, enabled ? themeColors().onSurface : themeColors().disabled), name,
                                  tooltip, 22, parent);
    button->setMinimumSize(32, 32);
    button->setEnabled(enabled);
    return button;
}

// A row's button as `boughtListButton` builds it, for the record at `record`: what a click does, and
// whether it can be clicked, with its icon's colour.
void bindBoughtListButton(QWidget *widget, IconKind icon, bool enabled, std::function<void()> action)
{
    auto *button = static_cast<QToolButton *>(widget);
    if (button->testAttribute(Qt::WA_Disabled) == enabled) {
        button->setIcon(kitIcon(icon, enabled ? themeColors().onSurface : themeColors().disabled));
        button->setEnabled(enabled);
    }
    setClickAction(button, std::move(action));
}

// A sign as its label shows it, drawn by the table without a label of its own.
void paintBoughtSign(QPainter *painter, const QRect &rect, IconKind icon, const QColor &color)
{
    drawCentred(*painter, rect, kitPixmap(icon, color, 22));
}

} // namespace

BoughtDevicesScreen::BoughtDevicesScreen(BoughtDeviceBloc &bloc, Routes routes, std::shared_ptr<DialogService> dialogs,
                                         std::shared_ptr<DateTimePickers> pickers, bool admin, bool narrow,
                                         QWidget *parent)
    : RecordListScreen(bloc, std::move(routes.openPurchase),
                       {.noun = {.gender = GermanNoun::Gender::neuter,
                                 .singular = QStringLiteral("Gerät"),
                                 .plural = QStringLiteral("Geräte"),
                                 .attribute = QStringLiteral("angekauft")},
                        .filterText = QStringLiteral("Alle"),
                        .admin = admin,
                        .narrowLayout = narrow},
                       QStringLiteral("boughtDevicesScreen"), QStringLiteral("boughtDevicesTable"), parent)
    , m_sell(std::move(routes.sell))
    , m_dialogs(std::move(dialogs))
    , m_pickers(std::move(pickers))
{
    buildTable();
    m_soldFilter = new QToolButton();
    m_soldFilter->setObjectName(QStringLiteral("soldFilterButton"));
    m_soldFilter->setToolTip(QStringLiteral("Verkaufte anzeigen"));
    m_soldFilter->setIconSize(QSize(24, 24));
    m_soldFilter->setAutoRaise(true);
    connect(m_soldFilter, &QToolButton::clicked, this, &BoughtDevicesScreen::toggleSold);
    table()->addFilterWidget(m_soldFilter);
    stateArrived();
    table()->refresh();
}

void BoughtDevicesScreen::stateArrived()
{
    const bool showSold = bloc().state().showSold;
    table()->setFilterText(showSold ? QStringLiteral("Verkaufte") : QStringLiteral("Alle"));
    m_soldFilter->setIcon(kitIcon(IconKind::inventory, showSold ? themeColors().primary : themeColors().muted));
}

QStringList BoughtDevicesScreen::dataColumns() const
{
    return {QString(),
            QStringLiteral("Ankaufsnr."),
            QStringLiteral("Gerät"),
            QStringLiteral("IMEI / SN"),
            QStringLiteral("Verkäufer"),
            QStringLiteral("Käufer"),
            QStringLiteral("B2B"),
            QStringLiteral("Kaufpreis"),
            QStringLiteral("Verkaufspreis"),
            QString(),
            QString()};
}

int BoughtDevicesScreen::columnWidth(int column) const
{
    switch (column) {
    case 0:
    case 9:
    case 10:
        return 50;
    case 6:
        return 60;
    case 7:
        return 110;
    case 8:
        return 130;
    default:
        return 0;
    }
}

int BoughtDevicesScreen::columnHidePriority(int column) const
{
    // Number, device and sale price stay on a narrow till screen; the buyer goes first, then the B2B
    // mark, the seller, the IMEI and the purchase price.
    static const QList<int> ranks{0, 0, 0, 2, 3, 5, 4, 1, 0, 0, 0};
    return ranks.value(column);
}

QString BoughtDevicesScreen::buyerText(const BoughtDevice &device)
{
    if (!device.soldDevice)
        return QStringLiteral("-");
    if (device.soldDevice->buyer)
        return device.soldDevice->buyer->toShortString();
    if (device.soldDevice->receiptPosition)
        return u'#' + device.soldDevice->receiptPosition->receiptNumber;
    return QStringLiteral("-");
}

QString BoughtDevicesScreen::salePriceToolTip(const BoughtDevice &device)
{
    if (!device.soldDevice && device.projectedSalePrice == 0)
        return QStringLiteral("Kein Verkaufspreis verfügbar");
    const double shown = device.soldDevice ? device.soldDevice->price : device.projectedSalePrice;
    return QStringLiteral("Differenz: ") + formatAmount(roundToCents(shown - device.purchasePrice));
}

QList<TableCell> BoughtDevicesScreen::cells(int record) const
{
    const BoughtDevice &device = records().at(record);
    QPointer<BoughtDevicesScreen> self(const_cast<BoughtDevicesScreen *>(this));
    const bool sold = device.soldDevice.has_value();

    TableCell available{.toolTip = sold ? QStringLiteral("Verkauft") : QStringLiteral("Verfügbar"),
                        .alignment = Qt::AlignCenter};
    available.widget = [sold](QWidget *parent) -> QWidget * {
        auto *sign = new QLabel(parent);
        sign->setObjectName(QStringLiteral("availabilitySign"));
        sign->setPixmap(kitPixmap(sold ? IconKind::close : IconKind::check,
                                  sold ? themeColors().error : themeColors().success, 22));
        sign->setToolTip(sold ? QStringLiteral("Verkauft") : QStringLiteral("Verfügbar"));
        sign->setAlignment(Qt::AlignCenter);
        return sign;
    };
    // The signs and the sale price are only looked at: the table draws them (the narrow layout's cards
    // build them), as their widgets show in the room the cell gives them.
    available.paint = [sold](QPainter *painter, const QRect &rect) {
        paintBoughtSign(painter, rect, sold ? IconKind::close : IconKind::check,
                        sold ? themeColors().error : themeColors().success);
    };
    available.paintSize = QSize(22, 22);
    available.paintShrinks = true;

    TableCell model{.text = device.device.model};
    if (device.device.imageUrl && !device.device.imageUrl->isEmpty()) {
        // The picture and the longest word of the name beside it: squeezed further, the table would
        // cut the picture and leave no room for the name at all.
        const QFontMetrics metrics(QGuiApplication::font());
        int longestWord = 0;
        for (const QString &word : device.device.model.split(u' ', Qt::SkipEmptyParts))
            longestWord = qMax(longestWord, metrics.horizontalAdvance(word));
        longestWord = qMin(longestWord, 100);
        model.minimumWidth = pictureSide + 2 * pictureCellMargin + pictureCellSpacing + longestWord;
        model.widget = [url = *device.device.imageUrl, text = device.device.model,
                        longestWord](QWidget *parent) -> QWidget * {
            auto *cell = new QWidget(parent);
            auto *row = new QHBoxLayout(cell);
            row->setContentsMargins(pictureCellMargin, 0, pictureCellMargin, 0);
            row->setSpacing(pictureCellSpacing);
            // Loaded in the background; a failure shows the grey picture sign.
            auto *picture = new UrlPicture(QSize(pictureSide, pictureSide), MasterDataIcon::picture,
                                           MasterDataIcon::picture, themeColors().muted, cell);
            picture->setObjectName(QStringLiteral("devicePicture"));
            picture->setUrl(url);
            auto *label = new QLabel(text, cell);
            label->setWordWrap(true);
            label->setMinimumWidth(longestWord);
            row->addWidget(picture);
            row->addWidget(label, 1);
            return cell;
        };
    }

    TableCell b2b{.text = device.isB2b ? QStringLiteral("B2B") : QStringLiteral("B2C"),
                  .toolTip = device.isB2b ? QStringLiteral("B2B") : QStringLiteral("B2C"),
                  .alignment = Qt::AlignCenter};
    b2b.widget = [business = device.isB2b](QWidget *parent) -> QWidget * {
        auto *sign = new QLabel(parent);
        sign->setPixmap(kitPixmap(business ? IconKind::store : IconKind::people, themeColors().onSurface, 22));
        sign->setToolTip(business ? QStringLiteral("B2B") : QStringLiteral("B2C"));
        sign->setAlignment(Qt::AlignCenter);
        return sign;
    };
    b2b.paint = [business = device.isB2b](QPainter *painter, const QRect &rect) {
        paintBoughtSign(painter, rect, business ? IconKind::store : IconKind::people, themeColors().onSurface);
    };
    b2b.paintSize = QSize(22, 22);
    b2b.paintShrinks = true;

    TableCell purchase{.text = QStringLiteral("••••")};
    purchase.widget = [price = device.purchasePrice](QWidget *parent) -> QWidget * {
        auto *box = priceBox(price, HoverPriceBox::Options{.hidden = true}, parent);
        box->setObjectName(QStringLiteral("purchasePriceBox"));
        return box;
    };
    purchase.reuseKey = QStringLiteral("purchasePriceBox");
    purchase.rebind = [price = device.purchasePrice](QWidget *box) {
        static_cast<HoverPriceBox *>(box)->setAmount(price);
    };

    const double shownSale = sold ? device.soldDevice->price : device.projectedSalePrice;
    const bool saleEnabled = sold || device.projectedSalePrice != 0;
    const QString saleTip = salePriceToolTip(device);
    TableCell sale{.text = formatAmount(shownSale), .toolTip = saleTip};
    sale.widget = [shownSale, saleEnabled, saleTip](QWidget *parent) -> QWidget * {
        auto *box = priceBox(shownSale, HoverPriceBox::Options{.enabled = saleEnabled}, parent);
        box->setObjectName(QStringLiteral("salePriceBox"));
        box->setToolTip(saleTip);
        return box;
    };
    sale.paint = [shownSale, saleEnabled](QPainter *painter, const QRect &rect) {
        HoverPriceBox::paintAtRest(painter, rect, shownSale, {.enabled = saleEnabled});
    };
    sale.paintSize = HoverPriceBox::sizeFor(shownSale, {.enabled = saleEnabled}, font());
    sale.paintShrinks = true;

    // The buttons differ from row to row only in the record they act on and whether the device can
    // still be sold; the icons' colours are the theme's of the moment.
    const QString buttonColours =
        themeColors().onSurface.name(QColor::HexArgb) + u' ' + themeColors().disabled.name(QColor::HexArgb);
    const auto bindEdit = [self, record](QWidget *button) {
        bindBoughtListButton(button, IconKind::edit, true, [self, record] {
            if (self)
                self->addElement(record);
        });
    };
    TableCell edit;
    edit.widget = [bindEdit](QWidget *parent) -> QWidget * {
        auto *button = boughtListButton(parent, IconKind::edit, QStringLiteral("editButton"), QString(), true);
        bindEdit(button);
        return button;
    };
    edit.reuseKey = QStringLiteral("editButton ") + buttonColours;
    edit.rebind = bindEdit;
    const auto bindSell = [self, record, sold](QWidget *button) {
        bindBoughtListButton(button, IconKind::euro, !sold, [self, record] {
            if (self)
                self->sellElement(record);
        });
    };
    TableCell sellCell;
    sellCell.widget = [bindSell, sold](QWidget *parent) -> QWidget * {
        auto *button = boughtListButton(parent, IconKind::euro, QStringLiteral("sellButton"),
                                        QStringLiteral("Gerät verkaufen"), !sold);
        bindSell(button);
        return button;
    };
    sellCell.reuseKey = QStringLiteral("sellButton ") + buttonColours;
    sellCell.rebind = bindSell;

    return {available,
            {.text = device.number.value_or(QStringLiteral("-"))},
            model,
            {.text = device.imei},
            {.text = device.seller.toShortString()},
            {.text = buyerText(device)},
            b2b,
            purchase,
            sale,
            edit,
            sellCell};
}

void BoughtDevicesScreen::queryData(const QString &text, bool reset)
{
    bloc().add(LoadBoughtDevices{.query = text, .reset = reset});
}

void BoughtDevicesScreen::toggleSold()
{
    bloc().add(LoadBoughtDevices{.showSold = !bloc().state().showSold, .reset = false});
}

void BoughtDevicesScreen::csvExport()
{
    [](QPointer<BoughtDevicesScreen> self) -> QCoro::Task<void> {
        if (!self)
            co_return;
        co_await showExportBoughtDevicesDialog(self, self->bloc(), self->m_dialogs, self->m_pickers);
    }(this);
}

void BoughtDevicesScreen::sellElement(int record)
{
    if (record < 0 || record >= records().size())
        return;
    const BoughtDevice device = records().at(record);
    if (device.soldDevice)
        return;
    sell(device);
}

QCoro::Task<void> BoughtDevicesScreen::sell(BoughtDevice device)
{
    if (!m_sell)
        co_return;
    QPointer<BoughtDevicesScreen> self(this);
    const bool sold = co_await m_sell(this, std::move(device));
    if (self && sold)
        self->bloc().add(LoadBoughtDevices{.reset = false});
}

} // namespace bought_devices
