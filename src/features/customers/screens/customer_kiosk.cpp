#include "features/customers/screens/customer_kiosk.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>

#include "assets/assets.h"
#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/page_stack.h"
#include "components/station_pin.h"
#include "components/style.h"
#include "components/theme.h"
#include "components/window_close_guard.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/store/blocs/store_bloc.h"

namespace customers {

namespace {

QPixmap roundedFlag(const QPixmap &source, const QSize &box, qreal ratio)
{
    QPixmap result(box * ratio);
    result.setDevicePixelRatio(ratio);
    result.fill(Qt::transparent);
    if (box.isEmpty())
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(box)), 12, 12);
    painter.setClipPath(clip);
    // Cropped to fill the box, as a cover fit.
    const QPixmap scaled = source.scaled(box * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QPointF offset((box.width() * ratio - scaled.width()) / 2.0, (box.height() * ratio - scaled.height()) / 2.0);
    painter.scale(1 / ratio, 1 / ratio);
    painter.drawPixmap(offset, scaled);
    return result;
}

} // namespace

SelfAddCustomer::SelfAddCustomer(CustomerServices services, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("selfAddCustomer"));
    setFocusPolicy(Qt::StrongFocus);
    // Closing the window is a leave attempt like the back arrow; a registration under way is dropped so
    // that the next customer never sees it.
    m_closeGuard = new WindowCloseGuard(this, [this] {
        closeRegistration();
        showPinDialog();
        return true;
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    auto *column = new QVBoxLayout(m_content);
    auto *top = new QHBoxLayout;
    auto *back = new QToolButton(m_content);
    back->setObjectName(QStringLiteral("kioskBackButton"));
    back->setAutoRaise(true);
    QColor grey(Qt::gray);
    grey.setAlphaF(0.5);
    back->setIcon(kitIcon(IconKind::arrowBack, grey));
    back->setIconSize(QSize(30, 30));
    connect(back, &QToolButton::clicked, this, &SelfAddCustomer::showPinDialog);
    top->addWidget(back);
    top->addStretch();
    column->addLayout(top);
    column->addStretch();
    m_tiles = new QBoxLayout(QBoxLayout::LeftToRight);
    m_tiles->setSpacing(30);
    m_tiles->addStretch();
    m_tiles->addWidget(flag(QStringLiteral("assets/germany.png"), QStringLiteral("Deutsch"), Language::german));
    m_tiles->addWidget(flag(QStringLiteral("assets/uk.png"), QStringLiteral("English"), Language::english));
    m_tiles->addWidget(flag(QStringLiteral("assets/espanol.png"), QStringLiteral("Español"), Language::spanish));
    m_tiles->addWidget(flag(QStringLiteral("assets/turky.png"), QStringLiteral("Türkçe"), Language::turkish));
    m_tiles->addStretch();
    column->addLayout(m_tiles);
    column->addStretch();
    outer->addWidget(m_content);

    m_pinLayer = new QWidget(this);
    m_pinLayer->setObjectName(QStringLiteral("kioskPinLayer"));
    auto *layerLayout = new QVBoxLayout(m_pinLayer);
    m_pinCard = new ShadowBox(m_pinLayer);
    m_pinCard->setObjectName(QStringLiteral("kioskPinCard"));
    static_cast<ShadowBox *>(m_pinCard)->setPadding(20);
    auto *card = new QVBoxLayout(m_pinCard);
    m_pin = new CustomTextField(
        {.label = QStringLiteral("PIN"), .keyboardType = CustomKeyboardType::integer, .obscureText = true}, m_pinCard);
    m_pin->setObjectName(QStringLiteral("kioskPinField"));
    connect(m_pin, &CustomTextField::submitted, this, &SelfAddCustomer::confirmPin);
    card->addWidget(m_pin);
    auto *buttons = new QHBoxLayout;
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen"),
                                            .background = QColor(0xd3, 0x2f, 0x2f),
                                            .foreground = Qt::white,
                                            .small = true,
                                            .horizontalPadding = 12},
                                           m_pinCard);
    cancel->setObjectName(QStringLiteral("pinCancelButton"));
    connect(cancel, &ContainerIconButton::clicked, this, &SelfAddCustomer::hidePinDialog);
    buttons->addWidget(cancel);
    auto *confirm = new ContainerIconButton(
        {.text = QStringLiteral("Bestätigen"), .foreground = Qt::white, .small = true, .horizontalPadding = 12},
        m_pinCard);
    confirm->setObjectName(QStringLiteral("pinConfirmButton"));
    connect(confirm, &ContainerIconButton::clicked, this, &SelfAddCustomer::confirmPin);
    buttons->addWidget(confirm);
    card->addLayout(buttons);
    layerLayout->addWidget(m_pinCard, 0, Qt::AlignCenter);
    m_pinLayer->hide();
    layoutTiles();
}

