#include "features/pos/screens/pos_screen.h"

#include <limits>

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "cash_register_repository/cash_register_repository.h"
#include "components/animated_status_indicator.h"
#include "components/breaking_label.h"
#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/elided_label.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "core/utils/enum_values.h"
#include "core/utils/file_helpers.h"
#include "core/utils/german_number.h"
#include "core/utils/percent_text.h"
#include "core/utils/shown_error.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/till_amounts.h"
#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_numpad.h"
#include "features/pos/screens/pos_ui.h"
#include "features/pos/screens/positions_column.h"
#include "media_components/deliver.h"
#include "media_components/picture_cache.h"
#include "platform/picture_bytes.h"

namespace pos {

using till_screen::ScannerKeyBuffer;

namespace pos_screen_parts {

// Where the page is narrow the till column's labels wrap between words rather than being cut, and
// keep little room beside them.
ContainerIconButton *tillButton(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new ContainerIconButton(
        {.text = text, .small = true, .horizontalPadding = 6, .expand = true, .narrowLayout = true}, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QColor availabilityColor(till_screen::AvailabilityLevel level)
{
    const std::array colours{pos_ui::green, pos_ui::amber, pos_ui::red};
    return enumValue(level, colours, pos_ui::red);
}

// A tile's price with its tax rate centred below it, in a box a little narrower than the usual one, so
// that the catalogue shares a small till screen with the till column and the receipt.
QVBoxLayout *tilePriceColumn(double price, const QString &tax, QWidget *tile)
{
    auto *column = new QVBoxLayout;
    HoverPriceBox::Options look;
    look.minWidth = 80;
    column->addWidget(priceBox(price, look, tile));
    QLabel *taxLabel = pos_ui::mutedLabel(tax, tile);
    taxLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(taxLabel);
    return column;
}

// The first picture of a second-hand device, 100 by 100 with rounded corners, cut to fill the square;
// a progress circle until it is there. Pictures seen once this session show at once.
class DevicePicture : public QWidget {
public:
    DevicePicture(const QString &url, const std::function<QCoro::Task<QByteArray>(QString)> &download, QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("devicePicture"));
        setFixedSize(100, 100);
        if (const std::optional<QByteArray> cached = cachedPicture(url)) {
            loadPicture(m_picture, *cached);
            return;
        }
        m_busy = new BusyIndicator(30, this);
        m_busy->move(35, 35);
        QCoro::Task<QByteArray> fetching = download ? download(url) : urlDownloadBinary(url);
        deliver(
            this, std::move(fetching),
            [this, url](QByteArray bytes) {
                if (loadPicture(m_picture, bytes))
                    rememberPicture(url, bytes);
                m_busy->hide();
                update();
            },
            [this](const std::exception &) { m_busy->hide(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 10, 10);
        painter.setClipPath(clip);
        if (m_picture.isNull()) {
            painter.fillPath(clip, themeColors().panel.darker(110));
            return;
        }
        const QPixmap filled = m_picture.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawPixmap((width() - filled.width()) / 2, (height() - filled.height()) / 2, filled);
    }

private:
    QPixmap m_picture;
    BusyIndicator *m_busy = nullptr;
};

// A batch of catalogue tiles that tells the list one fixed height, worked out once for each width it
// gets. Its tiles wrap their texts, so their heights depend on the width; a list of such tiles was laid
// out whole, every text of every tile, each time a batch came in (the scroll area asks its contents
// for their height at their preferred width and at their real one in turn, and each level of layout
// keeps only the last width's answer). The batch's own layout still lays out its tiles, once a width.
class TileBatch : public QWidget {
public:
    explicit TileBatch(QWidget *list)
        : QWidget(list)
    {
        setObjectName(QStringLiteral("tileBatch"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override { return {QWidget::sizeHint().width(), heightFor(listWidth())}; }
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), heightFor(listWidth())}; }

protected:
    bool event(QEvent *event) override
    {
        // A tile's text or size changed: its layout has just been brought up to date, and the list's
        // is told to ask again.
        if (event->type() == QEvent::LayoutRequest)
            m_heights.clear();
        return QWidget::event(event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The list's layout keeps the height it was told; at a new width the names may wrap otherwise,
        // and it is told the height for that width.
        if (event->size().width() != event->oldSize().width() && heightFor(listWidth()) != height())
            updateGeometry();
    }

private:
    // The width the list's column gives its batches: all of its own less its margins.
    int listWidth() const
    {
        const QWidget *list = parentWidget();
        const QMargins margins = list->layout() ? list->layout()->contentsMargins() : QMargins();
        return list->contentsRect().width() - margins.left() - margins.right();
    }

    int heightFor(int width) const
    {
        if (!layout() || width <= 0)
            return 0;
        const auto known = m_heights.constFind(width);
        if (known != m_heights.cend())
            return *known;
        const int height = layout()->totalHeightForWidth(width);
        // A few widths at most: the list's width changes only with the window's.
        if (m_heights.size() > 8)
            m_heights.clear();
        m_heights.insert(width, height);
        return height;
    }

    mutable QHash<int, int> m_heights;
};

constexpr int columnGap = 12;

// A column and a row whose height does not follow their width: the scroll areas around the till column
// and the catalogue then give them the height of their view, scrolling where that is less than their
// least height, never the taller height their wrapped labels would like.
class PlainColumnLayout : public QVBoxLayout {
public:
    using QVBoxLayout::QVBoxLayout;
    bool hasHeightForWidth() const override { return false; }
};
class PlainRowLayout : public QHBoxLayout {
public:
    using QHBoxLayout::QHBoxLayout;
    bool hasHeightForWidth() const override { return false; }
};

} // namespace pos_screen_parts

using namespace pos_screen_parts;

Pos::Pos(PosBloc &bloc, PosScreenServices services, QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("posScreen"));
    setFocusPolicy(Qt::StrongFocus);
    m_stack = new QStackedLayout(this);
    m_page = new QWidget(this);
    m_stack->addWidget(m_page);
    // The page fits a 1024×768 window beside the open side bar: the till column keeps what its buttons
    // and keypad need, the catalogue and the positions share the rest, and the catalogue scrolls.
    auto *pageLayout = new QVBoxLayout(m_page);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    pageLayout->setSpacing(10);

    m_banner = new QLabel(QStringLiteral("Warnung: Es ist keine Sitzung aktiv! Daher können auch keine Buchungen "
                                         "durchgeführt werden."),
                          m_page);
    m_banner->setObjectName(QStringLiteral("noSessionBanner"));
    m_banner->setWordWrap(true);
    m_banner->setAlignment(Qt::AlignCenter);
    m_banner->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; font-weight: bold; padding: 10px; "
                                           "border-radius: 8px; }")
                                .arg(pos_ui::red.name()));
    pos_ui::onLeftClick(m_banner, [this] { startDay(); });
    pageLayout->addWidget(m_banner);

    auto *columns = new QHBoxLayout;
    columns->setSpacing(columnGap);
    pageLayout->addLayout(columns, 1);
    // On a smaller till screen the till column and the catalogue scroll sideways, and the till column
    // also up and down, while the positions with their sum and payment buttons stay whole beside them.
    auto *work = new QWidget;
    work->setObjectName(QStringLiteral("tillWorkContent"));
    auto *workLayout = new PlainRowLayout(work);
    workLayout->setContentsMargins(0, 0, 0, 0);
    workLayout->setSpacing(columnGap);
    // Each as wide as it would like, sharing what is left over or giving up what is missing alike.
    workLayout->addWidget(
        new pos_ui::FittingScrollArea(Qt::Vertical, QStringLiteral("tillColumnScroll"), buildTillColumn(), work));
    workLayout->addWidget(buildCatalogueColumn());
    // The two take half of the width, a quarter each, and at least what they would like while there is
    // room for it; the positions take the rest (a column with a stretch is given only its minimum first).
    m_work = new pos_ui::FittingScrollArea(Qt::Horizontal, QStringLiteral("tillWorkArea"), work, m_page);
    columns->addWidget(m_work, 0);
    m_column = new PositionsColumn(bloc, m_services, m_page);
    columns->addWidget(m_column, 1);
    // Above the lines, which give it their room as they do a notice's: the keypad and the payment
    // buttons keep their place and size while a charge is held.
    m_heldCard = new HeldCardBanner(*m_bloc, m_column);
    m_column->placeAboveLines(m_heldCard);
    NoticeArea::serve(this, m_column->noticeArea());
    bloc.setNoticeWhenGone([shownIn = m_shownIn](const QString &message) {
        if (*shownIn)
            generateCustomFlushBar(*shownIn, message, QStringLiteral("Fehler"), true)->show();
    });
    // Seen before the page's layout sees the new size, so that it lays out with the new share.
    m_page->installEventFilter(this);

    m_overlay = new LoadingOverlay(m_page);
    m_overlay->hide();

    connect(&bloc, &PosBloc::stateChanged, this, [this] { onState(); });
    onState();
}

QWidget *Pos::buildTillColumn()
{
    auto *till = new QWidget(m_page);
    auto *tillLayout = new PlainColumnLayout(till);
    tillLayout->setContentsMargins(0, 0, 0, 0);
    tillLayout->setSpacing(6);
    auto *headingRow = new QHBoxLayout;
    headingRow->addWidget(pos_ui::headingLabel(QStringLiteral("Kasse"), till), 1);
    headingRow->addWidget(buildTillMenu(till), 0, Qt::AlignVCenter);
    tillLayout->addLayout(headingRow);
    // A long till name and serial are shortened rather than widen the column at the others' cost.
    m_tillLine = new ElidedLabel(till);
    m_tillLine->setObjectName(QStringLiteral("tillLineLabel"));
    tillLayout->addWidget(m_tillLine);
    m_printer = new AnimatedStatusIndicator({.unknownLabel = QStringLiteral("Drucker wird geprüft..."),
                                             .yesLabel = QStringLiteral("Drucker verbunden"),
                                             .noLabel = QStringLiteral("Drucker nicht erreichbar"),
                                             .tooltip = QStringLiteral("Die Druckerverbindung wird alle\n30 Sekunden "
                                                                       "automatisch überprüft"),
                                             .yesColor = pos_ui::green,
                                             .noColor = pos_ui::red},
                                            AnimatedStatusIndicator::State::unknown, till);
    m_printer->setObjectName(QStringLiteral("printerIndicator"));
    tillLayout->addWidget(m_printer);
    m_terminal = new AnimatedStatusIndicator({.unknownLabel = QStringLiteral("Keine Verbindung"),
                                              .yesLabel = QStringLiteral("EC-Terminal verbunden"),
                                              .noLabel = QStringLiteral("EC-Terminal nicht verbunden"),
                                              .yesColor = pos_ui::green,
                                              .noColor = pos_ui::red},
                                             AnimatedStatusIndicator::State::unknown, till);
    m_terminal->setObjectName(QStringLiteral("terminalIndicator"));
    tillLayout->addWidget(m_terminal);
    addTillButtons(till, tillLayout);
    tillLayout->addStretch(1);
    pos_ui::Panel *pricePanel = pos_ui::amountPanel(&m_price, till);
    pricePanel->setFixedHeight(64);
    tillLayout->addWidget(pricePanel);
    m_price->setObjectName(QStringLiteral("priceLabel"));
    auto *numpad = new PosNumpad(
        [this](const QString &key) {
            if (m_bloc)
                m_bloc->add(PosNumpadAction{key});
        },
        true, till);
    tillLayout->addWidget(numpad);
    return till;
}

QToolButton *Pos::buildTillMenu(QWidget *till)
{
    auto *menuButton = iconToolButton(kitIcon(IconKind::menu, themeColors().onSurface),
                                      QStringLiteral("tillMenuButton"), QString(), 24, till);
    menuButton->setFocusPolicy(Qt::NoFocus);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(menuButton);
    menu->setObjectName(QStringLiteral("tillMenu"));
    for (const auto &[kind, text] : {std::pair{ReceiptCopyKind::annulation, QStringLiteral("Belegstorno")},
                                     std::pair{ReceiptCopyKind::invoice, QStringLiteral("Rechnung aus letztem Beleg")},
                                     std::pair{ReceiptCopyKind::cash, QStringLiteral("Belegkopie (Kasse)")},
                                     std::pair{ReceiptCopyKind::card, QStringLiteral("Belegkopie (EC-Terminal)")}}) {
        QAction *action = menu->addAction(text);
        const ReceiptCopyKind chosen = kind;
        connect(action, &QAction::triggered, this, [this, chosen] {
            if (m_bloc)
                m_bloc->add(ReceiptCopy{chosen});
        });
    }
    menuButton->setMenu(menu);
    return menuButton;
}

void Pos::addTillButtons(QWidget *till, QVBoxLayout *tillLayout)
{
    auto *drawer = tillButton(QStringLiteral("Schublade öffnen"), QStringLiteral("openDrawerButton"), till);
    connect(drawer, &ContainerIconButton::clicked, this, [this] {
        if (!m_bloc || m_bloc->state().printerAvailable != true)
            return;
        QCoro::connect(m_services.dialogs->showDrawerEventDialog(this, m_bloc, user()), this, [] {});
    });
    tillLayout->addWidget(drawer);
    auto *closingRow = new QHBoxLayout;
    auto *closing = tillButton(QStringLiteral("Tagesabschluss"), QStringLiteral("dailyClosingButton"), till);
    connect(closing, &ContainerIconButton::clicked, this, [this] {
        if (m_bloc)
            m_bloc->add(CloseSession{user().fullName()});
    });
    closingRow->addWidget(closing, 1);
    auto *terminalClosing =
        tillButton(QStringLiteral("Tagesabschluss (EC)"), QStringLiteral("terminalClosingButton"), till);
    connect(terminalClosing, &ContainerIconButton::clicked, this,
            [this] { QCoro::connect(closeTerminalDay(), this, [] {}); });
    closingRow->addWidget(terminalClosing);
    tillLayout->addLayout(closingRow);
    auto *exportRow = new QHBoxLayout;
    auto *receiptExport = tillButton(QStringLiteral("Beleg Export"), QStringLiteral("receiptExportButton"), till);
    connect(receiptExport, &ContainerIconButton::clicked, this, [this] {
        if (m_bloc)
            QCoro::connect(m_services.dialogs->showPrintMultipleReceiptsDialog(this, m_bloc), this, [] {});
    });
    auto *dataExport = tillButton(QStringLiteral("Daten Export"), QStringLiteral("dataExportButton"), till);
    connect(dataExport, &ContainerIconButton::clicked, this, [this] {
        if (m_bloc)
            m_bloc->add(OpenDsfinvkExportDialog{});
    });
    exportRow->addWidget(receiptExport, 1);
    exportRow->addWidget(dataExport, 1);
    tillLayout->addLayout(exportRow);
}

QWidget *Pos::buildCatalogueColumn()
{
    auto *catalogue = new QWidget(m_page);
    auto *catalogueLayout = new QVBoxLayout(catalogue);
    catalogueLayout->setContentsMargins(0, 0, 0, 0);
    // The tabs side by side, the second below the first where the column is narrow.
    auto *tabRow = new QWidget(catalogue);
    auto *tabs = new FlowLayout(tabRow, 20, 4);
    tabs->setContentsMargins(0, 0, 0, 0);
    m_partsTab = pos_ui::headingLabel(QStringLiteral("Produkte"), catalogue);
    m_partsTab->setObjectName(QStringLiteral("partsTabLabel"));
    m_devicesTab = pos_ui::headingLabel(QStringLiteral("Gebrauchte Geräte"), catalogue);
    m_devicesTab->setObjectName(QStringLiteral("devicesTabLabel"));
    // Tabs, not headings: a size smaller, so that the catalogue column stays narrow enough to share.
    for (QLabel *tab : {m_partsTab, m_devicesTab})
        tab->setFont(TextStyle{20, 700}.font(tab->font()));
    pos_ui::onLeftClick(m_partsTab, [this] {
        if (m_bloc)
            m_bloc->add(ChangePosTab{true});
    });
    pos_ui::onLeftClick(m_devicesTab, [this] {
        if (m_bloc)
            m_bloc->add(ChangePosTab{false});
    });
    tabs->addWidget(m_partsTab);
    tabs->addWidget(m_devicesTab);
    catalogueLayout->addWidget(tabRow);
    m_search = new CustomTextField({.label = QStringLiteral("Suchen")}, catalogue);
    m_search->setObjectName(QStringLiteral("searchField"));
    connect(m_search, &CustomTextField::changed, this, [this] {
        if (!m_bloc)
            return;
        if (m_bloc->state().partTab)
            m_bloc->add(PosLoadParts{m_search->text()});
        else
            m_bloc->add(PosLoadBoughtDevices{m_search->text()});
    });
    connect(m_search, &CustomTextField::finished, this, [this] { setFocus(Qt::OtherFocusReason); });
    catalogueLayout->addWidget(m_search);
    m_listBusy = new BusyIndicator(36, catalogue);
    catalogueLayout->addWidget(m_listBusy, 0, Qt::AlignHCenter);
    m_list = pos_ui::scrolledList(QStringLiteral("catalogueList"), catalogue, m_tiles);
    m_tiles->setSpacing(8);
    // The column is at least as high as its batches: a batch that comes in brings the column's layout up
    // to date before the scroll area has made the column higher, which squeezed every batch above into
    // the old height and laid out all of their tiles twice, squeezed and again at their own height.
    m_tiles->setSizeConstraint(QLayout::SetMinimumSize);
    // The catalogue comes a page at a time; the end of the list asks for the next one.
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        QScrollBar *bar = m_list->verticalScrollBar();
        if (!m_bloc || bar->maximum() == 0 || value < bar->maximum())
            return;
        if (m_bloc->state().partTab)
            m_bloc->add(PosLoadParts{m_bloc->state().partQuery});
    });
    catalogueLayout->addWidget(m_list, 1);
    return catalogue;
}

