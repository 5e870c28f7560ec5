#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include "navigation/session_holders.h"
#include "part_repository/models/individual_part.h"

class ContainerIconButton;
class CustomAppBar;
class CustomTextField;
class LoadingOverlay;
class QGridLayout;
class QLabel;
class QScrollArea;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace parts {

class PartDetailsBloc;

// The details of a product (master data, stock, prices and its pieces, available or used) or of a
// supplier's delivery note (its data, its PDF and every piece it brought).
class PartDetailsScreen : public QWidget {
    Q_OBJECT

public:
    PartDetailsScreen(PartDetailsBloc &bloc, std::shared_ptr<DialogService> dialogs, store::StoreBloc *store,
                      QWidget *parent = nullptr);

    QTableWidget *piecesTable() const { return m_table; }
    // "2 / 2": the page shown and the number of pages.
    static QString pageLabel(int offset, qint64 documentCount);
    // What "Genutzt in" says of a piece.
    static QString usedInText(const IndividualPart &piece);
    // Tile columns for a page `width` wide: one per whole 500, at least one.
    static int tileColumns(int width);

    QCoro::Task<void> editProduct();
    QCoro::Task<void> deleteProduct();
    QCoro::Task<void> deletePiece(IndividualPart piece);
    QCoro::Task<void> openUsedIn(IndividualPart piece);
    QCoro::Task<void> openDeliveryNoteOf(IndividualPart piece);
    void copyShortId(const QString &shortId);

Q_SIGNALS:
    void leaveRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState();
    void buildPiecesToolbar(QVBoxLayout *pieces);
    void buildPiecesTable(QVBoxLayout *pieces);
    void rebuildTiles();
    void rebuildTable();
    QWidget *tile(const QString &title, int icon, const QColor &colour, const QList<QPair<QString, QString>> &rows);

    PartDetailsBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    QPointer<store::StoreBloc> m_store;
    CustomAppBar *m_appBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_tiles = nullptr;
    QGridLayout *m_tileGrid = nullptr;
    int m_tileColumns = 0;
    QWidget *m_pieces = nullptr;
    QToolButton *m_archiveButton = nullptr;
    CustomTextField *m_search = nullptr;
    QLabel *m_heading = nullptr;
    QToolButton *m_pageButton = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_empty = nullptr;
    QPointer<LoadingOverlay> m_overlay;
};

} // namespace parts
