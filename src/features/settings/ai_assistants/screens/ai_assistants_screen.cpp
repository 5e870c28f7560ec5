#include "features/settings/ai_assistants/screens/ai_assistants_screen.h"

#include <QApplication>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/dialog_service.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"

namespace settings {

namespace {

const char *const aiLinkDrawing =
    R"(<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>)";
const char *const aiCopyDrawing =
    R"(<rect x="8.5" y="8.5" width="11" height="11" rx="1.5"/><path d="M15.5 8.5V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v9.5a1 1 0 0 0 1 1h3.5"/>)";
const char *const aiPersonDrawing = R"(<circle cx="12" cy="8" r="3.5"/><path d="M5 20c.5-3.8 3.3-6 7-6s6.5 2.2 7 6"/>)";
const char *const aiAssistantDrawing =
    R"(<rect x="4.5" y="7.5" width="15" height="11" rx="3"/><circle cx="9.5" cy="12.5" r="1.3" fill="C"/><circle cx="14.5" cy="12.5" r="1.3" fill="C"/><path d="M12 7.5V4M2.5 12v3M21.5 12v3M9.5 16h5"/>)";
const char *const aiRefreshDrawing = R"(<path d="M20 12a8 8 0 1 1-2.3-5.7M20 4v4.5h-4.5"/>)";

QLabel *aiText(const QString &text, QWidget *parent, bool grey = false)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    if (grey) {
        setTextColor(label, themeColors().muted);
    }
    return label;
}

QLabel *aiHeading(const QString &text, QWidget *parent)
{
    return formHeading(text, {.style = TextStyle{20, QFont::Bold}, .wordWrap = true, .format = Qt::PlainText}, parent);
}

// The page's card style: the on-primary-container colour of the theme, radius 12.
QWidget *aiCard(QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("aiCard"));
    const ThemeColors &c = themeColors();
    const QColor fill = Theme::mix(c.primary, c.surface, Theme::instance().isDark() ? 0.8 : 0.9);
    card->setStyleSheet(QStringLiteral("QFrame#aiCard { background: %1; border-radius: 12px; }").arg(fill.name()));
    return card;
}

QString aiScopeLabel(const QString &key, const std::optional<McpConnectionInfo> &info)
{
    if (info) {
        for (const McpScope &scope : info->scopes) {
            if (scope.scope == key)
                return scope.label;
        }
    }
    return builtInMcpScopeLabel(key).value_or(key);
}

} // namespace

AiAssistantsScreen::AiAssistantsScreen(AiAssistantsBloc &bloc, bool isAdmin, std::shared_ptr<DialogService> dialogs,
                                       QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_isAdmin(isAdmin)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("aiAssistantsScreen"));
    setAutoFillBackground(true);
    const AppBarPage page = addAppBarPage(this, QStringLiteral("KI-Assistenten"), QStringLiteral("aiAssistantsScroll"));
    CustomAppBar *bar = page.bar;
    connect(bar, &CustomAppBar::backRequested, this, &AiAssistantsScreen::closeRequested);
    QToolButton *refresh = iconToolButton(lineDrawingIcon(aiRefreshDrawing, themeColors().onPrimary),
                                          QStringLiteral("refreshButton"), QStringLiteral("Neu laden"), 24, bar);
    connect(refresh, &QToolButton::clicked, this, [this] { m_bloc.load(); });
    bar->addAction(refresh);
    m_scroll = page.scroll;

    connect(&m_bloc, &BlocBase::stateChanged, this, &AiAssistantsScreen::onState);
    onState();
}

