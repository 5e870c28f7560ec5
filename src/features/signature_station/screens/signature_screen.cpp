#include "features/signature_station/screens/signature_screen.h"

#include <algorithm>

#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/check_mark_animation.h"
#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/station_pin.h"
#include "components/style.h"
#include "components/theme.h"
#include "components/window_close_guard.h"
#include "features/signature_station/blocs/signature_bloc.h"
#include "features/signature_station/dialogs/signature_pad_ui.h"
#include "features/signature_station/dialogs/station_code_dialogs.h"
#include "features/store/blocs/store_bloc.h"
#include "offer_components/offer_card.h"
#include "offer_components/offer_carousel.h"
#include "offer_repository/api_offer_repository.h"
#include "signature_repository/api_signature_repository.h"

using namespace store;

namespace signature_station {

using namespace signature_station;

namespace {

// Our drawings of the three kinds of lock code.
const char *const stationNumbersDrawing =
    R"(<path d="M4.5 9.5l2-1.5v8M9.5 9.5a1.8 1.8 0 0 1 3.4 0.8c0 1.6-3.4 3.3-3.4 5.7h3.6M15.5 8h3.5l-2 2.6a2.1 2.1 0 1 1-1.7 3.9"/>)";
const char *const stationTextDrawing =
    R"(<rect x="2.5" y="6" width="19" height="12" rx="2"/><path d="M6 9.5h5M8.5 9.5v5.5M15 9v6"/>)";
const char *const stationPatternDrawing =
    R"(<circle cx="6" cy="6" r="1.4" fill="C"/><circle cx="12" cy="6" r="1.4" fill="C"/><circle cx="18" cy="6" r="1.4" fill="C"/><circle cx="6" cy="12" r="1.4" fill="C"/><circle cx="12" cy="12" r="1.4" fill="C"/><circle cx="18" cy="12" r="1.4" fill="C"/><circle cx="6" cy="18" r="1.4" fill="C"/><circle cx="12" cy="18" r="1.4" fill="C"/><circle cx="18" cy="18" r="1.4" fill="C"/><path d="M6 6L12 12L18 6M12 12V18H18"/>)";

std::optional<Shop> stationShop(StoreBloc *store)
{
    return store ? store->state().store : std::nullopt;
}

QLabel *stationText(const QString &text, double scale, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setFont(scaledFont(label->font(), scale, bold ? QFont::Bold : -1));
    return label;
}

// One card of the chooser: icon, title and explanation; a click runs `tapped`.
class StationCodeCard : public QFrame {
public:
    StationCodeCard(const char *drawing, const QString &title, const QString &explanation, std::function<void()> tapped,
                    QWidget *parent)
        : QFrame(parent)
    {
        setCursor(Qt::PointingHandCursor);
        reportClicks(this, std::move(tapped));
        setAccessibleName(title);
        setMinimumWidth(200);
        setMinimumHeight(210);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 24, 20, 24);
        column->setSpacing(12);
        auto *icon = new QLabel(this);
        icon->setPixmap(lineDrawingPixmap(drawing, themeColors().primary, 50, devicePixelRatioF()));
        icon->setAlignment(Qt::AlignCenter);
        column->addWidget(icon);
        QLabel *name = stationText(title, 1.4, true, this);
        name->setAlignment(Qt::AlignCenter);
        column->addWidget(name);
        QLabel *text = stationText(explanation, 1.0, false, this);
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color:#9e9e9e;"));
        column->addWidget(text);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
        paintBoxDecoration(painter, box, shaddowContainer.withFill(shadowBoxFill()));
    }
};

} // namespace