PosUser Pos::user() const
{
    return m_services.user ? m_services.user() : PosUser{};
}

void Pos::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

bool Pos::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_page && event->type() == QEvent::Resize) {
        const QLayout *layout = m_page->layout();
        const QMargins margins = layout->contentsMargins();
        const int row = static_cast<QResizeEvent *>(event)->size().width() - margins.left() - margins.right();
        m_work->setShare((row - columnGap) / 2);
    }
    return QWidget::eventFilter(watched, event);
}

void Pos::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason); // a tap beside the controls gives the keys back to the till
    QWidget::mousePressEvent(event);
}

void Pos::keyPressEvent(QKeyEvent *event)
{
    if (!m_bloc || m_search->inputHasFocus()) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    ScannerKeyBuffer::Key key = ScannerKeyBuffer::Key::other;
    QString digit;
    if (event->key() >= Qt::Key_0 && event->key() <= Qt::Key_9) {
        key = ScannerKeyBuffer::Key::digit;
        digit = QString::number(event->key() - Qt::Key_0);
    } else if (event->key() == Qt::Key_Minus && !keypad) {
        key = ScannerKeyBuffer::Key::minus;
    } else if (event->key() == Qt::Key_Backspace) {
        key = ScannerKeyBuffer::Key::backspace;
    } else if (event->key() == Qt::Key_Return) {
        key = ScannerKeyBuffer::Key::enter;
    }
    const QDateTime now = m_services.clock ? m_services.clock() : QDateTime::currentDateTime();
    const ScannerKeyBuffer::Outcome outcome = m_scanner.keyDown(key, digit, event->text(), now);
    if (outcome.scannedCode)
        m_bloc->add(ScannerInput{*outcome.scannedCode});
    else if (outcome.numpadKey)
        m_bloc->add(PosNumpadAction{*outcome.numpadKey});
    event->accept();
}

