// Renders every kit element offscreen in light and dark mode into PNG files, for looking at them:
//   components_tests -gallery component [folder]   (default /tmp/morvantis-grabs)
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

#include "components/animated_status_indicator.h"
#include "components/color_picker_dialog.h"
#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_data_cell.h"
#include "components/custom_data_table.h"
#include "components/custom_dialog.h"
#include "components/custom_list_tile.h"
#include "components/custom_text_field.h"
#include "components/delete_dialog.h"
#include "components/display_elements.h"
#include "components/flush_bar.h"
#include "components/gradient_background.h"
#include "components/hover_price_box.h"
#include "components/loading_overlay.h"
#include "components/option_component.h"
#include "components/settings_grid.h"
#include "components/style.h"
#include "components/theme.h"
#include "support/run_until_idle.h"
#include "support/settled_picture.h"
#include "support/test_main.h"
#include "support/widget_gallery.h"

namespace {

// Holds one sample record. The texts reach the table as written here; the number alone is
// formatted, by GalleryPage::formatMoney.
struct Customer {
    QString number;
    QString name;
    QString city;
    QString phone;
    double revenue;
};

// Serves fixed sample records to the tables. The functions below set the public fields before they
// build a CustomDataTable from the page, and they delete that table while the page, a local
// variable, is still alive. Keep this order, since the table works on the page it was given.
class GalleryPage : public ListPage {
public:
    // The rows of the page in view, not the whole list; total gives the size of that.
    QList<Customer> records;
    // Reported apart from records, so a long list needs no long sample: a total of 57 with five
    // records makes the pager count 3 pages of 25.
    int total = 0;
    bool loading = false;
    bool selectable = false;
    // Holds indexes into records, not customer numbers: {1} marks the second sample customer.
    QSet<int> selected;