CodePad::CodePad(SignatureBloc *bloc, StoreBloc *store, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("codePad"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget{background:transparent;}"));
    root->addWidget(scroll);
    auto *inner = new QWidget();
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(30, 30, 30, 30);
    column->addStretch(1);
    QLabel *title = stationText(QStringLiteral("Sperrcode Typ"), 2.0, true, inner);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel *subtitle = stationText(QStringLiteral("wählen Sie den Typ Ihres Sperrcodes aus"), 1.4, false, inner);
    subtitle->setAlignment(Qt::AlignCenter);
    subtitle->setStyleSheet(QStringLiteral("color:#9e9e9e;"));
    column->addWidget(subtitle);
    column->addSpacing(40);

    auto *cards = new QWidget(inner);
    cards->setMaximumWidth(1000);
    auto *row = new QHBoxLayout(cards);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(30);
    const auto card = [this, cards, row](const char *drawing, const QString &label, const QString &text,
                                         const QString &name, std::function<QCoro::Task<void>(QWidget *)> open) {
        auto *created = new StationCodeCard(
            drawing, label, text, [this, open] { open(this); }, cards);
        created->setObjectName(name);
        row->addWidget(created, 1);
    };
    card(stationNumbersDrawing, QStringLiteral("PIN"), QStringLiteral("Ein Sperrcode welcher nur Zahlen enthält"),
         QStringLiteral("pinCodeCard"), [bloc](QWidget *from) { return showPasswordDialog(from, bloc, true); });
    card(stationTextDrawing, QStringLiteral("Text"),
         QStringLiteral("Ein Sperrcode welcher sowohl Zahlen als auch Buchstaben enthält"),
         QStringLiteral("textCodeCard"), [bloc](QWidget *from) { return showPasswordDialog(from, bloc, false); });
    card(stationPatternDrawing, QStringLiteral("Muster"), QStringLiteral("Ein Wischmuster auf einem 3 x 3 Gitter"),
         QStringLiteral("patternCodeCard"), [bloc](QWidget *from) { return showGestureDialog(from, bloc); });
    column->addWidget(cards, 0, Qt::AlignHCenter);
    cards->setMinimumWidth(qMin(1000, 3 * 200 + 2 * 30));

    const std::optional<Shop> shop = stationShop(store);
    if (shop && shop->enableNoPin) {
        column->addSpacing(40);
        auto *refuse = new ContainerIconButton(
            {.text = QStringLiteral("Ich möchte meinen\nSperrcode nicht angeben"), .narrowLayout = true}, inner);
        refuse->setObjectName(QStringLiteral("noCodeButton"));
        refuse->setMaximumWidth(350);
        connect(refuse, &QAbstractButton::clicked, this, [this] {
            if (const JobToSign *first = m_bloc->state().firstRequest())
                m_bloc->add(CancelSignatureRequest{*first});
        });
        column->addWidget(refuse, 0, Qt::AlignHCenter);
    }
    column->addStretch(1);
    scroll->setWidget(inner);
}

SignaturePad::SignaturePad(SignatureBloc *bloc, StoreBloc *store, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stationSignaturePad"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const JobToSign *first = bloc->state().firstRequest();
    m_page = new SignaturePadUi(first ? *first : JobToSign(), bloc, stationShop(store), this);
    layout->addWidget(m_page);
}

SignatureScreen::SignatureScreen(SignatureBloc *bloc, StoreBloc *store, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_store(store)
{
    setObjectName(QStringLiteral("signatureScreen"));
    // Closing the window is a leave attempt like the back control.
    m_closeGuard = new WindowCloseGuard(this, [this] {
        showPinPrompt();
        return true;
    });
    connect(m_closeGuard, &WindowCloseGuard::attached, this, [](QWidget *window) { FlushBar::dismissAll(window); });
    setFocusPolicy(Qt::StrongFocus);
    m_bloc->setParent(this);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("stationBody"));
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);

    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("stationBackButton"));
    m_back->setIconSize(QSize(26, 26));
    m_back->setAutoRaise(true);
    m_back->setFixedSize(44, 44);
    connect(m_back, &QToolButton::clicked, this, &SignatureScreen::showPinPrompt);
    m_close = iconToolButton(kitIcon(IconKind::cancel, QColor(0x9e, 0x9e, 0x9e)), QStringLiteral("stationCloseButton"),
                             QString(), 30, this);
    m_close->setFixedSize(44, 44);
    connect(m_close, &QToolButton::clicked, this, [this] {
        const JobToSign *first = m_bloc->state().firstRequest();
        if (first && first->requestType == SignatureType::codeRequest)
            m_bloc->add(CancelSignatureRequest{*first});
    });

    // The PIN prompt over the blurred page.
    const StationPinPrompt prompt = buildStationPinPrompt(this, QStringLiteral("station"), QMargins(20, 10, 20, 20));
    m_pinLayer = prompt.layer;
    m_pinCard = prompt.card;
    m_pin = prompt.pin;
    connect(m_pin, &CustomTextField::submitted, this, &SignatureScreen::confirmPin);
    QVBoxLayout *cardLayout = prompt.column;
    cardLayout->addSpacing(20);
    auto *buttons = new QHBoxLayout();
    auto *cancel = new ContainerIconButton({.text = QStringLiteral("Abbrechen"),
                                            .background = QColor(0xf4, 0x43, 0x36),
                                            .foreground = Qt::white,
                                            .small = true,
                                            .horizontalPadding = 16},
                                           m_pinCard);
    cancel->setObjectName(QStringLiteral("pinCancelButton"));
    connect(cancel, &QAbstractButton::clicked, this, &SignatureScreen::hidePinPrompt);
    auto *confirm = new ContainerIconButton(
        {.text = QStringLiteral("Bestätigen"), .foreground = Qt::white, .small = true, .horizontalPadding = 16},
        m_pinCard);
    confirm->setObjectName(QStringLiteral("pinConfirmButton"));
    connect(confirm, &QAbstractButton::clicked, this, &SignatureScreen::confirmPin);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(confirm);
    cardLayout->addLayout(buttons);

    connect(m_bloc, &BlocBase::stateChanged, this, &SignatureScreen::onState);
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        m_viewKey.clear();
        showView();
    });
    showView();
}