void Pos::onState()
{
    if (!m_bloc)
        return;
    *m_shownIn = window();
    const PosState state = m_bloc->state();
    if (state.previousPartTab && *state.previousPartTab != state.partTab)
        m_search->setText(QString());
    // The box says what the catalogue shows: after a sale the till lists every product again, and the
    // box is emptied with it. While the box is being typed in, the catalogue follows the box.
    const QString &query = state.partTab ? state.partQuery : state.boughtDeviceQuery;
    if (!m_search->inputHasFocus() && m_search->text() != query)
        m_search->setText(query);

    if (!m_loading.show(*m_bloc, state, m_stack, this)) {
        m_stack->setCurrentWidget(m_page);
        renderTill(state);
        renderCatalogue(state);
        m_overlay->setVisible(state.status == PosStatus::loading);
        if (m_overlay->isVisible())
            m_overlay->raise();
    }
    posListener(this, *m_bloc, state, m_services);
}

void Pos::renderTill(const PosState &state)
{
    m_banner->setVisible(!state.cashDrawerSession);
    m_heldCard->render(state);
    m_tillLine->setText(state.cashRegisterClient ? state.cashRegisterClient->name + QStringLiteral(" (") +
                                                       state.cashRegisterClient->serialNumber + u')'
                                                 : QStringLiteral("Fehler beim Laden"));
    m_printer->setState(!state.printerAvailable   ? AnimatedStatusIndicator::State::unknown
                        : *state.printerAvailable ? AnimatedStatusIndicator::State::yes
                                                  : AnimatedStatusIndicator::State::no);
    AnimatedStatusIndicator::State terminal = AnimatedStatusIndicator::State::unknown;
    // Connected only while the till holds a connection to it; a status left from a payment says nothing
    // about a terminal that has gone since.
    if (state.zvtStatus && state.cashRegisterClient && state.cashRegisterClient->zvtAddress)
        terminal = *state.zvtStatus == ZvtStatus::unavailable || !state.zvtService
                       ? AnimatedStatusIndicator::State::no
                       : AnimatedStatusIndicator::State::yes;
    m_terminal->setState(terminal);
    m_price->setText(till_screen::renderPrice(state.price));
}

