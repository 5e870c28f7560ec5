#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>

#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomTextField;
class DialogService;
class QVBoxLayout;
class TextController;

namespace settings {

class AdditionalPdfsBloc;

// "Weitere PDFs": the documents attached to every job e-mail, each a stored PDF with a display name.
class GeneralSettingsAdditionalPdfsScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsAdditionalPdfsScreen(AdditionalPdfsBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                        QWidget *parent = nullptr);

    // Asks for a PDF; it becomes a new row, or with `replacing` that row's file.
    QCoro::Task<void> pickPdf(std::optional<int> replacing);
    QList<CustomTextField *> nameFields() const { return m_fields; }

private:
    void render();
    void onState();
    void rebuildRows();

    AdditionalPdfsBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    QVBoxLayout *m_rows = nullptr;
    QList<QWidget *> m_rowWidgets;
    QList<CustomTextField *> m_fields;
    QList<TextController *> m_shownControllers;
};

} // namespace settings