void AiAssistantsScreen::onState()
{
    const AiAssistantsState &state = m_bloc.state();
    const bool busy = state.status == AiAssistantsStatus::initial || state.status == AiAssistantsStatus::loading;
    updateLoadingOverlay(m_overlay, this, busy);
    if (!busy)
        rebuild();

    if (state.status == AiAssistantsStatus::error && state.info) {
        generateCustomFlushBar(this, state.message.value_or(QStringLiteral("Ein unbekannter Fehler ist aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    } else if (state.status == AiAssistantsStatus::disconnected) {
        generateCustomFlushBar(this,
                               state.disconnectedName.value_or(QStringLiteral("Der KI-Assistent")) +
                                   QStringLiteral(" hat keinen Zugriff mehr auf Morvantis."),
                               QStringLiteral("Getrennt"))
            ->show();
    }
}

void AiAssistantsScreen::rebuild()
{
    const AiAssistantsState &state = m_bloc.state();
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("aiAssistantsContent"));
    auto *column = new QVBoxLayout(content);
    const int side = window()->width() < 600 ? 16 : 30;
    column->setContentsMargins(side, 20, side, 20);
    column->setSpacing(0);
    if (state.info) {
        auto *body = new QWidget(content);
        body->setMaximumWidth(1000);
        auto *sections = new QVBoxLayout(body);
        sections->setContentsMargins(0, 0, 0, 0);
        sections->setSpacing(0);
        sections->addWidget(connectSection(*state.info));
        sections->addSpacing(30);
        sections->addWidget(connectionsSection());
        column->addWidget(body, 0, Qt::AlignLeft | Qt::AlignTop);
    } else if (state.status == AiAssistantsStatus::error) {
        auto *failure = aiText(QStringLiteral("Die KI-Assistenten konnten nicht geladen werden (") +
                                   state.message.value_or(QStringLiteral("unbekannter Fehler")) + QStringLiteral(")."),
                               content);
        failure->setObjectName(QStringLiteral("loadErrorLabel"));
        column->addWidget(failure);
        column->addSpacing(20);
        auto *retry =
            new ContainerIconButton({.text = QStringLiteral("Erneut versuchen"), .icon = IconKind::update}, content);
        retry->setObjectName(QStringLiteral("retryButton"));
        connect(retry, &ContainerIconButton::clicked, this, [this] { m_bloc.load(); });
        column->addWidget(retry, 0, Qt::AlignLeft);
    }
    column->addStretch();
    // Replaced later: the old content may hold the button whose press led here.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(content);
}

QWidget *AiAssistantsScreen::connectSection(const McpConnectionInfo &info)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("connectSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(aiHeading(QStringLiteral("Neuen KI-Assistenten verbinden"), section));
    column->addWidget(aiText(QStringLiteral("Verbinden Sie KI-Assistenten wie Claude oder ChatGPT mit Morvantis. Der "
                                            "Assistent kann dann z. B. Aufträge, Kunden und Kostenvoranschläge für Sie "
                                            "nachschlagen und bearbeiten."),
                             section));
    column->addWidget(
        aiText(QStringLiteral("In Claude: Öffnen Sie Einstellungen → Konnektoren → Benutzerdefinierten "
                              "Konnektor hinzufügen, fügen Sie diese Adresse ein, melden Sie sich "
                              "anschließend mit Ihrem Morvantis-Konto an und wählen Sie die Zugriffe aus. "
                              "In ChatGPT und anderen KI-Assistenten mit MCP-Unterstützung funktioniert es "
                              "ähnlich."),
               section, true));
    auto *label = aiText(QStringLiteral("Server-Adresse"), section);
    label->setFont(scaledFont(font(), 1.0, QFont::DemiBold));
    column->addWidget(label);

    QWidget *box = aiCard(section);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(14, 8, 8, 8);
    auto *link = new QLabel(box);
    link->setPixmap(lineDrawingPixmap(aiLinkDrawing, themeColors().onSurface, 20, devicePixelRatioF()));
    row->addWidget(link);
    auto *address = new QLabel(info.mcpUrl, box);
    address->setObjectName(QStringLiteral("mcpUrlLabel"));
    address->setTextFormat(Qt::PlainText);
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    address->setFont(mono);
    row->addWidget(address, 1);
    auto *copy = new QToolButton(box);
    copy->setObjectName(QStringLiteral("copyButton"));
    copy->setToolTip(QStringLiteral("Adresse kopieren"));
    copy->setAutoRaise(true);
    copy->setIcon(lineDrawingIcon(aiCopyDrawing, themeColors().onSurface));
    const QString url = info.mcpUrl;
    connect(copy, &QToolButton::clicked, this, [this, url] {
        QGuiApplication::clipboard()->setText(url);
        generateCustomFlushBar(this, QStringLiteral("Adresse kopiert"), QStringLiteral("Kopiert"))->show();
    });
    row->addWidget(copy);
    column->addWidget(box);

    auto *noteRow = new QHBoxLayout;
    auto *infoIcon = new QLabel(section);
    infoIcon->setPixmap(kitPixmap(IconKind::info, themeColors().primary, 20, devicePixelRatioF()));
    noteRow->addWidget(infoIcon, 0, Qt::AlignTop);
    noteRow->addWidget(aiText(QStringLiteral("Der Assistent arbeitet mit Ihren Rechten. Nachrichten an Kunden, Stornos "
                                             "und Löschungen führt er erst nach Ihrer Bestätigung im Chat aus."),
                              section),
                       1);
    column->addLayout(noteRow);
    return section;
}

QWidget *AiAssistantsScreen::connectionsSection()
{
    const AiAssistantsState &state = m_bloc.state();
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("connectionsSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(aiHeading(QStringLiteral("Verbundene KI-Assistenten"), section));
    if (m_isAdmin) {
        auto *note =
            aiText(QStringLiteral("Als Administrator sehen Sie die KI-Assistenten aller Benutzer Ihres Shops."),
                   section, true);
        note->setObjectName(QStringLiteral("adminNoteLabel"));
        column->addWidget(note);
    }
    if (state.connections.isEmpty()) {
        QWidget *empty = aiCard(section);
        auto *row = new QVBoxLayout(empty);
        row->setContentsMargins(16, 16, 16, 16);
        auto *text = aiText(QStringLiteral("Noch kein KI-Assistent verbunden."), empty, true);
        text->setObjectName(QStringLiteral("noConnectionsLabel"));
        row->addWidget(text);
        column->addWidget(empty);
    } else {
        for (const McpConnection &connection : state.connections)
            column->addWidget(connectionCard(connection));
    }
    return section;
}

QWidget *AiAssistantsScreen::connectionCard(const McpConnection &connection)
{
    const AiAssistantsState &state = m_bloc.state();
    QWidget *card = aiCard(nullptr);
    card->setProperty("connectionId", connection.connectionId);
    const bool narrow = window()->width() < 600;

    auto *texts = new QWidget(card);
    auto *column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *name = aiText(connection.clientName, texts);
    name->setObjectName(QStringLiteral("clientNameLabel"));
    name->setFont(scaledFont(font(), 1.2, QFont::Bold));
    column->addWidget(name);
    const QString owner = connection.userName && !connection.userName->trimmed().isEmpty()
                              ? *connection.userName
                              : connection.userEmail.value_or(QString());
    if (m_isAdmin && !owner.isEmpty()) {
        auto *ownerRow = new QHBoxLayout;
        auto *icon = new QLabel(texts);
        icon->setPixmap(lineDrawingPixmap(aiPersonDrawing, themeColors().muted, 16, devicePixelRatioF()));
        ownerRow->addWidget(icon);
        auto *ownerLabel = aiText(owner, texts, true);
        ownerLabel->setObjectName(QStringLiteral("ownerLabel"));
        ownerRow->addWidget(ownerLabel, 1);
        column->addLayout(ownerRow);
    }
    if (!connection.scopes.isEmpty()) {
        auto *chips = new QWidget(texts);
        auto *flow = new FlowLayout(chips, 6, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        const QColor primary = themeColors().primary;
        for (const QString &key : connection.scopes) {
            auto *chip = new QLabel(aiScopeLabel(key, state.info), chips);
            chip->setObjectName(QStringLiteral("scopeChip"));
            chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2, %3, %4, 31); "
                                               "border-radius: 11px; padding: 3px 10px; font-size: 13px; }")
                                    .arg(primary.name())
                                    .arg(primary.red())
                                    .arg(primary.green())
                                    .arg(primary.blue()));
            // Polished before the flow measures it, so that the pill's padding counts.
            chip->ensurePolished();
            chip->setMinimumHeight(chip->sizeHint().height());
            chips->setMinimumHeight(chip->sizeHint().height());
            flow->addWidget(chip);
        }
        column->addWidget(chips);
    }
    if (connection.createdAt) {
        auto *created =
            aiText(QStringLiteral("Verbunden am ") + formatAiAssistantDate(*connection.createdAt), texts, true);
        created->setObjectName(QStringLiteral("createdLabel"));
        column->addWidget(created);
    }
    auto *used = aiText(connection.lastUsedAt
                            ? QStringLiteral("Zuletzt genutzt am ") + formatAiAssistantDate(*connection.lastUsedAt)
                            : QStringLiteral("Noch nicht genutzt"),
                        texts, true);
    used->setObjectName(QStringLiteral("lastUsedLabel"));
    column->addWidget(used);

    auto *icon = new QLabel(card);
    icon->setPixmap(
        lineDrawingPixmap(aiAssistantDrawing, themeColors().primary, narrow ? 24 : 28, devicePixelRatioF()));
    auto *disconnect = new ContainerIconButton({.text = QStringLiteral("Trennen"),
                                                .icon = IconKind::cancel,
                                                .background = themeColors().error,
                                                .foreground = QColor(Qt::white)},
                                               card);
    disconnect->setObjectName(QStringLiteral("disconnectButton"));
    connect(disconnect, &ContainerIconButton::clicked, this, [this, connection] { confirmDisconnect(connection); });

    if (narrow) {
        auto *outer = new QVBoxLayout(card);
        outer->setContentsMargins(14, 14, 14, 14);
        auto *row = new QHBoxLayout;
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(texts, 1);
        outer->addLayout(row);
        outer->addWidget(disconnect, 0, Qt::AlignRight);
    } else {
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(16, 14, 16, 14);
        row->setSpacing(14);
        row->addWidget(icon, 0, Qt::AlignTop);
        row->addWidget(texts, 1);
        row->addWidget(disconnect, 0, Qt::AlignVCenter);
    }
    return card;
}

void AiAssistantsScreen::confirmDisconnect(const McpConnection &connection)
{
    if (!m_dialogs)
        return;
    DeleteDialogRequest request{.noun = QStringLiteral("KI-Assistent"),
                                .customMessage = connection.clientName +
                                                 QStringLiteral(" verliert sofort den Zugriff auf Morvantis."),
                                .deleteReplacement = QStringLiteral("trennen"),
                                .maxWidth = 500};
    QPointer<AiAssistantsScreen> self(this);
    QCoro::connect(m_dialogs->showDeleteDialog(this, request), this, [self, connection](bool confirmed) {
        if (self && confirmed)
            self->m_bloc.disconnect(connection);
    });
}

} // namespace settings
