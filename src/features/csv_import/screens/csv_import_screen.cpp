#include "features/csv_import/screens/csv_import_screen.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/file_choice_row.h"
#include "components/flush_bar.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/plain_label.h"
#include "components/style.h"

namespace csv_import {

CsvImportScreen::CsvImportScreen(CsvImportBloc &bloc, DialogService &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("csvImportScreen"));
    const AppBarPage page = addAppBarPage(this, m_bloc.state().pluralLabel + QStringLiteral(" importieren"), QString());
    m_appBar = page.bar;
    m_appBar->setObjectName(QStringLiteral("appBar"));
    connect(m_appBar, &CustomAppBar::backRequested, this, &CsvImportScreen::backRequested);
    QScrollArea *scroll = page.scroll;
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    column->addWidget(formHeading(QStringLiteral("Schritt 1: Datei auswählen"), 1.5, content));
    column->addWidget(
        greyNote(QStringLiteral("Wählen Sie eine CSV-Datei von Ihrem PC aus, die Sie importieren möchten."), content));
    m_file = new FileChoiceRow(
        m_dialogs, {.caption = QStringLiteral("CSV-Datei wählen"), .filter = QStringLiteral("CSV-Dateien (*.csv)")},
        content);
    connect(m_file, &FileChoiceRow::fileChosen, this,
            [this](const QString &path) { m_bloc.add(SelectedCsvFile{path}); });
    column->addWidget(m_file);

    m_steps = new QWidget(content);
    m_steps->setObjectName(QStringLiteral("assignmentSteps"));
    auto *steps = new QVBoxLayout(m_steps);
    steps->setContentsMargins(0, 20, 0, 0);
    steps->setSpacing(10);
    steps->addWidget(formHeading(QStringLiteral("Schritt 2: Spalten zuordnen"), 1.5, m_steps));
    steps->addWidget(
        greyNote(QStringLiteral("Ordnen Sie den geforderten Eigenschaften die entsprechenden Spalten aus der "
                                "CSV-Datei zu.\nEigenschaften, die mit einem Stern gekennzeichnet sind, muss "
                                "eine Spalte aus der CSV-Datei zugeordnet werden."),
                 m_steps));
    m_attributeCards = new QVBoxLayout;
    m_attributeCards->setSpacing(10);
    steps->addLayout(m_attributeCards);
    steps->addSpacing(20);
    steps->addWidget(formHeading(QStringLiteral("Schritt 3: Daten Hochladen"), 1.5, m_steps));
    steps->addWidget(
        greyNote(QStringLiteral("Wenn Sie mit der Zuordnung der Spalten zufrieden sind, wählen Sie aus, ob Sie "
                                "bestehende Daten überschreiben wollen und klicken Sie auf den "
                                "Importieren-Button und warten Sie, bis der Import abgeschlossen ist."),
                 m_steps));
    auto *wipeRow = new QHBoxLayout;
    auto *wipe = new QCheckBox(QStringLiteral("Daten überschreiben"), m_steps);
    wipe->setObjectName(QStringLiteral("wipeSwitch"));
    connect(wipe, &QCheckBox::toggled, this, [this](bool on) { m_bloc.add(SetWipe{on}); });
    m_wipeSwitch = wipe;
    wipeRow->addWidget(wipe);
    wipeRow->addStretch();
    steps->addLayout(wipeRow);
    steps->addWidget(
        greyNote(QStringLiteral("Wenn Sie \"Daten überschreiben\" aktivieren, werden alle bestehenden Daten "
                                "gelöscht, und durch den Inhalt der CSV-Datei ersetzt. Andernfalls werden "
                                "bestehende Daten aktualisiert und neue hinzugefügt.\nBitte erstellen Sie vor "
                                "dem Import ein Backup unter Einstellungen > Backups, um bei Fehlern während "
                                "des Imports keine Daten zu verlieren!"),
                 m_steps));
    auto *import =
        new ContainerIconButton({.text = QStringLiteral("Importieren"), .icon = IconKind::download}, m_steps);
    import->setObjectName(QStringLiteral("importButton"));
    connect(import, &ContainerIconButton::clicked, this, &CsvImportScreen::confirmImport);
    steps->addWidget(import, 0, Qt::AlignLeft);
    column->addWidget(m_steps);
    column->addStretch();

    connect(&m_bloc, &BlocBase::stateChanged, this, &CsvImportScreen::onState);
    m_shown = m_bloc.state();
    onState();
    // Without a file the steps stay hidden and the cards would be built again for its columns; built
    // now, they would still be laid out when the busy overlay pictures the page for its backdrop.
    if (m_shown.csvFile)
        renderAssignment();
}

void CsvImportScreen::confirmImport()
{
    const CsvImportState &state = m_bloc.state();
    const QString name = QFileInfo(state.csvFile.value_or(QString())).fileName();
    const int rows = int(state.csvRows.value_or(QList<QStringList>{}).size());
    QPointer<CsvImportScreen> self(this);
    QCoro::connect(m_dialogs.showCsvImportConfirmationDialog(this, name, rows, state.wipe), this,
                   [self](bool confirmed) {
                       if (self && confirmed)
                           self->m_bloc.add(UploadCsvFile{});
                   });
}

namespace {

// Cards built for `built` show `wanted` alike: the same properties, named, marked and explained alike
// (which file column each takes is the pickers').
bool csvImportCardsFit(const QList<CsvImportAttribute> &built, const QList<CsvImportAttribute> &wanted)
{
    return std::equal(built.cbegin(), built.cend(), wanted.cbegin(), wanted.cend(),
                      [](const CsvImportAttribute &one, const CsvImportAttribute &other) {
                          return one.label == other.label && one.required == other.required && one.hint == other.hint;
                      });
}

} // namespace