QWidget *SelfAddCustomer::flag(const QString &picture, const QString &name, Language language)
{
    auto *tile = new QWidget(m_content);
    tile->setObjectName(QStringLiteral("flagTile_") + languageText(language).section(u'.', 1));
    tile->setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    auto *image = new QLabel(tile);
    image->setProperty("asset", picture);
    image->setAlignment(Qt::AlignCenter);
    m_pictures.append(image);
    column->addWidget(image, 0, Qt::AlignCenter);
    auto *label = new QLabel(name, tile);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(scaledFont(font(), 2.0, QFont::Bold));
    column->addWidget(label);
    reportClicks(tile, [this, language] { registerCustomer(language); });
    return tile;
}

bool SelfAddCustomer::tilesSideBySide() const
{
    return width() > 650;
}

int SelfAddCustomer::pinCardWidth() const
{
    return width() > 350 ? 300 : width() - 50;
}

void SelfAddCustomer::layoutTiles()
{
    m_tiles->setDirection(tilesSideBySide() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    const QSize box(width() * 5 / 30, width() * 3 / 30);
    for (QLabel *image : std::as_const(m_pictures)) {
        image->setFixedSize(box);
        image->setPixmap(roundedFlag(assetPixmap(image->property("asset").toString()), box, devicePixelRatioF()));
    }
    m_pinCard->setFixedWidth(qMax(0, pinCardWidth()));
    m_pinLayer->setGeometry(rect());
}

void SelfAddCustomer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTiles();
}

void SelfAddCustomer::keyPressEvent(QKeyEvent *event)
{
    // Escape is a leave attempt like the back arrow: it only asks for the PIN.
    if (event->key() == Qt::Key_Escape) {
        showPinDialog();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SelfAddCustomer::showPinDialog()
{
    m_pinShown = true;
    showStationPinLayer(m_content, m_pinLayer, m_pin, 20);
}

void SelfAddCustomer::hidePinDialog()
{
    m_pinShown = false;
    hideStationPinLayer(m_content, m_pinLayer, m_pin);
}

bool SelfAddCustomer::pinMatches(const QString &typed, int kioskPin)
{
    return stationPinMatches(typed, kioskPin);
}

void SelfAddCustomer::confirmPin()
{
    const std::optional<Shop> shop = m_services.store ? m_services.store->state().store : std::nullopt;
    const bool matches = shop && shop->shopDetails && pinMatches(m_pin->text(), shop->shopDetails->kioskPin);
    hidePinDialog();
    if (!matches)
        return;
    leaveStationPage(this, m_closeGuard, [this] { Q_EMIT left(); });
}

void SelfAddCustomer::closeRegistration()
{
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    const QList<QWidget *> pushed = stack->pushedPages();
    const qsizetype own = pushed.indexOf(this);
    for (qsizetype i = pushed.size() - 1; i > own; --i)
        stack->pop(pushed.at(i));
}

QCoro::Task<void> SelfAddCustomer::registerCustomer(Language language)
{
    PageStack *stack = PageStack::of(this);
    if (!stack || m_pinShown)
        co_return;
    QPointer<SelfAddCustomer> self(this);
    auto *bloc = new AddCustomerBloc(makeCustomerRepository(m_services, true), makeCustomerJobRepository(m_services),
                                     std::nullopt, true, language);
    auto *page = new AddCustomerScreen(*bloc, m_services, {});
    bloc->setParent(page);
    const int result = co_await stack->pushAndWait(page);
    if (!self || result != 1)
        co_return;
    generateCustomFlushBar(this, QStringLiteral("der Kunde wurde erfolgreich gespeichert"),
                           CustomerTranslator::getTranslation(QStringLiteral("Gespeichert"), language))
        ->show();
}

QWidget *buildSelfAddCustomerPage(const CustomerServices &services)
{
    return new SelfAddCustomer(services);
}

} // namespace customers