bool Pos::hasUnsavedChanges() const
{
    return m_bloc && !m_bloc->state().receiptPositions.isEmpty();
}

std::optional<QString> Pos::discardExplanation() const
{
    if (!m_bloc)
        return std::nullopt;
    const PosState &state = m_bloc->state();
    const qsizetype lines = state.receiptPositions.size();
    return QStringLiteral("Im Warenkorb ") +
           (lines == 1 ? QStringLiteral("liegt noch eine Position")
                       : QStringLiteral("liegen noch %1 Positionen").arg(lines)) +
           QStringLiteral(" über ") +
           formatAmount(till_amounts::toEuros(till_amounts::receiptTotals(state.receiptPositions).gross)) +
           QStringLiteral(". Wenn Sie die Kasse verlassen, wird der Verkauf abgebrochen.");
}

bool Pos::refusesLeaving()
{
    if (!m_bloc)
        return false;
    if (refusedWhileBooking(*m_bloc, this, QStringLiteral("die Kasse verlassen")))
        return true;
    const std::optional<QString> held = m_bloc->state().heldCardNotice();
    if (!held)
        return false;
    generateCustomFlushBar(this, *held + QStringLiteral(". Bitte buchen Sie den Beleg, bevor Sie die Kasse verlassen."),
                           QStringLiteral("Fehler"), true)
        ->show();
    return true;
}

