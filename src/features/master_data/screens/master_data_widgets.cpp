/*
 * Supplies the small widgets that the master-data screens share: line icons, a picture label fed
 * from a web address, a whole-number form row, editor options, a busy overlay and a switch row.
 * The picture label does the most work. Setting an address tries the picture cache first, then
 * starts a download whose result counts only while its serial number is still the current one.
 * Icon and picture replace each other in the same fixed-size label, and settled() reports when an
 * attempt has reached its end.
 */
#include "features/master_data/screens/master_data_widgets.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/editor_page.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/file_helpers.h"
#include "media_components/picture_cache.h"
#include "platform/picture_bytes.h"

namespace master_data {

namespace {

// Maps an icon to the SVG elements that both public functions below hand to the kit's line drawing
// helpers, so an icon and a pixmap of the same value share one shape. A new enumerator needs a
// case here, otherwise it falls through to the empty drawing.
const char *masterDataDrawing(MasterDataIcon icon)
{
    switch (icon) {
    case MasterDataIcon::picture:
        return R"(<rect x="3.5" y="4.5" width="17" height="15" rx="2"/><circle cx="9" cy="9.5" r="1.6"/><path d="M3.5 17l5-5 4 4 3-3 5 5"/>)";
    case MasterDataIcon::sync:
        return R"(<path d="M19 8a7.5 7.5 0 0 0-13.5 0M5 16a7.5 7.5 0 0 0 13.5 0M19 3.5V8h-4.5M5 20.5V16h4.5"/>)";
    case MasterDataIcon::hide:
        return R"(<path d="M3 12s3.5-6 9-6 9 6 9 6-3.5 6-9 6-9-6-9-6z"/><circle cx="12" cy="12" r="2.6"/><path d="M4 4l16 16"/>)";
    case MasterDataIcon::smartphone:
        return R"(<rect x="7" y="2.5" width="10" height="19" rx="2"/><path d="M11 18.5h2"/>)";
    case MasterDataIcon::pin:
        return R"(<path d="M12 21s-6.5-6.2-6.5-11a6.5 6.5 0 0 1 13 0c0 4.8-6.5 11-6.5 11z"/><circle cx="12" cy="10" r="2.3"/>)";
    case MasterDataIcon::palette:
        return R"(<path d="M12 3.5a8.5 8.5 0 0 0 0 17c1.3 0 1.8-.9 1.4-1.9-.5-1.2.2-2.3 1.5-2.3H17a3.5 3.5 0 0 0 3.5-3.5c0-5.2-3.8-9.3-8.5-9.3z"/><circle cx="7.5" cy="11" r="1" fill="C"/><circle cx="10" cy="7.5" r="1" fill="C"/><circle cx="14.5" cy="7.5" r="1" fill="C"/>)";
    case MasterDataIcon::camera:
        return R"(<path d="M3.5 8.5a1.5 1.5 0 0 1 1.5-1.5h2.5l1.5-2h6l1.5 2H19a1.5 1.5 0 0 1 1.5 1.5v9.5a1.5 1.5 0 0 1-1.5 1.5H5a1.5 1.5 0 0 1-1.5-1.5z"/><circle cx="12" cy="13" r="3.5"/>)";
    case MasterDataIcon::checklist:
        return R"(<path d="M4 6.5l1.5 1.5 3-3M4 13.5l1.5 1.5 3-3M11 7h9M11 14h9M11 19h9"/>)";
    case MasterDataIcon::brokenPicture:
        return R"(<path d="M3.5 6.5a2 2 0 0 1 2-2h13a2 2 0 0 1 2 2v11a2 2 0 0 1-2 2h-13a2 2 0 0 1-2-2zM8 8l8 8M16 8l-8 8"/>)";
    }
    return "";
}

} // namespace

QIcon masterDataIcon(MasterDataIcon icon, const QColor &color)
{
    return lineDrawingIcon(masterDataDrawing(icon), color);
}

QPixmap masterDataPixmap(MasterDataIcon icon, const QColor &color, int size, qreal devicePixelRatio)
{
    return lineDrawingPixmap(masterDataDrawing(icon), color, size, devicePixelRatio);
}

// The download owner is a child of the label, but the destructor deletes it by hand before
// QObject's own cleanup would. The first icon is set without settled(), since nobody can be
// connected yet.
UrlPicture::UrlPicture(QSize size, MasterDataIcon empty, MasterDataIcon failed, QColor failedColor, QWidget *parent)
    : QLabel(parent)
    , m_size(size)
    , m_empty(empty)
    , m_failed(failed)
    , m_failedColor(std::move(failedColor))
    , m_downloads(new QObject(this))
{
    setFixedSize(size);
    setAlignment(Qt::AlignCenter);
    showIcon(m_empty, themeColors().muted);
}

UrlPicture::~UrlPicture()
{
    // The aborted download ends at once and finds its picture outdated; from QObject's own destructor
    // it would find a QObject that is no picture any more.
    ++m_serial;
    delete m_downloads;
}

// Marks the label as holding no picture, so a later setUrl with the same address tries again. The
// icon takes two thirds of the shorter side: a 90 by 60 label gets 60 * 2 / 3 = 40.
void UrlPicture::showIcon(MasterDataIcon icon, const QColor &color)
{
    m_loaded = false;
    const int side = std::min(m_size.width(), m_size.height()) * 2 / 3;
    setPixmap(masterDataPixmap(icon, color, side, devicePixelRatioF()));
}

void UrlPicture::setUrl(const QString &url)
{
    // An address whose picture already shows is not fetched again, and nothing is emitted. The
    // same address after a failure passes this check, so setting it again is a retry.
    if (url == m_url && (m_loaded || url.isEmpty()))
        return;
    m_url = url;
    // Every accepted call takes a new number, which makes a download still running for an earlier
    // address outdated when it comes back.
    const quint64 serial = ++m_serial;
    // Clears the failure tooltip that an earlier address may have left.
    setToolTip(QString());
    if (url.trimmed().isEmpty()) {
        showIcon(m_empty, themeColors().muted);
        Q_EMIT settled();
        return;
    }
    // Used for cached and downloaded bytes alike. It returns false when the bytes cannot be
    // decoded and then leaves the label as it was, so the caller decides what to show. It holds a
    // plain pointer to the label, so after a wait it may run only once the label is known to
    // exist.
    const auto showPicture = [this](const QByteArray &bytes) {
        QPixmap picture;
        if (!loadPicture(picture, bytes))
            return false;
        m_loaded = true;
        setPixmap(picture.scaled(m_size * devicePixelRatioF(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return true;
    };
    // Cached bytes that do not decode are not an end: the code goes on to the download.
    if (const std::optional<QByteArray> cached = cachedPicture(url); cached && showPicture(*cached)) {
        Q_EMIT settled();
        return;
    }
    // A bare file name parses without a scheme and is therefore refused below, just like a file
    // address.
    const QUrl address(url.trimmed());
    // Pictures come only from the web: a file or other address in a record is never opened.
    if (!address.isValid() || (address.scheme() != u"https" && address.scheme() != u"http")) {
        showIcon(m_failed, m_failedColor);
        setToolTip(m_failedToolTip);
        Q_EMIT settled();
        return;
    }
    // The empty icon stands in while the download runs and also replaces the previous address's
    // picture.
    showIcon(m_empty, themeColors().muted);
    QPointer<UrlPicture> self(this);
    // Everything the coroutine needs comes in as a parameter, because parameters are copied into
    // its frame. Captures would vanish with this temporary lambda at the first suspension.
    [](QPointer<UrlPicture> self, QString url, quint64 serial, auto showPicture) -> QCoro::Task<void> {
        QByteArray bytes;
        try {
            // Aborted when the picture goes: the download ends with its page.
            bytes = co_await urlDownloadBinaryFor(url, self->m_downloads);
        } catch (const std::exception &) {
            // A failed download is treated like an empty one and ends at the failure icon below.
            bytes.clear();
        }
        // The label may have been destroyed or given another address during the wait. An outdated
        // result changes nothing and emits nothing; the newer call reports for itself.
        if (!self || self->m_serial != serial)
            co_return;
        if (!bytes.isEmpty() && showPicture(bytes)) {
            // Bytes are remembered only after they decoded, so a broken answer does not enter the
            // cache from here.
            rememberPicture(url, bytes);
        } else {
            self->showIcon(self->m_failed, self->m_failedColor);
            self->setToolTip(self->m_failedToolTip);
        }
        Q_EMIT self->settled();
    }(self, url, serial, showPicture);
}

// The validator stores the address of the caller's pointer and reads through it only when the
// check runs, as the field does not exist yet at this point. The variable behind `keep` must
// therefore outlive the row and be set before validation.
FieldRow indexRow(const QString &label, const QString &objectName, CustomTextField **keep, FieldBinding bind,
                  const QString &description)
{
    return FieldRow{.label = label,
                    .objectName = objectName,
                    .keep = keep,
                    .keyboardType = CustomKeyboardType::integer,
                    .required = true,
                    .description = description,
                    .validator = [keep]() -> std::optional<QString> {
                        bool fits = false;
                        const QString text = (*keep)->text().trimmed();
                        text.toInt(&fits);
                        // 2147483647 passes and 2147483648 does not fit an int. Empty text passes
                        // here because `required` already covers it.
                        if (text.isEmpty() || fits)
                            return std::nullopt;
                        return QStringLiteral("Die Zahl ist zu groß");
                    },
                    .bind = std::move(bind)};
}

// The noun serves twice: "Fehler" gives the title "Fehler anlegen" and the save text "Fehler".
EditorPageOptions masterDataEditorOptions(const QString &noun)
{
    return EditorPageOptions{.title = noun + QStringLiteral(" anlegen"),
                             .scrollName = QStringLiteral("editorScroll"),
                             .formName = QStringLiteral("editorForm"),
                             .formMargins = QMargins(30, 10, 30, 30),
                             .outerSpacing = 0,
                             .saveText = noun,
                             .saveExpands = true};
}

// The caller's pointer is the only state: null means no overlay is up. Repeated busy calls change
// the message of the existing overlay instead of stacking a second one. If the page is not visible
// yet, nothing is made and a later busy call has to do it.
void showBusyOverlay(QWidget *covered, LoadingOverlay *&overlay, bool busy, const QString &message)
{
    // Made when needed: the overlay pictures the page behind it, which a page not yet shown cannot give.
    if (busy && !overlay && covered->isVisible()) {
        overlay = new LoadingOverlay(covered, message);
        overlay->show();
    } else if (busy && overlay) {
        overlay->setMessage(message);
    } else if (!busy && overlay) {
        overlay->deleteLater();
        // Cleared at once although the deletion is deferred, so the next busy call builds a fresh
        // overlay instead of using one about to go.
        overlay = nullptr;
    }
}

QWidget *switchRow(const QString &title, const QString &note, const QString &objectName, bool checked,
                   std::function<void(bool)> changed, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 8, 0, 8);
    auto *texts = new QVBoxLayout;
    texts->addWidget(formHeading(title, 1.0, row));
    if (!note.isEmpty())
        texts->addWidget(formExplanation(note, row));
    layout->addLayout(texts, 1);
    auto *box = new QCheckBox(row);
    box->setObjectName(objectName);
    box->setChecked(checked);
    box->setFocusPolicy(Qt::NoFocus);
    // Connected after setChecked, so the initial value does not reach `changed`; only later
    // toggles do. `changed` is called without a check and must not be empty.
    QObject::connect(box, &QCheckBox::toggled, row, [changed = std::move(changed)](bool value) { changed(value); });
    layout->addWidget(box, 0, Qt::AlignVCenter);
    return row;
}

} // namespace master_data