    // The members are filled by position: offset, total, search text, loading. The offset stays 0,
    // so the pictures show the first page with an empty search.
    ListPageState listState() const override { return {0, total, {}, loading}; }
    int recordCount() const override { return static_cast<int>(records.size()); }
    // The headings pair with the result of cells() by position. A column added here needs a cell
    // at the same place there.
    QStringList dataColumns() const override
    {
        return {QStringLiteral("Nr."),     QStringLiteral("Name"),   QStringLiteral("Ort"),
                QStringLiteral("Telefon"), QStringLiteral("Umsatz"), QStringLiteral("Aktionen")};
    }
    // The index must lie between 0 and recordCount() - 1, because QList::at does not accept one
    // outside the list.
    QList<TableCell> cells(int record) const override
    {
        const Customer &c = records.at(record);
        TableCell actions;
        // The lambda captures nothing, so it may run after this call has returned and its
        // references are gone. The colours are read when the button is built, not when the cell is
        // described. The parent that is handed in owns the button.
        actions.widget = [](QWidget *parent) {
            auto *button = new ContainerIconButton({.icon = IconKind::deleteForever,
                                                    .background = panelColor(),
                                                    .foreground = themeColors().error,
                                                    .verticalPadding = 4,
                                                    .horizontalPadding = 6},
                                                   parent);
            return button;
        };
        // One cell for each heading, in the same order. The action cell comes last and has a
        // widget instead of a text.
        return {{.text = c.number, .bold = true}, {.text = c.name}, {.text = c.city}, {.text = c.phone},
                {.text = formatMoney(c.revenue)}, actions};
    }
    // Formats with two decimals and swaps the point for a comma; thousands are not grouped. 1234.5
    // becomes "1234,50 €" and 15890.0 becomes "15890,00 €". QString::number ignores the system's
    // locale, so there is a point to replace on each machine.
    static QString formatMoney(double value)
    {
        return QString::number(value, 'f', 2).replace(u'.', u',') + QStringLiteral(" €");
    }
    std::optional<QColor> rowColor(int record) const override
    {
        // The third record gets a translucent amber fill, with alpha 60 of 255, so that a coloured
        // row stands among plain ones. The choice goes by position: reordering the sample
        // customers colours another one.
        if (record == 2)
            return QColor(255, 193, 7, 60);
        return std::nullopt;
    }
    bool isSelected(int record) const override { return selected.contains(record); }
    // Paging and adding do nothing here, since the pictures are taken without a click on the
    // table.
    void changePage(int, const QString &) override {}
    void addElement(std::optional<int>) override {}
    // Without a query the table builds no search panel, and the pictures would lack it.
    bool hasQuery() const override { return true; }
    // Follows a field because just one of the tables, the filled one, is meant to show selection.
    bool hasSelect() const override { return selectable; }
    // Offering export and import is not enough to show their buttons: the table also wants an
    // admin and the wide layout.
    bool hasCsvExport() const override { return true; }
    bool hasCsvImport() const override { return true; }
};

// The order matters to the pictures: index 1 is the selected row of the filled table and index 2
// the coloured one. The values cover umlauts, a longer company name and a revenue of zero. Callers
// that set a total of 5 rely on there being five records.
QList<Customer> sampleCustomers()
{
    return {{QStringLiteral("K-1001"), QStringLiteral("Anna Becker"), QStringLiteral("Köln"),
             QStringLiteral("0221 123456"), 1234.5},
            {QStringLiteral("K-1002"), QStringLiteral("Jonas Hoffmann"), QStringLiteral("Düsseldorf"),
             QStringLiteral("0211 98765"), 89.9},
            {QStringLiteral("K-1003"), QStringLiteral("Müller Elektronik GmbH"), QStringLiteral("Essen"),
             QStringLiteral("0201 555010"), 15890.0},
            {QStringLiteral("K-1004"), QStringLiteral("Sophie Wagner"), QStringLiteral("Bonn"),
             QStringLiteral("0228 44332"), 0.0},
            {QStringLiteral("K-1005"), QStringLiteral("Lukas Schäfer"), QStringLiteral("Aachen"),
             QStringLiteral("0241 77889"), 420.0}};
}

// Returns a window without a parent, so the caller has to delete it. The size is set before the
// caller adds a layout and shows it, so the elements are laid out for the picture's final size.
QWidget *page(int width, int height)
{
    auto *w = new QWidget;
    w->setAutoFillBackground(true);
    w->resize(width, height);
    return w;
}

// Puts a text field into each of its states on one page: untouched, failed validation, prefilled,
// hidden, disabled, with chips and with several lines.
void textFields()
{
    QWidget *w = page(760, 900);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(30, 10, 30, 30);
    // Required and empty like the city field below, but not validated, so it shows the hint and
    // description of an untouched field.
    auto *name = new CustomTextField({.label = QStringLiteral("Name"),
                                      .required = true,
                                      .description = QStringLiteral("Vor- und Nachname des Kunden"),
                                      .hintText = QStringLiteral("Max Mustermann")});
    layout->addWidget(name);
    auto *note = new CustomTextField({.label = QStringLiteral("Kurznotiz"), .maxLength = 10});
    // The text has 11 characters against a maxLength of 10. It has to be set before validate(),
    // which would otherwise judge an empty field.
    note->setText(QStringLiteral("Elf Zeichen"));
    note->validate();
    layout->addWidget(note);
    auto *city = new CustomTextField({.label = QStringLiteral("Ort"), .required = true});
    // Validating while the field is still empty brings out the state of a missing required value.
    city->validate();
    layout->addWidget(city);
    auto *price = new CustomTextField(
        {.label = QStringLiteral("Preis"), .keyboardType = CustomKeyboardType::decimal, .width = 220});
    // The decimal sample is written with a comma, as the German texts around it.
    price->setText(QStringLiteral("12,50"));
    layout->addWidget(price);
    auto *password = new CustomTextField({.label = QStringLiteral("SMTP-Passwort"),
                                          .keyboardType = CustomKeyboardType::password,
                                          .obscureText = true,
                                          .revealToggle = true});
    password->setText(QStringLiteral("geheim123"));
    layout->addWidget(password);
    auto *disabled = new CustomTextField({.label = QStringLiteral("Kundennummer"), .enabled = false});
    // Disabling a field keeps out the user, not the program: its text is still set from code.
    disabled->setText(QStringLiteral("K-1001"));
    layout->addWidget(disabled);
    // The parameter of the suggestion coroutine is taken by value, so its copy lives in the
    // coroutine's frame; a reference could dangle after a suspension. The source answers with an
    // empty result, because the chips are set directly below.
    auto *chips = new CustomTextField({.label = QStringLiteral("Geräte"),
                                       .multiSelect = true,
                                       .suggestions = [](QString) -> QCoro::Task<SuggestionResult> {
                                           co_return {};
                                       }});
    chips->setChips({{QStringLiteral("iPhone 13"), {}}, {QStringLiteral("Galaxy S21"), {}}});
    layout->addWidget(chips);
    auto *multi = new CustomTextField({.label = QStringLiteral("Fehlerbeschreibung"),
                                       .keyboardType = CustomKeyboardType::multiline,
                                       .maxLength = 200});
    // The line break is part of the sample, to show the field with more than one line. At 102
    // characters the text stays under the limit of 200.
    multi->setText(QStringLiteral(
        "Display gesprungen, Touch reagiert im unteren Drittel nicht mehr.\nAkku hält nur noch einen halben Tag."));
    layout->addWidget(multi);
    // The stretch takes the height left over, so the fields keep their own heights at the top
    // instead of being spread over the page.
    layout->addStretch();
    w->show();
    gallery::save(w, QStringLiteral("text-fields"));
    // Deleting the page deletes the elements in its layout too; none of them may be deleted on its
    // own before.
    delete w;
}

// Catches the suggestion list while it is open. That takes a fixed order: show the window, make it
// active, focus the input, let the suggestions arrive, move onto an entry, and then save.
void suggestions()
{
    QWidget *w = page(560, 420);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(30, 10, 30, 30);
    // The delete and create callbacks have empty bodies. They are given so that the field counts
    // as one that offers both actions, and nothing has to happen when they run.
    auto *field =
        new CustomTextField({.label = QStringLiteral("Kunde"),
                             .required = true,
                             .allowNone = true,
                             .suggestions = [](QString) -> QCoro::Task<SuggestionResult> {
                                 // The 3 agrees with the number of items that follow; change both
                                 // together. Each item pairs the text shown with a number of its
                                 // own.
                                 co_return SuggestionResult{3,
                                                            {{QStringLiteral("K-1001 Anna Becker"), 1},
                                                             {QStringLiteral("K-1002 Jonas Hoffmann"), 2},
                                                             {QStringLiteral("K-1003 Müller Elektronik GmbH"), 3}}};
                             },
                             .onDeleteSuggestion = [](SuggestionItem) -> QCoro::Task<void> { co_return; },
                             .onCreate =
                                 [] {
                                 }});
    layout->addWidget(field);
    layout->addStretch();
    w->show();
    // Qt gives keyboard focus to widgets of the active window. Offscreen no window manager
    // activates one, so it is done by hand before the field asks for focus.
    QApplication::setActiveWindow(w);
    field->focusInput();
    // The suggestions come from a coroutine, so the event loop needs its turns before the arrow
    // key is pressed; without entries the key would have nothing to move to.
    runUntilIdle();
    // The key goes to the inner input, because QTest delivers it to exactly the widget it is
    // given.
    QTest::keyClick(field->inputWidget(), Qt::Key_Down);
    gallery::save(w, QStringLiteral("suggestions"));
    delete w;
}

// Collects the app bar, buttons, number pad, payment choices, status indicators, price boxes and
// statistics cards on one page, each in the variants that look different.
void buttons()
{
    QWidget *w = page(900, 760);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(24, 0, 24, 24);
    layout->setSpacing(16);
    auto *bar = new CustomAppBar(QStringLiteral("Auftrag 2024-0815"));
    // Swaps the usual pair of colours, with onPrimary as the fill and primary as the text, so the
    // button stands out on the bar.
    auto *save = new ContainerIconButton({.text = QStringLiteral("Auftrag"),
                                          .saveIcon = true,
                                          .saveSuffix = true,
                                          .background = themeColors().onPrimary,
                                          .foreground = themeColors().primary,
                                          .verticalPadding = 5});
    bar->setButton(save);
    auto *print = new QLabel;
    // A pixmap has its colour drawn in, so the icon is made in onPrimary, the colour the button
    // beside it uses as its fill.
    print->setPixmap(kitPixmap(IconKind::print, themeColors().onPrimary, 24));
    bar->addAction(print);
    layout->addWidget(bar);

    auto *row = new QHBoxLayout;
    row->addWidget(new ContainerIconButton(QStringLiteral("Kunde anlegen")));
    row->addWidget(new ContainerIconButton({.text = QStringLiteral("Kunde"), .saveIcon = true, .saveSuffix = true}));
    row->addWidget(new ContainerIconButton({.text = QStringLiteral("Gesperrt"), .enabled = false}));
    row->addWidget(new ContainerIconButton({.text = QStringLiteral("Klein"), .icon = IconKind::print, .small = true}));
    // A fixed red instead of a theme colour: this button keeps the same fill in light and dark
    // mode.
    row->addWidget(
        new ContainerIconButton({.text = QStringLiteral("Löschen"), .background = QColor(0xd3, 0x2f, 0x2f)}));
    // An icon without text, so the tooltip is what tells the user the button's purpose.
    row->addWidget(new ContainerIconButton({.tooltip = QStringLiteral("Neu laden"),
                                            .icon = IconKind::update,
                                            .background = shadowBoxFill(),
                                            .foreground = themeColors().primary,
                                            .verticalPadding = 8,
                                            .horizontalPadding = 10}));
    row->addStretch();
    layout->addLayout(row);

    auto *row2 = new QHBoxLayout;
    auto *numpad = new QWidget;
    auto *grid = new QGridLayout(numpad);
    grid->setSpacing(4);
    // The order is that of the grid, row by row from the top left: three rows of digits, then the
    // comma and the zero.
    const QStringList keys = {QStringLiteral("7"), QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("4"),
                              QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("1"), QStringLiteral("2"),
                              QStringLiteral("3"), QStringLiteral(","), QStringLiteral("0")};
    // i / 3 is the row and i % 3 the column. The comma at index 9 lands in row 3, column 0, and
    // the zero at index 10 in row 3, column 1, which leaves column 2 for the backspace below. One
    // more key in the list would land on that same place.
    for (int i = 0; i < keys.size(); ++i)
        grid->addWidget(new NumpadButton(keys.at(i)), i / 3, i % 3);
    grid->addWidget(new NumpadButton(QString(), IconKind::backspace), 3, 2);
    // A fixed size keeps the pad's keys from growing with the height of the column beside it.
    numpad->setFixedSize(240, 280);
    row2->addWidget(numpad);
    auto *column = new QVBoxLayout;
    auto *methods = new QHBoxLayout;
    auto *cash = new PaymentMethod(IconKind::cash, QStringLiteral("Bar"));
    auto *card = new PaymentMethod(IconKind::creditCard, QStringLiteral("Karte"));
    auto *transfer = new PaymentMethod(IconKind::receipt, QStringLiteral("Überweisung"));
    // All three are told the same chosen title and each compares it with its own, so just the card
    // method, titled "Karte", is the chosen one.
    for (auto *m : {cash, card, transfer}) {
        m->setSelectedTitle(QStringLiteral("Karte"));
        methods->addWidget(m);
    }
    methods->addStretch();
    column->addLayout(methods);
    auto *types = new QHBoxLayout;
    auto *t1 = new PaymentTypeBox(IconKind::cash, QStringLiteral("Barzahlung"));
    auto *t2 = new PaymentTypeBox(IconKind::creditCard, QStringLiteral("EC-Karte"));
    // The same idea with two boxes: both hear "Barzahlung", which is the title of the first.
    t1->setSelectedType(QStringLiteral("Barzahlung"));
    t2->setSelectedType(QStringLiteral("Barzahlung"));
    types->addWidget(t1);
    types->addWidget(t2);
    types->addWidget(new PosPaymentButton(IconKind::cash, QStringLiteral("Bar bezahlen")));
    types->addWidget(new PosPaymentButton(IconKind::creditCard, QStringLiteral("Mit Karte bezahlen")));
    types->addStretch();
    column->addLayout(types);
    auto *indicators = new QHBoxLayout;
    AnimatedStatusIndicator::Options options{.unknownLabel = QStringLiteral("Drucker wird geprüft..."),
                                             .yesLabel = QStringLiteral("Verbunden"),
                                             .noLabel = QStringLiteral("Nicht erreichbar")};
    // One indicator for each state, built from the same options, so the three labels can be
    // compared side by side.
    indicators->addWidget(new AnimatedStatusIndicator(options, AnimatedStatusIndicator::State::unknown));
    indicators->addWidget(new AnimatedStatusIndicator(options, AnimatedStatusIndicator::State::yes));
    indicators->addWidget(new AnimatedStatusIndicator(options, AnimatedStatusIndicator::State::no));
    indicators->addStretch();
    column->addLayout(indicators);
    auto *prices = new QHBoxLayout;
    // The four boxes cover a plain price, a price of zero, a hidden one and a disabled one.
    prices->addWidget(priceBox(149.0, {.title = QStringLiteral("Reparatur")}));
    prices->addWidget(priceBox(0.0, {.title = QStringLiteral("Rabatt")}));
    prices->addWidget(priceBox(89.5, {.hidden = true, .title = QStringLiteral("Einkauf")}));
    prices->addWidget(priceBox(1234.5, {.enabled = false, .title = QStringLiteral("Gesperrt")}));
    prices->addStretch();
    column->addLayout(prices);
    column->addStretch();
    // The factor 1 hands this column the width that the fixed number pad leaves.
    row2->addLayout(column, 1);
    layout->addLayout(row2);

    auto *cards = new QHBoxLayout;
    // The two cards show the two ways of writing a number: 1234.5 as an amount in euros and 42.0
    // as a whole number.
    cards->addWidget(new StatisticsCard({.title = QStringLiteral("Umsatz"),
                                         .value = 1234.5,
                                         .euro = true,
                                         .color = QColor(0x2e, 0x7d, 0x32),
                                         .icon = IconKind::euro,
                                         .tooltip = QStringLiteral("Summe aller Rechnungen")}));
    cards->addWidget(new StatisticsCard({.title = QStringLiteral("Offene Aufträge"),
                                         .value = 42.0,
                                         .wholeNumber = true,
                                         .color = themeColors().primary,
                                         .icon = IconKind::build}));
    cards->addStretch();
    layout->addLayout(cards);
    layout->addStretch();
    w->show();
    gallery::save(w, QStringLiteral("buttons"));
    delete w;
}

// Shows the elements that lay out a title with a value, a switch, a choice or a price.
void tiles()
{
    QWidget *w = page(760, 820);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(24, 16, 24, 24);
    auto *info = new QWidget;
    auto *infoLayout = new QVBoxLayout(info);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    infoLayout->addWidget(new TitleAndValue(QStringLiteral("Artikelnummer"), QStringLiteral("SKU-4711-BLK")));
    // Gets a long text and a shorter one that is its beginning; the row above passes a single
    // value for comparison.
    infoLayout->addWidget(new TitleAndValue(QStringLiteral("Lagerort"),
                                            QStringLiteral("Regal 4, Fach 12, hinter den Ersatzakkus der Serie X"),
                                            QStringLiteral("Regal 4, Fach 12")));
    layout->addWidget(
        new IconContainer(QColor(0x7e, 0x57, 0xc2), IconKind::inventory, QStringLiteral("Bestand"), info));
    // Made without a parent and handed to the list tile below, which is told through
    // trailingIsSwitch what kind of element it gets.
    auto *toggle = new QCheckBox;
    toggle->setChecked(true);
    layout->addWidget(new CustomListTile({.icon = IconKind::print,
                                          .title = QStringLiteral("Bon automatisch drucken"),
                                          .heading = QStringLiteral("Drucker"),
                                          .description = QStringLiteral("Nach jedem Verkauf einen Bon drucken."),
                                          .trailingIsSwitch = true},
                                         toggle));
    // The values count from firstValue, so with a first value of 1 the selected value 2 stands for
    // the second entry, "Modern". Changing one number without the other moves the choice.
    layout->addWidget(new CustomListTileList(
        {.entries = {QStringLiteral("Klassisch"), QStringLiteral("Modern"), QStringLiteral("Kompakt")},
         .selectedValue = 2,
         .heading = QStringLiteral("Rechnungsstil"),
         .description = QStringLiteral("Aussehen der erzeugten Dokumente."),
         .firstValue = 1}));
    auto *cellRow = new QHBoxLayout;
    auto *cellA = new CustomDataCell(new QLabel(QStringLiteral("Displaytausch")));
    cellA->setPadding(12);
    cellA->setFlex(1);
    auto *cellB = new CustomDataCell(new QLabel(QStringLiteral("Mit Rahmen")));
    cellB->setPadding(12);
    cellB->setBorderColor(themeColors().secondary);
    // The first cell takes the spare width of the row; the second, with the border, keeps the
    // width it asks for.
    cellRow->addWidget(cellA, 1);
    cellRow->addWidget(cellB);
    layout->addLayout(cellRow);
    // Prices are handed over as finished texts. The first option has a regular price beside its
    // lower price; the second has none and is selected instead.
    layout->addWidget(new OptionComponent({.description = QStringLiteral("Originalteil statt Nachbau"),
                                           .price = QStringLiteral("49,00"),
                                           .regularPrice = QStringLiteral("59,00")},
                                          true));
    layout->addWidget(new OptionComponent(
        {.description = QStringLiteral("Schutzglas"), .price = QStringLiteral("19,90"), .selected = true}, false));
    layout->addStretch();
    w->show();
    gallery::save(w, QStringLiteral("tiles"));
    delete w;
}

void settingsGrid()
{
    QList<SettingsGridTile> list;
    // The descriptions differ in length on purpose of comparison: the one on backups needs far
    // more room than its neighbours, which shows how the tiles cope with unequal texts.
    const QList<std::tuple<QString, QString, IconKind>> entries = {
        {QStringLiteral("Allgemein"), QStringLiteral("Shopdaten, Briefkopf und Logo"), IconKind::store},
        {QStringLiteral("Mitarbeiter"), QStringLiteral("Zugänge, Rechte und Arbeitsverträge der Mitarbeiter"),
         IconKind::people},
        {QStringLiteral("Kassen"), QStringLiteral("Kassen, Drucker und Kartenterminals"), IconKind::cash},
        {QStringLiteral("Kalender"), QStringLiteral("Öffentlicher Buchungskalender"), IconKind::calendar},
        {QStringLiteral("Datensicherung"),
         QStringLiteral("Sicherungen herunterladen und wiederherstellen. Eine Sicherung enthält alle Aufträge, Kunden "
                        "und Einstellungen."),
         IconKind::download},
        {QStringLiteral("Arbeitsplatz"), QStringLiteral("Einstellungen dieses Arbeitsplatzes"), IconKind::settings},
    };
    // The tiles differ in title, description and icon; the remaining members get the same values
    // for each of them.
    for (const auto &[title, description, icon] : entries)
        list.append({title, description, icon, nullptr, 10, {}});
    QWidget *w = page(1640, 520);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->addWidget(new SettingsGrid(list));
    layout->addStretch();
    w->show();
    gallery::save(w, QStringLiteral("settings-grid"));
    delete w;
}

// Takes four pictures of the table: filled, empty, loading and narrow. Each one has its own page,
// declared before its table and still alive when the table is deleted.
void dataTables()
{
    GalleryPage filled;
    filled.records = sampleCustomers();
    filled.total = 57;
    filled.selectable = true;
    // With record 1 selected and record 2 coloured by rowColor(), one picture holds plain,
    // selected and coloured rows.
    filled.selected = {1};
    // The dative is given because "Kunde" changes in it, as in the search hint "Suche nach einem
    // Kunden". The filter word goes in front of the plural, so the count reads "Alle Kunden (57)".
    auto *table = new CustomDataTable(filled, {.noun = {.singular = QStringLiteral("Kunde"),
                                                        .plural = QStringLiteral("Kunden"),
                                                        .dativeSingular = QStringLiteral("Kunden")},
                                               .filterText = QStringLiteral("Alle"),
                                               .showSelectionColumn = true,
                                               .admin = true});
    auto *statistics = new StatisticsCard({.title = QStringLiteral("Umsatz"),
                                           .value = 17734.4,
                                           .euro = true,
                                           .color = QColor(0x2e, 0x7d, 0x32),
                                           .icon = IconKind::euro});
    table->addStatisticWidget(statistics);
    table->addStatisticWidget(new StatisticsCard({.title = QStringLiteral("Kunden"),
                                                  .value = 57,
                                                  .wholeNumber = true,
                                                  .color = themeColors().secondary,
                                                  .icon = IconKind::people}));
    // Without this call the row with the statistics cards stays hidden, although the cards have
    // been added.
    table->setStatisticsAvailable(true);
    auto *filter = new ContainerIconButton({.text = QStringLiteral("Nur Firmen"),
                                            .background = panelColor(),
                                            .foreground = themeColors().onSurface,
                                            .small = true,
                                            .verticalPadding = 9,
                                            .horizontalPadding = 16});
    table->addFilterWidget(filter);
    table->setAutoFillBackground(true);
    table->resize(1280, 820);
    table->show();
    gallery::save(table, QStringLiteral("table"));
    delete table;

    // Left as constructed: no records, a total of 0 and not loading, which is what makes the table
    // show its empty text and not its busy indicator.
    GalleryPage empty;
    auto *emptyTable = new CustomDataTable(empty, {.noun = {.gender = GermanNoun::Gender::feminine,
                                                            .singular = QStringLiteral("Rechnung"),
                                                            .plural = QStringLiteral("Rechnungen")},
                                                   .emptyHint = QStringLiteral("Lege die erste Rechnung an."),
                                                   .backButton = true});
    emptyTable->setAutoFillBackground(true);
    emptyTable->resize(1100, 560);
    emptyTable->show();
    gallery::save(emptyTable, QStringLiteral("table-empty"));
    delete emptyTable;

    GalleryPage loading;
    // Also without records, but marked as loading, so the busy indicator takes the place of the
    // empty text.
    loading.loading = true;
    auto *loadingTable = new CustomDataTable(loading, {.noun = {.singular = QStringLiteral("Kunde"),
                                                                .plural = QStringLiteral("Kunden"),
                                                                .dativeSingular = QStringLiteral("Kunden")}});
    loadingTable->setAutoFillBackground(true);
    loadingTable->resize(1100, 500);
    loadingTable->show();
    gallery::save(loadingTable, QStringLiteral("table-loading"));
    delete loadingTable;

    // In the narrow layout the records become cards without the action column, and the export and
    // import buttons stay hidden even for an admin.
    GalleryPage narrow;
    narrow.records = sampleCustomers();
    narrow.total = 5;
    auto *narrowTable = new CustomDataTable(narrow, {.noun = {.singular = QStringLiteral("Kunde"),
                                                              .plural = QStringLiteral("Kunden"),
                                                              .dativeSingular = QStringLiteral("Kunden")},
                                                     .admin = true,
                                                     .narrowLayout = true});
    narrowTable->setAutoFillBackground(true);
    narrowTable->resize(420, 860);
    narrowTable->show();
    gallery::save(narrowTable, QStringLiteral("table-narrow"));
    delete narrowTable;
}

// The three dialogs share one page as their parent. Each is deleted before the next is shown, so
// no picture holds two of them.
void dialogs()
{
    QWidget *w = page(900, 600);
    w->show();
    auto *body = new DeleteDialog({.noun = QStringLiteral("Kasse"),
                                   .article = QStringLiteral("die"),
                                   .deleteReplacement = QStringLiteral("deaktivieren")});
    auto *dialog = new CustomDialog(body, w);
    dialog->show();
    gallery::save(dialog, QStringLiteral("delete-dialog"));
    delete dialog;

    auto *csv = new CustomDialog(new CsvImportConfirmationDialog(QStringLiteral("kunden.csv"), 120), w);
    csv->show();
    gallery::save(csv, QStringLiteral("csv-dialog"));
    delete csv;

    auto *picker = new ColorPickerDialog(QStringLiteral("Primärfarbe wählen"), QColor(0xff, 0x25, 0x63, 0xeb), w);
    picker->show();
    gallery::save(picker, QStringLiteral("color-picker"));
    delete picker;
    // The parent goes last: deleting it earlier would take a dialog with it, and the dialog's own
    // delete would then hit a freed object.
    delete w;
}

void feedback()
{
    QWidget *w = page(900, 520);
    auto *layout = new QVBoxLayout(w);
    layout->setContentsMargins(30, 30, 30, 30);
    auto *heading = new QLabel(QStringLiteral("Aufträge"));
    // The style derives its font from the one the label already has.
    heading->setFont(headingStyle.font(heading->font()));
    layout->addWidget(heading);
    layout->addWidget(new CustomTextField({.label = QStringLiteral("Suchtext")}));
    layout->addWidget(new ContainerIconButton(QStringLiteral("Auftrag anlegen")));
    layout->addStretch();
    w->show();
    // Both messages are shown before the picture is saved, so it holds a success and an error
    // together. The last argument, true, marks the second as an error.
    generateCustomFlushBar(w, QStringLiteral("Der Kunde wurde angelegt."), QStringLiteral("Gespeichert"))->show();
    generateCustomFlushBar(w, QStringLiteral("Fehler beim Laden der Aufträge: Keine Verbindung zum Server"),
                           QStringLiteral("Fehler"), true)
        ->show();
    gallery::save(w, QStringLiteral("flush-bars"));
    delete w;

    // The overlay gets a page of its own, so the messages of the first page are not under it.
    QWidget *busy = page(900, 520);
    auto *busyLayout = new QVBoxLayout(busy);
    busyLayout->setContentsMargins(30, 30, 30, 30);
    auto *title = new QLabel(QStringLiteral("Tagesabschluss"));
    title->setFont(headingStyle.font(title->font()));
    busyLayout->addWidget(title);
    busyLayout->addWidget(new CustomTextField({.label = QStringLiteral("Bargeld in der Kasse")}));
    busyLayout->addWidget(new ContainerIconButton(QStringLiteral("Abschluss starten")));
    busyLayout->addStretch();
    busy->show();
    auto *overlay = new LoadingOverlay(busy, QStringLiteral("Der Tagesabschluss wird erstellt..."));
    // A child made after its parent was shown stays hidden until it is shown itself, hence the
    // separate call. It is deleted with its parent.
    overlay->show();
    gallery::save(busy, QStringLiteral("loading-overlay"));
    delete busy;

    // The background stands without a page, so its own size is the size of the picture.
    auto *gradient = new GradientBackground(themeColors().primary, themeColors().secondary);
    gradient->resize(800, 500);
    gradient->show();
    gallery::save(gradient, QStringLiteral("gradient"));
    delete gradient;
}

} // namespace

