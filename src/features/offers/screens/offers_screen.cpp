/*
 * Shows one page of offers as a grid of tiles with paging, reload, create and delete. The controls
 * send events to the holder, and onState() draws from its state the page number, the tiles, the
 * error and the loading overlay. Tiles are rebuilt when the offers differ from those shown or when
 * the window's width asks for another number of columns. Opening an editor is left to a callback,
 * so this page does not need to know how pages are stacked. Callbacks and coroutines that may
 * outlast the page hold a guarded pointer to it.
 */
#include "features/offers/screens/offers_screen.h"

#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/header_buttons.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "features/offers/blocs/offer_bloc.h"
#include "offer_components/offer_card.h"

namespace offers {

namespace offers_screen {

// One offer of the grid in 16:9: the tile opens the editor, its red corner button deletes.
class OfferTile : public QWidget {
public:
    OfferTile(const Offer &offer, int columns, BinaryDownloader download, std::function<void()> open,
              std::function<void()> remove)
    {
        setObjectName(QStringLiteral("offerTile"));
        setCursor(Qt::PointingHandCursor);
        reportClicks(this, std::move(open));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        m_card = new OfferCard(offer, columns, std::nullopt, std::move(download), this);
        // Lets clicks on the card fall through to the tile, which reports them as opening the
        // offer.
        m_card->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Created after the card and therefore stacked above it; being a widget of its own, it
        // takes the clicks on its corner.
        m_delete = new QToolButton(this);
        m_delete->setObjectName(QStringLiteral("deleteOfferButton"));
        m_delete->setIcon(kitIcon(IconKind::deleteForever, Qt::white));
        m_delete->setIconSize(QSize(18, 18));
        m_delete->setToolTip(QStringLiteral("Angebot löschen"));
        m_delete->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 6px; padding: 4px; }")
                                    .arg(themeColors().error.name()));
        QObject::connect(m_delete, &QToolButton::clicked, this, [remove = std::move(remove)] { remove(); });
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {480, 270}; }
    OfferCard *card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        m_card->setGeometry(rect());
        m_delete->adjustSize();
        // Keeps 8 pixels to the right and top edge: in a tile 480 wide, a button of width 30 goes
        // to x = 442. adjustSize() has to come first, as the position depends on the button's
        // final width.
        m_delete->move(width() - m_delete->width() - 8, 8);
    }

private:
    OfferCard *m_card = nullptr;
    QToolButton *m_delete = nullptr;
};

QToolButton *offersArrow(IconKind kind, const QString &name, const QString &tooltip)
{
    return iconToolButton(kitIcon(kind, themeColors().onSurface), name, tooltip);
}

} // namespace offers_screen

