#include "features/settings/screens/partner_screen.h"

#include <algorithm>

#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "assets/assets.h"
#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"
#include "features/authentication/blocs/partner_bloc.h"

using namespace authentication;

namespace settings {

namespace {

const char *const partnerSyncDrawing = R"(<path d="M20 12a8 8 0 1 1-2.3-5.7M20 4v4.5h-4.5"/>)";

QLabel *partnerLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

bool holdsLexwareOffice(const QList<PartnerConnection> &connections)
{
    for (const PartnerConnection &connection : connections) {
        if (connection.configuration == lexwareOfficeConfiguration())
            return true;
    }
    return false;
}

} // namespace

PartnerScreen::PartnerScreen(PartnerBloc &partner, std::shared_ptr<DialogService> dialogs,
                             std::function<void(const PartnerState &)> showInitialSync, QWidget *parent)
    : QWidget(parent)
    , m_partner(partner)
    , m_dialogs(std::move(dialogs))
    , m_showInitialSync(std::move(showInitialSync))
{
    setObjectName(QStringLiteral("partnerScreen"));
    setAutoFillBackground(true);
    const AppBarPage page = addAppBarPage(this, QStringLiteral("Partneranbindungen (Beta)"), QString());
    connect(page.bar, &CustomAppBar::backRequested, this, &PartnerScreen::closeRequested);
    m_grid = new QWidget;
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(20, 20, 20, 20);
    m_gridLayout->setSpacing(20);
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    page.scroll->setWidget(m_grid);

    connect(&m_partner, &BlocBase::stateChanged, this, &PartnerScreen::onState);
    m_shown = m_partner.state();
    rebuild();
    showBusy(m_shown.status == PartnerStatus::loading, m_shown.unopenedSignInAddress);
}

void PartnerScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (std::max(1, window()->width() / 300) != m_columns)
        rebuild();
}

