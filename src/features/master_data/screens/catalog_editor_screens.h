#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "components/field_table.h"
#include "condition_repository/models/condition.h"
#include "error_repository/models/error.h"
#include "features/master_data/blocs/record_editor_bloc.h"
#include "features/master_data/screens/master_data_widgets.h"
#include "process_repository/models/process.h"
#include "status_repository/models/status.h"

class ContainerIconButton;
class CustomTextField;
class DialogService;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;
class QVBoxLayout;
struct Status;

namespace master_data {

class AddProcessBloc;
class AddStatusBloc;

// The texts in which the catalogue editors differ.
struct CatalogEditorTexts {
    QString noun;        // "Status"
    QString article;     // "der"
    QString failureText; // "beim Speichern des Status ist ein Fehler aufgetreten "
    QString successText; // "der Status wurde erfolgreich gespeichert"
};

// The common part of the status, error, process and condition editors: the frame, the index and name
// fields, the delete confirmation and the notices. The page is left (`leaveRequested`) once a delete
// was confirmed by the backend, and after a save when `closeOnSave`.
class CatalogEditorScreen : public EditorPage {
    Q_OBJECT

public:
    CatalogEditorScreen(CatalogEditorTexts texts, std::shared_ptr<DialogService> dialogs, bool closeOnSave,
                        QWidget *parent = nullptr);

    CustomTextField *indexField() const { return m_index; }
    CustomTextField *nameField() const { return m_name; }

protected:
    // Builds the index and name rows bound to the subclass's record; subclasses add their controls
    // after, then call finishForm.
    void startForm(FieldBinding index, FieldBinding name, const QString &indexDescription = {});
    void finishForm();
    void react(RecordEditorStatus status, const std::optional<QString> &message, bool stored);
    virtual void save() = 0;
    virtual void deleteRecord() = 0;

    CatalogEditorTexts m_texts;
    std::shared_ptr<DialogService> m_dialogs;
    bool m_closeOnSave = false;
    bool m_filled = false;
    CustomTextField *m_index = nullptr;
    CustomTextField *m_name = nullptr;
    ContainerIconButton *m_save = nullptr;

private:
    QCoro::Task<void> confirmDelete();
};

class AddErrorScreen : public CatalogEditorScreen {
    Q_OBJECT

public:
    AddErrorScreen(AddErrorBloc &bloc, std::shared_ptr<DialogService> dialogs, bool closeOnSave,
                   QWidget *parent = nullptr);

    CustomTextField *descriptionField() const { return m_description; }

protected:
    void save() override;
    void deleteRecord() override;

private:
    void onState();
    AddErrorBloc &m_bloc;
    RecordDraft<Error> m_draft;
    CustomTextField *m_description = nullptr;
};

class AddConditionScreen : public CatalogEditorScreen {
    Q_OBJECT

public:
    AddConditionScreen(AddConditionBloc &bloc, std::shared_ptr<DialogService> dialogs, QWidget *parent = nullptr);

protected:
    void save() override;
    void deleteRecord() override;

private:
    void onState();
    AddConditionBloc &m_bloc;
    RecordDraft<Condition> m_draft;
};

class AddProcessScreen : public CatalogEditorScreen {
    Q_OBJECT

public:
    AddProcessScreen(AddProcessBloc &bloc, std::shared_ptr<DialogService> dialogs, QWidget *parent = nullptr);

protected:
    void save() override;
    void deleteRecord() override;

private:
    void onState();
    AddProcessBloc &m_bloc;
    RecordDraft<Process> m_draft;
    QCheckBox *m_important = nullptr;
    QCheckBox *m_main = nullptr;
};

class AddStatusScreen : public CatalogEditorScreen {
    Q_OBJECT

public:
    AddStatusScreen(AddStatusBloc &bloc, std::shared_ptr<DialogService> dialogs, bool mobileMode,
                    QWidget *parent = nullptr);

    CustomTextField *nextStatusField() const { return m_next; }
    CustomTextField *appointmentStatusField() const { return m_appointment; }

protected:
    void save() override;
    void deleteRecord() override;

private:
    void buildTypeChoice(QVBoxLayout *layout);
    void buildColorRow(QVBoxLayout *layout);
    void buildAvailabilitySwitches(QVBoxLayout *layout);
    void onState();
    void render();
    FieldRow statusSearchRow(const QString &label, const QString &description, const QString &name, bool next);
    void connectStatusSearch(CustomTextField *field, bool next);
    QCoro::Task<void> pickColor();

    AddStatusBloc &m_bloc;
    bool m_mobileMode = false;
    RecordDraft<Status> m_draft;
    CustomTextField *m_next = nullptr;
    CustomTextField *m_appointment = nullptr;
    QComboBox *m_type = nullptr;
    QLabel *m_swatch = nullptr;
    QCheckBox *m_notification = nullptr;
    QCheckBox *m_internal = nullptr;
    QCheckBox *m_external = nullptr;
    QCheckBox *m_clearStorage = nullptr;
};

} // namespace master_data
