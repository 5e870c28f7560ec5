#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "components/editor_page.h"
#include "media_components/pdf_page.h"

class CustomTextField;
class DialogService;
class OfferCard;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace offers {

class AddOfferBloc;

// The editor of one offer: a live preview, the three lines, the gradient's and the text's colours,
// the two switches and the picture. It closes when the user leaves it or once a deletion is confirmed
// by the backend.
class AddOfferScreen : public EditorPage {
    Q_OBJECT

public:
    AddOfferScreen(AddOfferBloc &bloc, std::shared_ptr<DialogService> dialogs, BinaryDownloader download = {},
                   QWidget *parent = nullptr);

    OfferCard *preview() const { return m_preview; }
    bool isWide() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void render();
    void onState();
    void save();
    void arrange();
    void buildLines(QVBoxLayout *layout);
    void buildColours(QVBoxLayout *layout);
    void buildSwitches(QVBoxLayout *layout);
    void buildPictureButtons(QVBoxLayout *layout);
    QCoro::Task<void> pickColor(int which);
    QCoro::Task<void> pickPicture();
    QCoro::Task<void> confirmDelete();
    QWidget *colorRow(int which, const QString &tooltip, QLabel **dot);

    AddOfferBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    BinaryDownloader m_download;
    QToolButton *m_deleteButton = nullptr;
    QBoxLayout *m_body = nullptr;
    QWidget *m_previewBox = nullptr;
    OfferCard *m_preview = nullptr;
    CustomTextField *m_lines[3] = {};
    QLabel *m_firstDot = nullptr;
    QLabel *m_secondDot = nullptr;
    QLabel *m_textDot = nullptr;
    QCheckBox *m_enabled = nullptr;
    QCheckBox *m_hideCount = nullptr;
    QToolButton *m_removePicture = nullptr;
    int m_previewColumns = 0;
};

} // namespace offers