void PartnerScreen::onState()
{
    const PartnerState state = m_partner.state();
    m_shown = state;
    if (state.status != PartnerStatus::loading)
        m_signingIn = false;
    rebuild();
    showBusy(state.status == PartnerStatus::loading, state.unopenedSignInAddress);

    if (state.status == PartnerStatus::failure)
        generateCustomFlushBar(this, state.message.value_or(QStringLiteral("Ein unbekannter Fehler ist aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    // Right after a sign-in: the connection is new in this state, so a reload that keeps it opens nothing.
    if (holdsLexwareOffice(state.partnerConnections) && !holdsLexwareOffice(state.previousPartnerConnections) &&
        m_showInitialSync)
        m_showInitialSync(state);
}

void PartnerScreen::showBusy(bool busy, const std::optional<QString> &unopenedAddress)
{
    // The sign-in page the browser could not open replaces the busy wait with the address to open.
    if (m_overlay && (!busy || m_overlayAddress != unopenedAddress)) {
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    if (!busy || m_overlay)
        return;
    m_overlayAddress = unopenedAddress;
    QWidget *element = nullptr;
    if (m_signingIn || unopenedAddress) {
        // The browser may have been closed without signing in; the busy wait must not trap the user.
        element = new QWidget;
        auto *column = new QVBoxLayout(element);
        column->setSpacing(30);
        if (unopenedAddress)
            column->addWidget(signInAddressBox(*unopenedAddress, element));
        else
            column->addWidget(new BusyIndicator(44, element), 0, Qt::AlignHCenter);
        auto *cancel = new ContainerIconButton({.text = QStringLiteral("Anmeldung abbrechen")}, element);
        cancel->setObjectName(QStringLiteral("cancelSignInButton"));
        connect(cancel, &ContainerIconButton::clicked, this, [this] {
            m_signingIn = false;
            m_partner.add(LoadPartnerConnections{});
        });
        column->addWidget(cancel, 0, Qt::AlignHCenter);
    }
    m_overlay = new LoadingOverlay(this, {}, element);
    m_overlay->show();
}

QWidget *PartnerScreen::signInAddressBox(const QString &address, QWidget *parent)
{
    constexpr int boxWidth = 520;
    constexpr int padding = 16;
    auto *box = new ShadowBox(parent);
    box->setObjectName(QStringLiteral("signInAddressBox"));
    box->setPadding(padding);
    box->setFixedWidth(std::min(boxWidth, std::max(240, width() - 40)));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(12);
    auto *text = partnerLabel(QStringLiteral("Die Anmeldeseite konnte nicht im Browser geöffnet werden. Öffnen Sie "
                                             "diese Adresse in Ihrem Browser, um die Anmeldung abzuschließen:"),
                              box);
    text->setObjectName(QStringLiteral("signInNotOpenedLabel"));
    // The overlay sizes the box by its hint; the wrapped text needs its height for the box's width.
    text->setMinimumHeight(text->heightForWidth(box->width() - 2 * padding));
    column->addWidget(text);
    auto *field = new QLineEdit(address, box);
    field->setObjectName(QStringLiteral("signInAddressEdit"));
    field->setReadOnly(true);
    field->setCursorPosition(0);
    column->addWidget(field);
    auto *copy = new ContainerIconButton({.text = QStringLiteral("Adresse kopieren")}, box);
    copy->setObjectName(QStringLiteral("copySignInAddressButton"));
    connect(copy, &ContainerIconButton::clicked, this, [this, address] {
        QGuiApplication::clipboard()->setText(address);
        generateCustomFlushBar(this, QStringLiteral("Adresse kopiert"), QStringLiteral("Kopiert"))->show();
    });
    column->addWidget(copy, 0, Qt::AlignHCenter);
    return box;
}

void PartnerScreen::rebuild()
{
    m_columns = std::max(1, window()->width() / 300);
    clearLayout(m_gridLayout);
    QList<QWidget *> cells;
    for (const PartnerConfiguration &configuration : m_shown.partnerConfigurations)
        cells << partnerCard(configuration);
    auto *more = new QWidget(m_grid);
    more->setObjectName(QStringLiteral("morePartnersCell"));
    more->setFixedHeight(400);
    auto *moreColumn = new QVBoxLayout(more);
    auto *moreText = partnerLabel(QStringLiteral("mehr Partneranbindungen\nfolgen..."), more);
    moreText->setFont(scaledFont(font(), 1.2, QFont::DemiBold));
    moreColumn->addWidget(moreText, 0, Qt::AlignCenter);
    cells << more;
    for (int i = 0; i < cells.size(); ++i)
        m_gridLayout->addWidget(cells[i], i / m_columns, i % m_columns, Qt::AlignTop);
}

QWidget *PartnerScreen::partnerCard(const PartnerConfiguration &configuration)
{
    const bool connected = m_shown.isConnected(configuration);
    auto *card = new ShadowBox(m_grid);
    card->setObjectName(QStringLiteral("partnerCard"));
    card->setPadding(16);
    card->setFixedHeight(450);
    const int windowWidth = window()->width();
    if (windowWidth > 500)
        card->setFixedWidth(300);
    else
        card->setFixedWidth(std::max(200, windowWidth - 40));
    auto *column = new QVBoxLayout(card);
    column->setSpacing(12);
    auto *logo = new QLabel(card);
    logo->setAlignment(Qt::AlignCenter);
    const QPixmap picture = assetPixmap(configuration.logoAsset);
    if (!picture.isNull())
        logo->setPixmap(picture.scaledToHeight(120, Qt::SmoothTransformation));
    logo->setFixedHeight(120);
    column->addWidget(logo);
    column->addWidget(partnerLabel(configuration.description, card));
    column->addStretch();
    auto *status = new QLabel(card);
    status->setObjectName(QStringLiteral("statusLabel"));
    status->setAlignment(Qt::AlignCenter);
    status->setText(QStringLiteral("Status: <span style=\"color:%1\">%2</span>")
                        .arg(connected ? themeColors().success.name() : themeColors().error.name(),
                             connected ? QStringLiteral("Verbunden") : QStringLiteral("Nicht verbunden")));
    status->setProperty("plainText",
                        connected ? QStringLiteral("Status: Verbunden") : QStringLiteral("Status: Nicht verbunden"));
    column->addWidget(status);
    auto *website = new ContainerIconButton(
        {.text = QStringLiteral("Zur Website"), .icon = IconKind::network, .expand = true}, card);
    website->setObjectName(QStringLiteral("websiteButton"));
    const QUrl address(configuration.websiteUrl);
    connect(website, &ContainerIconButton::clicked, this, [this, address] {
        if (m_dialogs)
            m_dialogs->openUrl(address);
    });
    column->addWidget(website);
    auto *row = new QHBoxLayout;
    auto *toggle = new ContainerIconButton(
        {.text = connected ? QStringLiteral("Trennen") : QStringLiteral("Verbinden"), .expand = true}, card);
    toggle->setObjectName(QStringLiteral("connectButton"));
    connect(toggle, &ContainerIconButton::clicked, this, [this, configuration] { this->toggle(configuration); });
    row->addWidget(toggle, 1);
    if (connected) {
        QToolButton *sync = iconToolButton(lineDrawingIcon(partnerSyncDrawing, themeColors().primary),
                                           QStringLiteral("syncButton"), QStringLiteral("Synchronisieren"), 24, card);
        connect(sync, &QToolButton::clicked, this, [this, configuration] {
            if (configuration == lexwareOfficeConfiguration()) {
                if (m_showInitialSync)
                    m_showInitialSync(m_partner.state());
            } else {
                m_partner.add(LoadPartnerConnections{});
            }
        });
        row->addWidget(sync);
    }
    column->addLayout(row);
    return card;
}

void PartnerScreen::toggle(const PartnerConfiguration &configuration)
{
    if (!m_partner.state().isConnected(configuration)) {
        m_signingIn = true;
        m_partner.add(AddRemovePartner{configuration});
        return;
    }
    // Disconnecting ends the accounting sync at once; it is asked first.
    if (!m_dialogs)
        return;
    DeleteDialogRequest request{.noun = configuration.name,
                                .customMessage = QStringLiteral("Die Anbindung an ") + configuration.name +
                                                 QStringLiteral(" wird getrennt. Kunden und Rechnungen werden danach "
                                                                "nicht mehr abgeglichen."),
                                .deleteReplacement = QStringLiteral("trennen"),
                                .maxWidth = 500};
    QPointer<PartnerScreen> self(this);
    QCoro::connect(m_dialogs->showDeleteDialog(this, request), this, [self, configuration](bool confirmed) {
        if (self && confirmed && self->m_partner.state().isConnected(configuration))
            self->m_partner.add(AddRemovePartner{configuration});
    });
}

} // namespace settings