SignatureScreen::~SignatureScreen()
{
    m_bloc->close();
}

QColor SignatureScreen::backgroundColor() const
{
    const QList<JobToSign> &queue = m_bloc->state().jobsToSign;
    const bool signing = std::any_of(
        queue.begin(), queue.end(), [](const JobToSign &job) { return job.requestType != SignatureType::codeRequest; });
    return signing ? QColor(Qt::black) : themeColors().surface;
}

void SignatureScreen::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), backgroundColor());
}

void SignatureScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

void SignatureScreen::placeLayers()
{
    m_body->setGeometry(rect());
    m_back->move(14, 14);
    m_close->move(width() - m_close->width() - 14, 14);
    m_pinLayer->setGeometry(rect());
    m_pinCard->setFixedWidth(width() > 350 ? 300 : qMax(0, width() - 50));
    m_back->raise();
    m_close->raise();
    if (m_busy)
        m_busy->raise();
    m_pinLayer->raise();
}

void SignatureScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setFocus();
}

void SignatureScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        if (m_pinShown)
            hidePinPrompt();
        else
            showPinPrompt();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SignatureScreen::onState()
{
    const SignatureState &state = m_bloc->state();
    showView();
    update();
    if (state.status == SignatureStatus::error && isVisible()) {
        const QString text = QStringLiteral("es ist ein Fehler aufgetreten ") +
                             (state.message ? u'(' + *state.message + u')' : QString());
        // Retried loads fail again and again while the backend is away; one bar says it.
        const QList<FlushBar *> shown = window()->findChildren<FlushBar *>(Qt::FindDirectChildrenOnly);
        const bool alreadyShown = std::any_of(shown.begin(), shown.end(), [&text](const FlushBar *bar) {
            return bar->isError() && bar->message() == text;
        });
        if (!alreadyShown)
            generateCustomFlushBar(this, text, QStringLiteral("Fehler"), true)->show();
    }
    if (state.status == SignatureStatus::confirmed && static_cast<int>(state.status) != m_lastStatus) {
        if (m_check)
            m_check->start();
        QPointer<SignatureScreen> self(this);
        QTimer::singleShot(5000, this, [self] {
            if (self && self->isVisible())
                self->m_bloc->add(SkipAnimation{});
        });
    }
    m_lastStatus = static_cast<int>(state.status);
}

void SignatureScreen::showView()
{
    const SignatureState &state = m_bloc->state();
    QString kind;
    QString key;
    if (state.status == SignatureStatus::confirmed) {
        kind = key = QStringLiteral("confirmed");
    } else if (state.jobsToSign.isEmpty()) {
        kind = key = QStringLiteral("offers");
    } else {
        const JobToSign &first = state.jobsToSign.first();
        kind = first.requestType == SignatureType::codeRequest ? QStringLiteral("code") : QStringLiteral("signature");
        key = kind + u':' + first.jobToSignId;
    }
    if (key != m_viewKey) {
        if (m_view)
            m_view->deleteLater();
        m_view = nullptr;
        m_check = nullptr;
        m_carousel = nullptr;
        if (kind == QStringLiteral("confirmed"))
            m_view = buildConfirmation();
        else if (kind == QStringLiteral("offers"))
            m_view = buildOffers();
        else if (kind == QStringLiteral("code"))
            m_view = new CodePad(m_bloc, m_store, m_body);
        else
            m_view = new signature_station::SignaturePad(m_bloc, m_store, m_body);
        m_bodyLayout->addWidget(m_view);
        m_view->show();
        m_viewKey = key;
        m_viewKind = kind;
    }
    if (m_carousel)
        m_carousel->setOffers(state.offers);

    const bool onBlack = backgroundColor() == QColor(Qt::black);
    m_back->setIcon(kitIcon(IconKind::arrowBack, onBlack ? QColor(Qt::white) : themeColors().onSurface));
    m_close->setVisible(kind == QStringLiteral("code"));
    const bool busy = state.status == SignatureStatus::loading;
    if (busy && !m_busy) {
        m_busy = new LoadingOverlay(m_body);
        m_busy->setObjectName(QStringLiteral("stationBusyOverlay"));
        m_busy->show();
    } else if (!busy && m_busy) {
        m_busy->deleteLater();
        m_busy = nullptr;
    }
    placeLayers();
}

