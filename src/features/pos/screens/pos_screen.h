#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include "components/unsaved_changes.h"
#include "features/pos/blocs/pos_state.h"
#include "features/pos/blocs/till_screen_logic.h"
#include "features/pos/screens/pos_listener.h"
#include "features/pos/screens/pos_services.h"

class AnimatedStatusIndicator;
class CustomTextField;
class LoadingOverlay;
class QLabel;
class QScrollArea;
class QStackedLayout;
class QToolButton;
class QVBoxLayout;

namespace pos {

class PosBloc;
class PositionsColumn;
namespace pos_ui {
class FittingScrollArea;
}

// The till page: the till column (status, actions, price entry, keypad), the catalogue of parts and
// second-hand devices, and the receipt column. Keys typed anywhere on the page (but in the search
// field) reach the price entry, and a hand scanner's bursts become scans.
//
// Leaving the page with lines in the cart asks first, as an editor does before it drops typed changes:
// the sale's transaction is cancelled when the page goes. While a charged card waits for its receipt,
// the page says so and is not left.
class Pos : public QWidget, public UnsavedChangesSource {
    Q_OBJECT

public:
    Pos(PosBloc &bloc, PosScreenServices services, QWidget *parent = nullptr);

    bool hasUnsavedChanges() const override;
    std::optional<QString> discardExplanation() const override;
    bool refusesLeaving() override;
    // Quitting settles the sale in the till's own closing work.
    bool asksWhenWindowCloses() const override { return false; }

    PositionsColumn *positionsColumn() const { return m_column; }

    // The part tiles' availability as shown, by part number (for tests and the benchmark).
    QHash<QString, int> shownAvailability() const;
    int shownTileCount() const;

    void addPart(const Part &part);
    void addBoughtDevice(const BoughtDevice &device);
    void startDay();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onState();
    void renderTill(const PosState &state);
    void renderCatalogue(const PosState &state);
    void renderParts(const PosState &state);
    void renderDevices(const PosState &state);
    void addPartTile(const Part &part, QVBoxLayout *batch);
    void addPendingPartTiles();
    void showAvailability(const PosState &state);
    QVBoxLayout *openTileBatch();
    void appendTile(QVBoxLayout *batch, QWidget *tile, QLabel *availability);
    QWidget *buildTillColumn();
    QToolButton *buildTillMenu(QWidget *till);
    void addTillButtons(QWidget *till, QVBoxLayout *tillLayout);
    QWidget *buildCatalogueColumn();
    void clearTiles();
    QCoro::Task<void> addPartFlow(Part part);
    QCoro::Task<void> startDayFlow();
    QCoro::Task<void> closeTerminalDay();
    PosUser user() const;

    QPointer<PosBloc> m_bloc;
    // The window the page was last shown in: it stays when the page is left, and tells what the till
    // still has to say then (a receipt whose print failed).
    std::shared_ptr<QPointer<QWidget>> m_shownIn = std::make_shared<QPointer<QWidget>>();
    PosScreenServices m_services;
    till_screen::ScannerKeyBuffer m_scanner;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_page = nullptr;
    TillLoadingScreen m_loading;
    LoadingOverlay *m_overlay = nullptr;
    LoadingOverlay *m_terminalDayOverlay = nullptr; // while the card terminal closes its day
    QLabel *m_banner = nullptr;
    HeldCardBanner *m_heldCard = nullptr; // while a charged card waits for its receipt
    QLabel *m_tillLine = nullptr;
    AnimatedStatusIndicator *m_printer = nullptr;
    AnimatedStatusIndicator *m_terminal = nullptr;
    QLabel *m_price = nullptr;
    QLabel *m_partsTab = nullptr;
    QLabel *m_devicesTab = nullptr;
    CustomTextField *m_search = nullptr;
    QScrollArea *m_list = nullptr;
    QVBoxLayout *m_tiles = nullptr;
    QWidget *m_listBusy = nullptr;
    pos_ui::FittingScrollArea *m_work = nullptr; // the till column and the catalogue
    PositionsColumn *m_column = nullptr;

    // What the catalogue shows, to redraw only what changed.
    std::optional<bool> m_shownTab;
    std::optional<QList<Part>> m_shownParts;
    QString m_shownQuery;
    std::optional<QList<BoughtDevice>> m_shownDevices;
    QList<QWidget *> m_tileWidgets;
    QList<QLabel *> m_availabilityLabels; // per part tile, null for services
    QList<int> m_availability;            // as shown, per tile
    bool m_tilesPending = false;          // `m_shownParts` has parts whose tiles are still to be built
};

// The till page of the home screen with a fresh PosBloc from `services.makeBloc`, signed in at once;
// the page owns the till and closes it when it goes.
QWidget *buildPosPage(PosScreenServices services);

} // namespace pos
