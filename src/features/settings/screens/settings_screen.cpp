#include "features/settings/screens/settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "assets/assets.h"
#include "components/click_release.h"
#include "components/editor_page.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/settings_grid.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/program_version.h"

namespace settings {

namespace {

const char *const hubPersonDrawing =
    R"(<circle cx="12" cy="8" r="3.5"/><path d="M5 20c.5-3.8 3.3-6 7-6s6.5 2.2 7 6"/>)";
const char *const hubLogoutDrawing = R"(<path d="M14 4.5H5.5v15H14M10 12h10.5M17 8.5l3.5 3.5-3.5 3.5"/>)";
const char *const hubArrowDownDrawing = R"(<path d="M6 9.5l6 6 6-6"/>)";

SettingsGridTile gridTile(const SettingsHubTile &tile)
{
    SettingsGridTile grid;
    grid.title = tile.title;
    grid.description = tile.description;
    grid.drawing = tile.drawing;
    grid.targetPage = int(tile.page);
    return grid;
}

// The grey version lines; the whole row reacts to a tap except the video picture.
class HubCorner : public QWidget {
    Q_OBJECT

public:
    explicit HubCorner(QWidget *parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("versionRow"));
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto *video = new QToolButton(this);
        video->setObjectName(QStringLiteral("videoButton"));
        video->setAutoRaise(true);
        video->setToolTip(QStringLiteral("Zum YouTube\nKanal"));
        video->setIconSize(QSize(30, 30));
        video->setIcon(QIcon(roundedPicture(assetPixmap(QStringLiteral("assets/youtube.png")))));
        connect(video, &QToolButton::clicked, this, &HubCorner::videoRequested);
        row->addWidget(video);
        auto *version = new QLabel(QStringLiteral("Version: ") + programVersion() + QStringLiteral("\nBuild: ") +
                                       QString::number(programBuildNumber()),
                                   this);
        version->setObjectName(QStringLiteral("versionLabel"));
        setTextColor(version, themeColors().muted);
        row->addWidget(version);
        reportClicks(this, [this] { Q_EMIT versionRequested(); });
    }

Q_SIGNALS:
    void videoRequested();
    void versionRequested();

private:
    static QPixmap roundedPicture(const QPixmap &picture)
    {
        if (picture.isNull())
            return picture;
        QPixmap rounded(picture.size());
        rounded.fill(Qt::transparent);
        QPainter painter(&rounded);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        const qreal radius = 7.0 * picture.width() / 30.0;
        clip.addRoundedRect(QRectF(rounded.rect()), radius, radius);
        painter.setClipPath(clip);
        painter.drawPixmap(0, 0, picture);
        return rounded;
    }
};

} // namespace

SettingsScreen::SettingsScreen(std::function<SettingsHubView()> read, QWidget *parent)
    : QWidget(parent)
    , m_read(std::move(read))
{
    setObjectName(QStringLiteral("settingsScreen"));
    QScrollArea *scroll = addPageScrollArea(this, QStringLiteral("settingsScroll"));
    auto *holder = new QWidget;
    scroll->setWidget(holder);
    m_column = new QVBoxLayout(holder);
    m_column->setContentsMargins(20, 20, 20, 20);
    m_column->setSpacing(10);
    // The version row keeps a strip of its own at the bottom right, below the scrolling tiles: laid over
    // them, it covered the text of whichever tile scrolled under it.
    auto *corner = new HubCorner(this);
    connect(corner, &HubCorner::videoRequested, this, &SettingsScreen::videoRequested);
    connect(corner, &HubCorner::versionRequested, this, &SettingsScreen::versionRequested);
    auto *cornerRow = new QHBoxLayout;
    cornerRow->setContentsMargins(20, 4, 20, 12);
    cornerRow->addStretch(1);
    cornerRow->addWidget(corner);
    static_cast<QVBoxLayout *>(layout())->addLayout(cornerRow);
    refresh();
}

QList<SettingsGrid *> SettingsScreen::grids() const
{
    return m_content ? m_content->findChildren<SettingsGrid *>() : QList<SettingsGrid *>();
}

void SettingsScreen::refresh()
{
    const SettingsHubView view = m_read ? m_read() : SettingsHubView{};
    if (m_built && view.facts.admin == m_view.facts.admin && view.facts.mobileMode == m_view.facts.mobileMode &&
        view.facts.useStoragePlaces == m_view.facts.useStoragePlaces && view.userName == m_view.userName)
        return;
    m_view = view;
    m_built = true;
    if (m_content) {
        m_column->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = new QWidget(m_column->parentWidget());
    auto *column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    if (view.facts.mobileMode) {
        auto *welcome = new QWidget(m_content);
        welcome->setObjectName(QStringLiteral("welcomeRow"));
        auto *row = new QHBoxLayout(welcome);
        row->setContentsMargins(0, 0, 0, 10);
        auto *texts = new QVBoxLayout;
        texts->addWidget(new QLabel(QStringLiteral("Willkommen"), welcome));
        auto *name = new QLabel(view.userName, welcome);
        name->setObjectName(QStringLiteral("userNameLabel"));
        name->setFont(scaledFont(font(), 1.5, QFont::Bold));
        texts->addWidget(name);
        row->addLayout(texts, 1);
        QToolButton *options =
            iconToolButton(lineDrawingIcon(hubArrowDownDrawing, themeColors().onSurface),
                           QStringLiteral("optionsButton"), QStringLiteral("Optionen anzeigen"), 24, welcome);
        auto *menu = new QMenu(options);
        menu->setObjectName(QStringLiteral("optionsMenu"));
        QAction *profile = menu->addAction(lineDrawingIcon(hubPersonDrawing, themeColors().onSurface),
                                           QStringLiteral("Profil bearbeiten"));
        profile->setObjectName(QStringLiteral("profileAction"));
        profile->setData(1);
        QAction *logout =
            menu->addAction(lineDrawingIcon(hubLogoutDrawing, themeColors().onSurface), QStringLiteral("Logout"));
        logout->setObjectName(QStringLiteral("logoutAction"));
        logout->setData(2);
        connect(profile, &QAction::triggered, this, &SettingsScreen::profileRequested);
        connect(logout, &QAction::triggered, this, &SettingsScreen::logoutRequested);
        options->setMenu(menu);
        options->setPopupMode(QToolButton::InstantPopup);
        row->addWidget(options, 0, Qt::AlignTop);
        column->addWidget(welcome);
    }

    const auto addGrid = [this, column](const QString &heading, const QList<SettingsHubTile> &tiles,
                                        const QString &name) {
        column->addWidget(formHeading(heading, 1.5, m_content));
        QList<SettingsGridTile> gridTiles;
        for (const SettingsHubTile &tile : tiles)
            gridTiles << gridTile(tile);
        auto *grid = new SettingsGrid(gridTiles, m_content);
        grid->setObjectName(name);
        connect(grid, &SettingsGrid::tileActivated, this, [this, tiles](const SettingsGridTile &chosen) {
            for (const SettingsHubTile &tile : tiles) {
                if (tile.title == chosen.title) {
                    Q_EMIT tileChosen(tile);
                    return;
                }
            }
        });
        column->addWidget(grid);
    };
    addGrid(QStringLiteral("Funktionen:"), featureTiles(view.facts), QStringLiteral("featureGrid"));
    column->addSpacing(10);
    addGrid(QStringLiteral("Einstellungen:"), tileDataTemplate(view.facts), QStringLiteral("settingsGrid"));
    column->addStretch();
    m_column->addWidget(m_content);
}

} // namespace settings

#include "settings_screen.moc"