QWidget *SignatureScreen::buildConfirmation()
{
    auto *view = new QWidget(m_body);
    view->setObjectName(QStringLiteral("stationConfirmation"));
    auto *column = new QVBoxLayout(view);
    column->addStretch(1);
    m_check = new CheckMarkAnimation(3000, view);
    m_check->setFixedSize(300, 300);
    column->addWidget(m_check, 0, Qt::AlignHCenter);
    QLabel *text = stationText(QStringLiteral("Ihre Unterschrift wurde gesendet"), 2.0, true, view);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(
        QStringLiteral("color:%1;")
            .arg(backgroundColor() == QColor(Qt::black) ? QStringLiteral("white") : themeColors().onSurface.name()));
    column->addWidget(text);
    column->addSpacing(20);
    auto *okay = new ContainerIconButton({.text = QStringLiteral("Okay")}, view);
    okay->setObjectName(QStringLiteral("confirmationOkayButton"));
    connect(okay, &QAbstractButton::clicked, this, [this] { m_bloc->add(SkipAnimation{}); });
    column->addWidget(okay, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return view;
}

QWidget *SignatureScreen::buildOffers()
{
    auto *view = new QWidget(m_body);
    view->setObjectName(QStringLiteral("stationOffers"));
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(10, 10, 10, 10);
    OfferCarouselOptions options;
    options.viewportFraction = 0.8;
    options.aspectRatio = 40.0 / 17.0;
    options.interval = std::chrono::milliseconds(10000);
    options.transition = std::chrono::milliseconds(800);
    options.enlargeCenterPage = 0.2;
    m_carousel = new OfferCarousel(
        options, [](const Offer &offer, QWidget *parent) { return new OfferCard(offer, 1, std::nullopt, {}, parent); },
        view);
    m_carousel->setObjectName(QStringLiteral("stationCarousel"));
    layout->addStretch(1);
    layout->addWidget(m_carousel);
    layout->addStretch(1);
    return view;
}

void SignatureScreen::showPinPrompt()
{
    m_pinCard->setStyleSheet(
        QStringLiteral("#stationPinCard{background:%1;border-radius:12px;}").arg(themeColors().surface.name()));
    if (!m_pinShown) {
        m_pinShown = true;
        auto *blur = new QGraphicsBlurEffect(m_body);
        blur->setBlurRadius(20);
        m_body->setGraphicsEffect(blur);
    }
    placeLayers();
    m_pinLayer->show();
    m_pinLayer->raise();
    m_pin->focusInput();
}

void SignatureScreen::hidePinPrompt()
{
    m_pinShown = false;
    hideStationPinLayer(m_body, m_pinLayer, m_pin);
    setFocus();
}

void SignatureScreen::confirmPin()
{
    const std::optional<Shop> shop = stationShop(m_store);
    const bool matches = shop && shop->shopDetails && stationPinMatches(m_pin->text(), shop->shopDetails->kioskPin);
    hidePinPrompt();
    if (!matches)
        return;
    leaveStationPage(this, m_closeGuard);
}

QWidget *buildSignatureStationPage(std::shared_ptr<ExpressApiRepository> api, StoreBloc *store, int keypadNumber)
{
    auto *bloc = new SignatureBloc(std::make_shared<ApiOfferRepository>(api),
                                   std::make_shared<ApiSignatureRepository>(api), keypadNumber);
    auto *screen = new SignatureScreen(bloc, store);
    bloc->add(LoadOffers{});
    bloc->add(LoadJobsToSign{});
    bloc->add(SubscribeJobsToSign{});
    return screen;
}

} // namespace signature_station
