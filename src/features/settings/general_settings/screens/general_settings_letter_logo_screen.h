#pragma once

#include <memory>

#include <QByteArray>
#include <QCoro/QCoroTask>

#include "features/settings/general_settings/screens/settings_page_frame.h"

class DialogService;
class QToolButton;

namespace settings {

class LetterLogoBloc;

// "Briefpapier / Logo": the shop's logo (JPEG or PNG, shrunk under the limit when picked) and its
// letterhead PDF, each with a delete button on its box.
class GeneralSettingsLetterLogoScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsLetterLogoScreen(LetterLogoBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                    QWidget *parent = nullptr);

    QCoro::Task<void> pickLogo();
    QCoro::Task<void> pickPdf();

private:
    void render();
    void onState();
    QCoro::Task<void> renderPdf();
    // Asks for a file and hands its path (none when the dialog was cancelled) to the holder as `Event`.
    template <typename Event> QCoro::Task<void> pickFile(QString title, QString filter);

    LetterLogoBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    QToolButton *m_logoBox = nullptr;
    QToolButton *m_pdfBox = nullptr;
    QByteArray m_shownPdf;
    QByteArray m_shownLogo;
};

} // namespace settings