void Pos::clearTiles()
{
    pos_ui::clearList(m_tiles);
    m_tileWidgets.clear();
    m_availabilityLabels.clear();
    m_availability.clear();
}

void Pos::renderCatalogue(const PosState &state)
{
    pos_ui::setTextColor(m_partsTab, state.partTab ? QColor() : themeColors().muted);
    pos_ui::setTextColor(m_devicesTab, state.partTab ? themeColors().muted : QColor());
    if (state.partTab)
        renderParts(state);
    else
        renderDevices(state);
}

void Pos::renderParts(const PosState &state)
{
    m_listBusy->setVisible(!state.parts);
    const QList<Part> parts = state.parts.value_or(QList<Part>());
    // A further page is appended to the list already shown; comparing every part of a long list on
    // each redraw would cost more than the redraw, so the query and the seam tell it.
    const bool appended =
        m_shownTab == true && m_shownParts && state.partQuery == m_shownQuery && parts.size() >= m_shownParts->size() &&
        (m_shownParts->isEmpty() ||
         (parts.first() == m_shownParts->first() && parts.at(m_shownParts->size() - 1) == m_shownParts->last()));
    if (!appended)
        clearTiles();
    m_shownTab = true;
    m_shownQuery = state.partQuery;
    m_shownDevices.reset();
    m_shownParts = parts;
    addPendingPartTiles();
    showAvailability(state);
}

