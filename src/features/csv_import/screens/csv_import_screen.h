#pragma once

#include <QWidget>

#include "features/csv_import/blocs/csv_import_bloc.h"

class CustomAppBar;
class DialogService;
class FileChoiceRow;
class LoadingOverlay;
class QComboBox;
class QVBoxLayout;

namespace csv_import {

// The CSV import page: choose a file, assign a file column to each property, choose whether existing
// records are replaced, and import after a confirmation. The page stays open after an import.
class CsvImportScreen : public QWidget {
    Q_OBJECT

public:
    CsvImportScreen(CsvImportBloc &bloc, DialogService &dialogs, QWidget *parent = nullptr);

Q_SIGNALS:
    // The top bar's back arrow: the caller closes the page and its holder.
    void backRequested();

private:
    void confirmImport();
    void renderAssignment();
    void addAttributeCard();
    void buildCardAhead();
    void onState();

    CsvImportBloc &m_bloc;
    DialogService &m_dialogs;
    CsvImportState m_shown;

    CustomAppBar *m_appBar = nullptr;
    FileChoiceRow *m_file = nullptr;
    QWidget *m_steps = nullptr;
    QVBoxLayout *m_attributeCards = nullptr;
    // The cards' pickers, one an attribute of `m_cardAttributes`, which the cards were built for.
    QList<QComboBox *> m_pickers;
    QList<CsvImportAttribute> m_cardAttributes;
    bool m_cardsAhead = false; // built while the first file is read, not shown yet
    QWidget *m_wipeSwitch = nullptr;
    LoadingOverlay *m_overlay = nullptr;
};

} // namespace csv_import
