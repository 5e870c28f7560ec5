#pragma once

#include <optional>
#include <utility>

#include <QFont>
#include <QHash>
#include <QWidget>

#include "components/list_page.h"
#include "core/utils/german_noun.h"

class BusyIndicator;
class ContainerIconButton;
class CustomTextField;
class ListPageModel;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTableView;
class QToolButton;
class QVBoxLayout;
class ShadowBox;

struct DataTableOptions {
    GermanNoun noun{};                   // the records: the title, count, search hint, add button, empty text
    std::optional<QString> title{};      // heading; absent: the plural
    std::optional<QString> addText{};    // noun on the add button; absent: the singular
    std::optional<QString> filterText{}; // put before the plural in the count ("Offene", "Alle")
    std::optional<QString> emptyHint{};  // grey line under the empty-list message
    bool backButton = false;             // reached from the settings page
    bool hideCsvActions = false;
    bool showSelectionColumn = false; // a leading check box column
    bool admin = false;               // the signed-in user may export and import
    bool narrowLayout = false;        // fixed when the view is created
};

// The paged list view of every list page: a header row with title and actions, an optional search
// panel, optional statistic tiles, and a panel with the count, a pager and the records (a table on the
// desktop layout, cards on the narrow one). It owns no data and sends no requests: it reads the page
// through `ListPage` and calls its actions. Call `refresh` after every change of the page's state.
class CustomDataTable : public QWidget {
    Q_OBJECT

public:
    // Below this height the figure cards give their room to the list.
    static constexpr int statisticsMinimumHeight = 600;

    CustomDataTable(ListPage &page, DataTableOptions options, QWidget *parent = nullptr);
    ~CustomDataTable() override;

    // Reads the page again and redraws.
    void refresh();
    // Refreshes whenever `sender` emits `signal` (a holder's stateChanged).
    template <typename Sender, typename Signal> void refreshOn(Sender *sender, Signal signal)
    {
        connect(sender, signal, this, &CustomDataTable::refresh);
    }

    void setAdmin(bool admin);
    // The statistic tiles show only once the shop's statistics are loaded.
    void setStatisticsAvailable(bool available);
    // The view takes ownership of these elements.
    void addFilterWidget(QWidget *widget);
    void addExtraButton(QWidget *widget);
    void addStatisticWidget(QWidget *widget);

    // The word before the plural in the count line ("Offene", "Alle") and the grey line under the
    // empty-list message; none removes them.
    void setFilterText(const std::optional<QString> &text);
    void setEmptyHint(const std::optional<QString> &hint);

    QString searchText() const;
    const DataTableOptions &options() const { return m_options; }

    static QString pageCounterText(const ListPageState &state);

Q_SIGNALS:
    // The back arrow or, on the narrow layout, the menu icon: the home screen shows the settings.
    void settingsRequested();

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader(QVBoxLayout *layout);
    void buildSearchPanel(QVBoxLayout *layout);
    void buildListPanel(QVBoxLayout *layout);
    void buildEmptySlot();
    void restyle();
    void updateCsvButtons();
    void updateStatistics();
    void rebuildIndexWidgets();
    std::pair<int, int> rowsInView() const;
    void buildCellWidgets(int first, int last);
    void setHoveredRow(int row);
    int fitWidth() const;
    void fitColumns();
    int textWidth(const QString &text, bool bold);
    int headingWidth(int column);
    void rebuildCards();
    void placeEmptySlot();
    void tapRecord(int record);
    void goBack();
    void goForward();
    void goFirst();
    void reload();

    ListPage &m_page;
    DataTableOptions m_options;
    bool m_statisticsAvailable = false;
    bool m_marginPending = false; // the rows around the view are built in a later turn
    ListPageState m_state;
    QFont m_measuredFont;                // the table's font the widths below were measured in
    QHash<QString, int> m_textWidths[2]; // plain and bold
    QFont m_headingFont;                 // the heading's font the widths below were measured in
    QHash<QString, int> m_headingWidths; // by heading
    int m_fittedWidth = -1;              // the width the columns were last fitted to
    bool m_fitting = false;

    QHBoxLayout *m_headerActions = nullptr;
    QToolButton *m_leadingButton = nullptr;
    QLabel *m_title = nullptr;
    ContainerIconButton *m_exportButton = nullptr;
    ContainerIconButton *m_importButton = nullptr;
    ContainerIconButton *m_reloadButton = nullptr;
    ContainerIconButton *m_addButton = nullptr;
    QScrollArea *m_statisticScroll = nullptr;
    QHBoxLayout *m_statisticLayout = nullptr;
    int m_statisticCount = 0;
    ShadowBox *m_searchPanel = nullptr;
    CustomTextField *m_searchField = nullptr;
    QHBoxLayout *m_filterLayout = nullptr;
    ContainerIconButton *m_resetButton = nullptr;
    ShadowBox *m_listPanel = nullptr;
    QLabel *m_countLabel = nullptr;
    QToolButton *m_previousButton = nullptr;
    QToolButton *m_counterButton = nullptr;
    QToolButton *m_nextButton = nullptr;
    QTableView *m_table = nullptr;
    ListPageModel *m_model = nullptr;
    QWidget *m_emptySlot = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QLabel *m_emptyHintLabel = nullptr;
    BusyIndicator *m_busy = nullptr;
    QScrollArea *m_cardScroll = nullptr;
    QVBoxLayout *m_cardLayout = nullptr;
};
