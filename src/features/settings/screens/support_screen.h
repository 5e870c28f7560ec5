#pragma once

#include <QWidget>

#include "components/field_table.h"
#include "components/unsaved_changes.h"
#include "features/settings/blocs/support_bloc.h"

class ContainerIconButton;
class CustomListTileList;
class CustomTextField;
class FormChangeTracker;
namespace home {
class HomeBloc;
}
class LoadingOverlay;
class QCheckBox;
class QVBoxLayout;

namespace settings {

// The support page: the kind of request, a title, a contact address and a description. The fields
// keep their texts after sending, so a failed ticket can be sent again.
class SupportScreen : public QWidget, public UnsavedChangesSource {
    Q_OBJECT

public:
    SupportScreen(SupportBloc &bloc, home::HomeBloc &homeBloc, QWidget *parent = nullptr);

    // A request typed and not sent yet.
    bool hasUnsavedChanges() const override;

private:
    void send();
    void buildIntro(QVBoxLayout *column, QWidget *content);
    QWidget *buildRequestForm(QWidget *content);
    void onState();

    SupportBloc &m_bloc;
    home::HomeBloc &m_homeBloc;
    SupportState m_shown;
    FieldTable *m_fields = new FieldTable(this);
    // The request the fields show and write; it starts with the e-mail address the holder offers.
    RecordDraft<SendSupportRequest> m_request{m_fields};
    CustomListTileList *m_categories = nullptr;
    QCheckBox *m_attachLog = nullptr;
    ContainerIconButton *m_sendButton = nullptr;
    LoadingOverlay *m_overlay = nullptr;
    FormChangeTracker *m_changes = nullptr;
};

} // namespace settings
