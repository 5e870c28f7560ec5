#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "components/field_table.h"
#include "features/master_data/screens/master_data_widgets.h"
#include "storage_place_repository/models/storage_place.h"

class CustomTextField;
class DialogService;
class QGridLayout;
class QLabel;
class BusyIndicator;

namespace master_data {

class AddStoragePlaceBloc;
class StoragePlaceBloc;

// The storage place editor: index, name, branch and the device groups the place takes.
class AddStoragePlaceScreen : public EditorPage {
    Q_OBJECT

public:
    AddStoragePlaceScreen(StoragePlaceBloc &list, AddStoragePlaceBloc &bloc, std::shared_ptr<DialogService> dialogs,
                          QWidget *parent = nullptr);

    // Whole part of the width / 300, at most the number of groups, at least 1.
    static int groupColumns(int width, int groupCount);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void onState();
    void render();
    void fill();
    void rebuildGroups();
    void save();
    QCoro::Task<void> confirmDelete();

    StoragePlaceBloc &m_list;
    AddStoragePlaceBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    bool m_filled = false;
    RecordDraft<StoragePlace> m_draft{fieldTable()};
    CustomTextField *m_index = nullptr;
    CustomTextField *m_branch = nullptr;
    QWidget *m_branchIcon = nullptr;
    QWidget *m_groupArea = nullptr;
    QGridLayout *m_groupGrid = nullptr;
    QWidget *m_groupsBusy = nullptr;
    int m_shownColumns = 0;
};

} // namespace master_data
