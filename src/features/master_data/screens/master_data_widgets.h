#pragma once

#include <functional>
#include <optional>

#include <QIcon>
#include <QLabel>
#include <QString>
#include <QWidget>

#include "components/custom_text_field.h"
#include "components/editor_page.h"

class ContainerIconButton;
class CustomAppBar;
class CustomTextField;
class LoadingOverlay;

class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace master_data {

// Drawings the kit has no icon for.
enum class MasterDataIcon { picture, sync, hide, smartphone, pin, palette, camera, checklist, brokenPicture };
QIcon masterDataIcon(MasterDataIcon icon, const QColor &color);
QPixmap masterDataPixmap(MasterDataIcon icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);

// A picture loaded from a web address, scaled to fit its size. Only http and https addresses are
// fetched; any other address shows the failure icon. While there is no address it shows `empty`.
class UrlPicture : public QLabel {
    Q_OBJECT

public:
    UrlPicture(QSize size, MasterDataIcon empty, MasterDataIcon failed, QColor failedColor, QWidget *parent = nullptr);
    ~UrlPicture() override;

    void setUrl(const QString &url);
    QString url() const { return m_url; }
    bool hasPicture() const { return m_loaded; }
    void setFailedToolTip(const QString &toolTip) { m_failedToolTip = toolTip; }

Q_SIGNALS:
    void settled(); // the picture or the failure icon shows

private:
    void showIcon(MasterDataIcon icon, const QColor &color);

    QSize m_size;
    MasterDataIcon m_empty;
    MasterDataIcon m_failed;
    QColor m_failedColor;
    QString m_url;
    QString m_failedToolTip{};
    bool m_loaded = false;
    quint64 m_serial = 0;
    // Owns the downloads on their way: deleted while this is still a picture, so that a download it
    // aborts ends before the picture is gone.
    QObject *m_downloads = nullptr;
};

// The row of a whole-number index bound to `bind`: digits only, required, and refused with a message
// when the number does not fit (instead of being read as 0). The field is kept in `keep`, which its
// check reads.
FieldRow indexRow(const QString &label, const QString &objectName, CustomTextField **keep, FieldBinding bind,
                  const QString &description = {});

// The frame of the master data editors: "<noun> anlegen" with the delete action, a save button across
// the form.
EditorPageOptions masterDataEditorOptions(const QString &noun);

// Shows a busy overlay over `covered` while `busy`; keeps it in `overlay`.
void showBusyOverlay(QWidget *covered, LoadingOverlay *&overlay, bool busy, const QString &message = {});

// A switch row: bold title, grey note below, the check box at the right.
QWidget *switchRow(const QString &title, const QString &note, const QString &objectName, bool checked,
                   std::function<void(bool)> changed, QWidget *parent = nullptr);

} // namespace master_data