void CsvImportScreen::renderAssignment()
{
    const CsvImportState &state = m_bloc.state();
    // Cards built ahead (never shown yet) are given the file's columns; any others are built anew.
    if (!m_cardsAhead || !csvImportCardsFit(m_cardAttributes, state.csvImportAttributes)) {
        clearLayout(m_attributeCards);
        m_pickers.clear();
        m_cardAttributes = state.csvImportAttributes;
    }
    m_cardsAhead = false;
    while (m_pickers.size() < m_cardAttributes.size())
        addAttributeCard();
    const QStringList columns = state.csvColumns.value_or(QStringList{});
    for (int index = 0; index < m_pickers.size(); ++index) {
        QComboBox *picker = m_pickers.at(index);
        const CsvImportAttribute &attribute = state.csvImportAttributes.at(index);
        picker->clear();
        for (int i = 0; i < columns.size(); ++i)
            picker->addItem(columns.at(i), i);
        picker->addItem(QStringLiteral("Keine Daten"), QVariant());
        picker->setCurrentIndex(attribute.dataColumn ? *attribute.dataColumn : -1);
    }
}

void CsvImportScreen::addAttributeCard()
{
    const int index = int(m_pickers.size());
    const CsvImportAttribute &attribute = m_cardAttributes.at(index);
    auto *card = new ShadowBox(m_steps);
    card->setObjectName(QStringLiteral("attributeCard"));
    card->setPadding(15);
    auto *column = new QVBoxLayout(card);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(formHeading(attribute.label, {.objectName = QStringLiteral("attributeLabel")}, card));
    if (attribute.required) {
        auto *mark = new QLabel(QStringLiteral("*"), card);
        mark->setObjectName(QStringLiteral("requiredMark"));
        // Its colour by palette: a style sheet of its own is parsed and applied for every card.
        QPalette red = mark->palette();
        red.setColor(QPalette::WindowText, QColor(0xd3, 0x2f, 0x2f));
        mark->setPalette(red);
        mark->setToolTip(QStringLiteral("Pflichtfeld\nWählen Sie eine Spalte aus"));
        titleRow->addWidget(mark);
    }
    titleRow->addStretch();
    column->addLayout(titleRow);
    if (attribute.hint)
        column->addWidget(greyNote(*attribute.hint, card));
    column->addWidget(greyNote(QStringLiteral("Spalte in der CSV-Datei:"), card));
    auto *picker = new QComboBox(card);
    picker->setObjectName(QStringLiteral("columnComboBox"));
    connect(picker, &QComboBox::activated, this, [this, picker, index](int chosen) {
        const QVariant column = picker->itemData(chosen);
        m_bloc.add(ChangeSelectedColumn{index, column.isValid() ? std::optional<int>(column.toInt()) : std::nullopt});
    });
    column->addWidget(picker);
    m_attributeCards->addWidget(card);
    m_pickers.append(picker);
}

// While the first file is read the steps are hidden: their cards are built then, one a turn, so that
// the file's arrival only gives them its columns. Building them all when it came held the page for
// longer than a frame.
void CsvImportScreen::buildCardAhead()
{
    if (!m_cardsAhead || m_pickers.size() >= m_cardAttributes.size())
        return;
    addAttributeCard();
    // Styled now as well, not when the steps show.
    m_pickers.last()->parentWidget()->ensurePolished();
    QTimer::singleShot(0, this, &CsvImportScreen::buildCardAhead);
}

void CsvImportScreen::onState()
{
    const CsvImportState previous = m_shown;
    const CsvImportState &state = m_bloc.state();
    m_shown = state;

    const bool loading = state.status == CsvImportStatus::loading;
    m_file->setPickEnabled(!loading);
    m_file->setFile(state.csvFile);
    {
        const QSignalBlocker quiet(m_wipeSwitch);
        static_cast<QCheckBox *>(m_wipeSwitch)->setChecked(state.wipe);
    }
    // Setting a style sheet, even the same one, polishes the switch again and lays out the page anew.
    const QString wipeStyle = state.wipe ? QStringLiteral("QCheckBox { color: #d32f2f; }") : QString();
    if (m_wipeSwitch->styleSheet() != wipeStyle)
        m_wipeSwitch->setStyleSheet(wipeStyle);
    // The cards of a newly read file are built while the steps are still hidden, so that they show with
    // the steps in one go: each card shown on its own would lay out the whole page again.
    if (previous.csvImportAttributes != state.csvImportAttributes || previous.csvColumns != state.csvColumns)
        renderAssignment();
    else if (loading && !state.csvFile && m_pickers.isEmpty() && !m_cardsAhead) {
        m_cardsAhead = true;
        m_cardAttributes = state.csvImportAttributes;
        buildCardAhead();
    }
    m_steps->setVisible(state.csvFile.has_value());

    updateLoadingOverlay(m_overlay, this, loading, state.message);

    if (state.status == previous.status && state.message == previous.message)
        return;
    if (state.status == CsvImportStatus::error)
        generateCustomFlushBar(
            this, state.message.isEmpty() ? QStringLiteral("Ein unbekannter Fehler ist aufgetreten") : state.message,
            QStringLiteral("Fehler"), true)
            ->show();
    else if (state.status == CsvImportStatus::success)
        generateCustomFlushBar(this, QStringLiteral("die CSV-Datei wurde erfolgreich importiert"),
                               QStringLiteral("Importiert"))
            ->show();
}

} // namespace csv_import
