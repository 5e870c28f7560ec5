#include "features/settings/screens/partner_screen.h"

#include <QCoro/QCoroTask>
#include <QGridLayout>
#include <QLabel>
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
    showBusy(m_shown.status == PartnerStatus::loading);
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
    showBusy(state.status == PartnerStatus::loading);

    if (state.status == PartnerStatus::failure)
        generateCustomFlushBar(this, state.message.value_or(QStringLiteral("Ein unbekannter Fehler ist aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    // Right after a sign-in: the connection is new in this state, so a reload that keeps it opens nothing.
    if (holdsLexwareOffice(state.partnerConnections) && !holdsLexwareOffice(state.previousPartnerConnections) &&
        m_showInitialSync)
        m_showInitialSync(state);
}

void PartnerScreen::showBusy(bool busy)
{
    if (busy && !m_overlay) {
        QWidget *element = nullptr;
        if (m_signingIn) {
            // The browser may have been closed without signing in; the busy wait must not trap the user.
            element = new QWidget;
            auto *column = new QVBoxLayout(element);
            column->setSpacing(30);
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
    } else if (!busy && m_overlay) {
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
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
