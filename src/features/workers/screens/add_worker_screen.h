#pragma once

#include <QCoro/QCoroTask>
#include <QWidget>

#include "branch_repository/models/branch.h"
#include "components/editor_page.h"
#include "components/field_table.h"
#include "features/workers/screens/workers_services.h"
#include "user_repository/models/user.h"

class CustomTextField;
class QToolButton;
class QVBoxLayout;
class ThemeRedraw;

namespace workers {

class AddWorkerBloc;
struct AddWorkerState;

// The page on which a worker is created or edited: picture, names, e-mail, password and branch for
// everybody; for an administrator also the administrator flag, permissions, notifications, blocked
// statuses, the stamping PIN and the work contracts.
class AddWorkerScreen : public EditorPage {
    Q_OBJECT

public:
    AddWorkerScreen(AddWorkerBloc &bloc, WorkersServices services, QWidget *parent = nullptr);

    CustomTextField *field(const QString &name) const;
    // What choosing a suggestion of "Filiale" does.
    void chooseBranch(const Branch &branch);
    void save();

Q_SIGNALS:
    // Back navigation, or the backend confirmed a deletion.
    void closeRequested();

private:
    void onState();
    void render();
    void buildPictureRow();
    void buildFields();
    void renderPicture(const AddWorkerState &state);
    void addAdminSections(QVBoxLayout *column, const AddWorkerState &state);
    void addPinSection(QVBoxLayout *column, const AddWorkerState &state);
    void fillForm(bool firstDraw);
    QCoro::Task<void> pickPicture();
    QCoro::Task<void> setPin();
    QCoro::Task<void> removePin();
    QCoro::Task<void> deleteWorker();
    QCoro::Task<void> openContracts();
    QCoro::Task<void> learnWhetherBranchesExist();
    bool ownProfile() const;

    AddWorkerBloc &m_bloc;
    WorkersServices m_services;
    QToolButton *m_delete = nullptr;
    QToolButton *m_picture = nullptr;
    RecordDraft<User> m_draft{fieldTable()};
    CustomTextField *m_password = nullptr;
    CustomTextField *m_branch = nullptr;
    QVBoxLayout *m_sections = nullptr;
    QWidget *m_sectionWidget = nullptr;
    bool m_hasBranches = true;
    int m_lastStatus = -1;
    ThemeRedraw *m_themeRedraw = nullptr;
};

// The editor page on a new holder: for `worker` (none: a new worker) with its `branch`.
QWidget *buildAddWorkerPage(WorkersServices services, std::optional<Branch> branch, std::optional<User> worker);

} // namespace workers