void Pos::addPendingPartTiles()
{
    // A page of the catalogue is a few dozen tiles of several widgets each: they are built a few
    // milliseconds' worth at a time, one slice a turn of the event loop, so that the till answers
    // between them and lays out and draws what is built.
    constexpr qint64 sliceNs = 2'000'000;
    if (!m_shownParts || m_tileWidgets.size() == m_shownParts->size())
        return;
    QElapsedTimer slice;
    slice.start();
    QVBoxLayout *batch = openTileBatch();
    while (m_tileWidgets.size() < m_shownParts->size()) {
        addPartTile(m_shownParts->at(m_tileWidgets.size()), batch);
        if (slice.nsecsElapsed() > sliceNs)
            break;
    }
    if (m_tileWidgets.size() == m_shownParts->size() || m_tilesPending)
        return;
    m_tilesPending = true;
    QTimer::singleShot(0, this, [this] {
        m_tilesPending = false;
        if (!m_bloc || m_shownTab != true)
            return;
        addPendingPartTiles();
        showAvailability(m_bloc->state());
    });
}

void Pos::showAvailability(const PosState &state)
{
    if (!m_shownParts)
        return;
    const bool annulation = state.activeTransaction && state.activeTransaction->isAnnulation();
    // Only the tiles whose count changed are redrawn, so a long catalogue stays quick.
    for (qsizetype i = 0; i < m_availabilityLabels.size() && i < m_shownParts->size(); ++i) {
        QLabel *label = m_availabilityLabels.at(i);
        if (!label)
            continue;
        const Part &part = m_shownParts->at(i);
        const int available = till_screen::partAvailability(part, state.receiptPositions, annulation);
        if (m_availability.at(i) == available)
            continue;
        m_availability[i] = available;
        label->setText(QStringLiteral("Verfügbar: ") + QString::number(available));
        pos_ui::setTextColor(label, availabilityColor(till_screen::availabilityLevel(part, available)));
    }
}

