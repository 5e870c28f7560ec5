#pragma once

#include <memory>
#include <optional>

#include <QWidget>

#include "components/field_table.h"
#include "shop_repository/models/extra_field.h"

class CustomTextField;
class DialogService;
class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace settings {

class ExtraFieldBloc;

// The editor of one extra field definition. Each press on its save button stores what it shows
// through the page's holder; it stays open and from then on edits the stored definition, so a
// second save changes it rather than adding it again.
class EditExtraFieldDialog : public QWidget {
    Q_OBJECT

public:
    EditExtraFieldDialog(ExtraFieldBloc &bloc, std::optional<ExtraField> field, QWidget *parent = nullptr);

    void save();
    const std::optional<ExtraField> &edited() const { return m_edited; }

Q_SIGNALS:
    void closeRequested();

private:
    void buildChoices(QVBoxLayout *layout, const ExtraField &shown, bool isNew);
    void buildFields(QVBoxLayout *layout);
    void buildCheckRows(QVBoxLayout *layout, const ExtraField &shown);
    void onState();
    void updateVisibility();
    ExtraFieldCategory category() const;
    QString domain() const;

    ExtraFieldBloc &m_bloc;
    std::optional<ExtraField> m_edited;
    int m_pendingIndex = -1;
    bool m_printField = false;
    bool m_exportField = false;
    QComboBox *m_domain = nullptr;
    QComboBox *m_category = nullptr;
    FieldTable *m_table = new FieldTable(this);
    RecordDraft<ExtraField> m_draft{m_table, m_edited};
    CustomTextField *m_name = nullptr;
    CustomTextField *m_options = nullptr;
    QCheckBox *m_required = nullptr;
    QCheckBox *m_print = nullptr;
    QCheckBox *m_export = nullptr;
};

// Opens the editor in the dialog frame; completes when it is closed. None edits a new definition.
void showEditExtraFieldDialog(QWidget *context, std::shared_ptr<DialogService> dialogs, ExtraFieldBloc &bloc,
                              std::optional<ExtraField> field);

} // namespace settings