namespace {

// Hands the drawing of all pictures to gallery::run as a callback. The callback may run more than
// once; the flag, captured by reference from this function, keeps the picture of the switched
// table to the first run.
int componentGallery(int argc, char **argv)
{
    bool switched = false;
    return gallery::run(argc, argv, [&switched] {
        if (!switched) {
            switched = true;
            // Built in light mode, then switched: what a running program shows after the shop's change.
            const bool dark = Theme::instance().isDark();
            GalleryPage page;
            page.records = sampleCustomers();
            page.total = 5;
            auto *table = new CustomDataTable(page, {.noun = {.singular = QStringLiteral("Kunde"),
                                                              .plural = QStringLiteral("Kunden"),
                                                              .dativeSingular = QStringLiteral("Kunden")},
                                                     .admin = true});
            table->setAutoFillBackground(true);
            table->resize(1100, 640);
            table->show();
            // Lets the table finish its pending layout and painting in the old colours, so that
            // the change below meets a table that is really on show.
            QApplication::processEvents();
            // Colours and mode both change under the existing table, which is not rebuilt or
            // refreshed by hand. Its picture shows whether each part follows the theme.
            Theme::instance().setShopColors(QColor(0x8e, 0x24, 0xaa), QColor(0xff, 0x98, 0x00));
            Theme::instance().setDarkMode(true);
            gallery::save(table, QStringLiteral("table-switched"));
            delete table;
            // The order matters: the reset puts the theme back as a whole, and the mode is set
            // after it so that the reset cannot undo it.
            Theme::instance().reset();
            Theme::instance().setDarkMode(dark);
        }
        textFields();
        suggestions();
        buttons();
        tiles();
        settingsGrid();
        dataTables();
        dialogs();
        feedback();
    });
}

} // namespace

// The first argument is the name given after -gallery on the command line.
MORVANTIS_GALLERY(component, componentGallery)
