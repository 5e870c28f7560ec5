#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QWidget>

#include "media_components/pdf_page.h"
#include "offer_repository/models/offer.h"

class DialogService;
class LoadingOverlay;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace offers {

class OfferBloc;

// The offers page: the shop's offers as tiles, page by page, each opening the editor, with the button
// for a new offer.
class OffersScreen : public QWidget {
    Q_OBJECT

public:
    // Opens the editor above `from` for `offer` (none: a new one) and completes when it was left.
    using OpenEditor = std::function<QCoro::Task<void>(QWidget *from, std::optional<Offer> offer)>;

    OffersScreen(OfferBloc &bloc, OpenEditor openEditor, std::shared_ptr<DialogService> dialogs,
                 BinaryDownloader download = {}, QWidget *parent = nullptr);

    // max(1, window width ÷ 500).
    int columnCount() const;
    static int columnsForWidth(int windowWidth);
    QList<QWidget *> tiles() const { return m_tiles; }
    QString pageText() const;

Q_SIGNALS:
    void settingsRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState();
    void rebuildTiles();
    void placeTiles();
    QCoro::Task<void> confirmDelete(Offer offer);
    QCoro::Task<void> openEditor(std::optional<Offer> offer);

    OfferBloc &m_bloc;
    OpenEditor m_openEditor;
    std::shared_ptr<DialogService> m_dialogs;
    BinaryDownloader m_download;
    QPushButton *m_pageButton = nullptr;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QLabel *m_error = nullptr;
    LoadingOverlay *m_busy = nullptr;
    QList<QWidget *> m_tiles;
    std::optional<QList<Offer>> m_shownOffers;
    int m_placedColumns = 0;
};

} // namespace offers