OffersScreen::OffersScreen(OfferBloc &bloc, OpenEditor openEditor, std::shared_ptr<DialogService> dialogs,
                           BinaryDownloader download, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_openEditor(std::move(openEditor))
    , m_dialogs(std::move(dialogs))
    , m_download(std::move(download))
{
    setObjectName(QStringLiteral("offersScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 10, 20, 10);
    outer->setSpacing(10);

    auto *header = new QHBoxLayout();
    QToolButton *back = offers_screen::offersArrow(IconKind::arrowBack, QStringLiteral("backButton"), QString());
    connect(back, &QToolButton::clicked, this, &OffersScreen::settingsRequested);
    header->addWidget(back);
    QLabel *title = pageTitleLabel(QStringLiteral("Angebote"));
    title->setObjectName(QStringLiteral("offersTitle"));
    header->addWidget(title);
    auto *help = new QLabel();
    help->setObjectName(QStringLiteral("offersHelpIcon"));
    help->setPixmap(kitPixmap(IconKind::help, themeColors().muted, 22));
    help->setToolTip(QStringLiteral("Angebote werden auf dem Unterschriftenpad\nund dem Fernseher-Modus angezeigt."));
    header->addWidget(help);
    header->addStretch();
    auto *reload = reloadToolButton(themeColors().primary);
    // Sends no offset, which loads the first page again, whichever page is shown.
    connect(reload, &QToolButton::clicked, this, [this] { m_bloc.add(LoadOffers{}); });
    header->addWidget(reload);
    auto *create = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Angebot anlegen"), .icon = IconKind::add});
    create->setObjectName(QStringLiteral("createOfferButton"));
    connect(create, &QAbstractButton::clicked, this, [this] { this->openEditor(std::nullopt); });
    header->addWidget(create);
    outer->addLayout(header);

    auto *paging = new QHBoxLayout();
    paging->addStretch();
    QToolButton *previous =
        offers_screen::offersArrow(IconKind::chevronLeft, QStringLiteral("previousPageButton"), QString());
    // Needs no check for the first page: 0 - 25 gives a negative offset, which the holder turns
    // into 0.
    connect(previous, &QToolButton::clicked, this,
            [this] { m_bloc.add(LoadOffers{m_bloc.state().offset - listPageSize}); });
    paging->addWidget(previous);
    m_pageButton = new QPushButton();
    m_pageButton->setObjectName(QStringLiteral("pageButton"));
    m_pageButton->setFlat(true);
    connect(m_pageButton, &QPushButton::clicked, this, [this] { m_bloc.add(LoadOffers{0}); });
    paging->addWidget(m_pageButton);
    QToolButton *next = offers_screen::offersArrow(IconKind::chevronRight, QStringLiteral("nextPageButton"), QString());
    // On the last page this asks for an offset past the end, which the holder pulls back, so the
    // last page is loaded again.
    connect(next, &QToolButton::clicked, this,
            [this] { m_bloc.add(LoadOffers{m_bloc.state().offset + listPageSize}); });
    paging->addWidget(next);
    outer->addLayout(paging);

    QScrollArea *scroll = framelessScrollArea(nullptr, QStringLiteral("offersScroll"));
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_grid = new QWidget();
    m_grid->setObjectName(QStringLiteral("offersGrid"));
    m_grid->setAttribute(Qt::WA_TranslucentBackground);
    auto *gridOuter = new QVBoxLayout(m_grid);
    gridOuter->setContentsMargins(0, 0, 0, 0);
    m_gridLayout = new QGridLayout();
    m_gridLayout->setSpacing(20);
    gridOuter->addLayout(m_gridLayout);
    // Takes up the spare height, so a few tiles stay at the top and are not spread over the whole
    // area.
    gridOuter->addStretch();
    scroll->setWidget(m_grid);
    scroll->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    outer->addWidget(scroll, 1);

    // Belongs to no layout and lies over the whole page, so its geometry is set by hand in
    // onState() and resizeEvent(). It ignores the mouse to keep the buttons beneath usable.
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("offersErrorLabel"));
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_error->hide();

    connect(&m_bloc, &BlocBase::stateChanged, this, &OffersScreen::onState);
    // The signal reports changes from now on; this call draws the state the holder already has.
    onState();
}

int OffersScreen::columnsForWidth(int windowWidth)
{
    // One column for each full 500 pixels and at least one: 1499 gives 2, 1500 gives 3, and 400
    // gives 1 instead of 0, by which placeTiles() would otherwise divide.
    return std::max(1, windowWidth / 500);
}

int OffersScreen::columnCount() const
{
    return columnsForWidth(window()->width());
}

QString OffersScreen::pageText() const
{
    return m_pageButton->text();
}

// Brings the page in line with the holder's state. It runs for every change, so the costly part,
// the tiles, is limited to changed offers.
void OffersScreen::onState()
{
    const OfferState &state = m_bloc.state();
    m_pageButton->setText(QString::number(state.pageNumber()) + QStringLiteral(" / ") +
                          QString::number(state.pageCount()));
    // A change of status alone, such as the start of a load, leaves the tiles in place, and with
    // them what the user is looking at.
    if (state.data != m_shownOffers) {
        m_shownOffers = state.data;
        rebuildTiles();
    }

    const bool failed = state.status == OfferStatus::error;
    m_error->setText(failed ? state.message.value_or(QString()) : QString());
    m_error->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(themeColors().error.name()));
    m_error->setVisible(failed);
    m_error->setGeometry(rect());
    m_error->raise();
    if (failed)
        generateCustomFlushBar(this, state.message.value_or(QString()), QStringLiteral("Fehler"), true)->show();

    // The overlay is created at the first load and afterwards just hidden and shown. It is raised
    // after the error label, so it lies on top of it.
    if (state.status == OfferStatus::loading) {
        if (!m_busy)
            m_busy = new LoadingOverlay(this);
        m_busy->show();
        m_busy->raise();
    } else if (m_busy) {
        m_busy->hide();
    }
}

// Replaces all tiles by new ones for `m_shownOffers`; no offers leave the grid empty. Pointers to
// earlier tiles are invalid afterwards.
void OffersScreen::rebuildTiles()
{
    qDeleteAll(m_tiles);
    m_tiles.clear();
    const int columns = columnCount();
    QPointer<OffersScreen> self(this);
    for (const Offer &offer : m_shownOffers.value_or(QList<Offer>())) {
        // The callbacks keep their own copy of the offer, because the loop's reference ends with
        // the loop, and a guarded pointer to the page in case it is gone when they run.
        auto *tile = new offers_screen::OfferTile(
            offer, columns, m_download,
            [self, offer] {
                if (self)
                    self->openEditor(offer);
            },
            [self, offer] {
                if (self)
                    self->confirmDelete(offer);
            });
        m_tiles.append(tile);
    }
    // columnCount() is at least 1, so 0 matches no real count and placeTiles() cannot return early
    // with the new tiles still unplaced.
    m_placedColumns = 0;
    placeTiles();
}

void OffersScreen::placeTiles()
{
    const int columns = columnCount();
    if (columns == m_placedColumns)
        return;
    m_placedColumns = columns;
    for (QWidget *tile : std::as_const(m_tiles))
        m_gridLayout->removeWidget(tile);
    // A grid layout does not give up columns it once had. Going from 3 to 2, the third would keep
    // its stretch of 1 and leave a third of the width empty, so all are reset first.
    for (int column = 0; column < m_gridLayout->columnCount(); ++column)
        m_gridLayout->setColumnStretch(column, 0);
    for (int column = 0; column < columns; ++column)
        m_gridLayout->setColumnStretch(column, 1);
    // Fills row by row: with 3 columns, index 5 goes to row 5 / 3 = 1 and column 5 % 3 = 2.
    for (int index = 0; index < m_tiles.size(); ++index)
        m_gridLayout->addWidget(m_tiles.at(index), index / columns, index % columns);
}

void OffersScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_error->setGeometry(rect());
    // The tiles size their texts by the column count: a new count draws them anew.
    if (columnCount() != m_placedColumns)
        rebuildTiles();
}

QCoro::Task<void> OffersScreen::confirmDelete(Offer offer)
{
    // The page may be gone when the user answers; the pointer is then null and the answer is
    // dropped. `offer` is a parameter by value, so it survives the wait even if its tile has been
    // rebuilt.
    QPointer<OffersScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_dialogs;
    DeleteDialogRequest request{.noun = QStringLiteral("Angebot"), .article = QStringLiteral("das")};
    const bool confirmed = co_await dialogs->showDeleteDialog(this, request);
    if (confirmed && self)
        self->m_bloc.add(DeleteOfferOverview{offer});
}

QCoro::Task<void> OffersScreen::openEditor(std::optional<Offer> offer)
{
    // The callback may be a coroutine that reads its captures after it resumes, and those live in
    // the function object, not in the coroutine's frame. The local copy keeps them alive until the
    // editor is done, even if the page and `m_openEditor` are destroyed meanwhile.
    OpenEditor open = m_openEditor;
    co_await open(this, std::move(offer));
}

} // namespace offers