void Pos::addPartTile(const Part &part, QVBoxLayout *batch)
{
    auto *tile = new pos_ui::Panel(batch->parentWidget());
    tile->setObjectName(QStringLiteral("partTile"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 8, 8, 8);
    auto *texts = new QVBoxLayout;
    auto *name = new BreakingLabel(part.name, tile);
    name->setObjectName(QStringLiteral("partNameLabel"));
    texts->addWidget(name);
    if (!part.description.isEmpty())
        texts->addWidget(pos_ui::mutedLabel(part.description, tile));
    QLabel *availability = nullptr;
    if (!part.service) {
        availability = new QLabel(tile);
        availability->setObjectName(QStringLiteral("availabilityLabel"));
        // On a narrow till screen the count goes below "Verfügbar:" rather than widen the catalogue.
        availability->setWordWrap(true);
        texts->addWidget(availability);
    }
    row->addLayout(texts, 1);
    row->addLayout(tilePriceColumn(part.priceBruttoB2C, percentText(till_screen::partTaxRate(part)), tile));
    auto *star = new QToolButton(tile);
    star->setObjectName(QStringLiteral("favoriteButton"));
    star->setAutoRaise(true);
    star->setFocusPolicy(Qt::NoFocus);
    star->setToolTip(QStringLiteral("Als Favorit markieren\n(Favorisierte Produkte werden in der\nKasse immer "
                                    "zuerst angezeigt)"));
    star->setText(QStringLiteral("★"));
    // Font and palette rather than a style sheet of its own: a sheet per tile made every page of the
    // catalogue parse and apply two dozen sheets.
    QFont starFont = star->font();
    starFont.setPixelSize(22);
    star->setFont(starFont);
    star->setFixedWidth(28);
    QPalette starPalette = star->palette();
    starPalette.setColor(QPalette::ButtonText, part.favorite ? pos_ui::amber : themeColors().muted);
    star->setPalette(starPalette);
    connect(star, &QToolButton::clicked, this, [this, part] {
        if (m_bloc)
            m_bloc->add(ToggleFavorite{part});
    });
    row->addWidget(star);
    pos_ui::onLeftClick(tile, [this, part] { addPart(part); });
    pos_ui::pressableByKeys(tile, [this, part] { addPart(part); });
    appendTile(batch, tile, availability);
}

void Pos::renderDevices(const PosState &state)
{
    m_listBusy->setVisible(!state.boughtDevices);
    const QList<BoughtDevice> devices = state.boughtDevices.value_or(QList<BoughtDevice>());
    if (m_shownTab == false && m_shownDevices && *m_shownDevices == devices)
        return;
    clearTiles();
    m_shownTab = false;
    m_shownParts.reset();
    m_shownDevices = devices;
    QVBoxLayout *batch = devices.isEmpty() ? nullptr : openTileBatch();
    for (const BoughtDevice &device : devices) {
        auto *tile = new pos_ui::Panel(batch->parentWidget());
        tile->setObjectName(QStringLiteral("deviceTile"));
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(12, 8, 8, 8);
        if (!device.deviceImages.isEmpty() && device.deviceImages.first().imageUrl)
            row->addWidget(new DevicePicture(*device.deviceImages.first().imageUrl, m_services.downloadPicture, tile));
        auto *texts = new QVBoxLayout;
        auto *name = new BreakingLabel(device.device.toString(), tile);
        texts->addWidget(name);
        if (!device.saleNotes.isEmpty())
            texts->addWidget(pos_ui::mutedLabel(device.saleNotes, tile));
        texts->addWidget(pos_ui::mutedLabel(QStringLiteral("IMEI / SN: ") + device.imei, tile));
        row->addLayout(texts, 1);
        row->addLayout(tilePriceColumn(device.projectedSalePrice,
                                       device.isB2b ? QStringLiteral("19,00 %") : QStringLiteral("0,00 %"), tile));
        pos_ui::onLeftClick(tile, [this, device] { addBoughtDevice(device); });
        pos_ui::pressableByKeys(tile, [this, device] { addBoughtDevice(device); });
        appendTile(batch, tile, nullptr);
    }
}

QVBoxLayout *Pos::openTileBatch()
{
    // Tiles go into the list a batch at a time, each batch a widget of its own that is shown once, with
    // its tiles, in the next turn of the event loop. Shown one by one, every tile laid out the whole
    // catalogue again on its way in: a widget that becomes visible brings its parents' layouts up to
    // date, and the tile shown before had just put the list's layout out of date.
    auto *batch = new TileBatch(m_list->widget());
    auto *column = new QVBoxLayout(batch);
    // The batch gives the list its height itself; its layout sets no minimum size of its own.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_tiles->spacing());
    m_tiles->insertWidget(m_tiles->count() - 1, batch);
    return column;
}

void Pos::appendTile(QVBoxLayout *batch, QWidget *tile, QLabel *availability)
{
    // Tab goes from the search to the tiles in their order, then on to the receipt's payment buttons.
    QWidget::setTabOrder(m_tileWidgets.isEmpty() ? m_search->inputWidget() : m_tileWidgets.last(), tile);
    batch->addWidget(tile);
    m_tileWidgets << tile;
    m_availabilityLabels << availability;
    m_availability << std::numeric_limits<int>::min();
}

QHash<QString, int> Pos::shownAvailability() const
{
    QHash<QString, int> shown;
    if (!m_shownParts)
        return shown;
    for (qsizetype i = 0; i < m_shownParts->size() && i < m_availability.size(); ++i) {
        if (m_availabilityLabels.at(i))
            shown.insert(m_shownParts->at(i).partNumber, m_availability.at(i));
    }
    return shown;
}

int Pos::shownTileCount() const
{
    return int(m_tileWidgets.size());
}

void Pos::addPart(const Part &part)
{
    QCoro::connect(addPartFlow(part), this, [] {});
}

QCoro::Task<void> Pos::addPartFlow(Part part)
{
    if (!m_bloc)
        co_return;
    const PosState &state = m_bloc->state();
    const bool annulation = state.activeTransaction && state.activeTransaction->isAnnulation();
    if (!part.service && till_screen::partAvailability(part, state.receiptPositions, annulation) <= 0)
        co_return;
    const QPointer<Pos> self(this);
    std::optional<IndividualPart> piece;
    if (part.useSerial) {
        PosBloc *bloc = m_bloc;
        piece = co_await m_services.dialogs->showReceiptPositionPositionSerialDialog(this, bloc, part);
        if (!self || !piece || !m_bloc)
            co_return;
    }
    const ReceiptPosition position =
        piece ? till_screen::partPosition(part, {*piece}, piece->shortId) : till_screen::partPosition(part, {}, {});
    m_bloc->add(AddReceiptPosition{position, std::nullopt});
}

void Pos::addBoughtDevice(const BoughtDevice &device)
{
    if (!m_bloc)
        return;
    m_bloc->add(AddReceiptPosition{till_screen::boughtDevicePosition(device), std::nullopt});
}

void Pos::startDay()
{
    QCoro::connect(startDayFlow(), this, [] {});
}

QCoro::Task<void> Pos::startDayFlow()
{
    if (!m_bloc)
        co_return;
    const QPointer<Pos> self(this);
    const std::shared_ptr<CashRegisterRepository> repository = m_bloc->cashRegisterRepository();
    double lastClosing = 0;
    try {
        lastClosing = co_await repository->getLastClosingAmount();
    } catch (const std::exception &error) {
        logger().error(QString::fromUtf8(error.what()));
    }
    if (!self || !m_bloc)
        co_return;
    m_bloc->add(OpenDrawer{dayStartDrawerEventType(), QStringLiteral("Öffnen der Kassenschublade für Tagesbeginn"), 0,
                           user().fullName()});
    PosBloc *bloc = m_bloc;
    co_await m_services.dialogs->showCashDrawerOpeningDialog(this, bloc, lastClosing);
}

QCoro::Task<void> Pos::closeTerminalDay()
{
    if (!m_bloc || m_terminalDayOverlay)
        co_return; // a second press while the terminal closes its day
    const std::shared_ptr<ZvtService> terminal = m_bloc->state().zvtService;
    std::optional<till_screen::TerminalDayNotice> notice =
        till_screen::terminalDayRefusal(terminal, m_bloc->state().zvtStatus);
    if (!notice) {
        const QPointer<Pos> self(this);
        updateLoadingOverlay(m_terminalDayOverlay, m_page, true, till_screen::terminalDayRunning,
                             QStringLiteral("terminalDayOverlay"));
        try {
            notice = till_screen::terminalDayNotice(co_await terminal->closeDay());
        } catch (const std::exception &error) {
            logger().warning(QStringLiteral("ZVT end of day failed: ") + QString::fromUtf8(error.what()));
            notice = till_screen::terminalDayFailure(shownErrorText(error));
        }
        if (!self)
            co_return;
        updateLoadingOverlay(m_terminalDayOverlay, m_page, false);
    }
    generateCustomFlushBar(this, notice->text, notice->title, notice->failure)->show();
}

QWidget *buildPosPage(PosScreenServices services)
{
    PosBloc *bloc = services.makeBloc(std::nullopt);
    auto *page = new Pos(*bloc, services);
    bloc->setParent(page);
    bloc->add(PosLogin{});
    return page;
}

} // namespace pos
