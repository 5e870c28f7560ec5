#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "branch_repository/models/branch.h"
#include "components/editor_page.h"
#include "components/field_table.h"

class CustomAppBar;
class CustomTextField;
class DialogService;
class LoadingOverlay;
class QLabel;
class QToolButton;

namespace branches {

class AddBranchBloc;

// The branch editor page: number, name, address, contact, the GPS position for time stamping (typed
// or looked up from the address) and the letterhead PDF.
class AddBranchScreen : public EditorPage {
    Q_OBJECT

public:
    AddBranchScreen(AddBranchBloc &bloc, std::shared_ptr<DialogService> dialogs, QWidget *parent = nullptr);

    void save();
    void geocode();

private:
    void buildCoordinates();
    void buildLetterhead();
    void render();
    void onState();
    void fill();
    QCoro::Task<void> confirmDelete();
    QCoro::Task<void> pickPdf();
    QCoro::Task<void> renderPreview();

    AddBranchBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    RecordDraft<BranchData> m_draft{fieldTable()};
    CustomTextField *m_street = nullptr;
    CustomTextField *m_plz = nullptr;
    CustomTextField *m_city = nullptr;
    CustomTextField *m_latitude = nullptr;
    CustomTextField *m_longitude = nullptr;
    QLabel *m_help = nullptr;
    QToolButton *m_helpButton = nullptr;
    QToolButton *m_preview = nullptr;
    QByteArray m_shownPdf;
    bool m_filled = false;
};

} // namespace branches
