#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "features/master_data/blocs/record_editor_bloc.h"
#include "features/master_data/screens/master_data_widgets.h"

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
    // Builds index and name fields; subclasses add their controls after, then call finishForm.
    void startForm(const QString &indexDescription = {});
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
    CustomTextField *statusSearchField(const QString &label, const QString &description, const QString &name,
                                       bool next);
    QCoro::Task<void> pickColor();

    AddStatusBloc &m_bloc;
    bool m_mobileMode = false;
    CustomTextField *m_emailText = nullptr;
    CustomTextField *m_repeatTime = nullptr;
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
