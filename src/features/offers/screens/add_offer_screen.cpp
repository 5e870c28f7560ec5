/*
 * Builds the page on which one offer is edited, with a preview that follows the input. Typing,
 * toggling and picking send a change to the holder; the holder's new state comes back through
 * onState(), and render() draws the preview, dots and switches from it. The line inputs are the
 * exception: they are filled once and afterwards only read. The build methods must run before the
 * first render(), which uses the widgets they create. Dialogs are awaited in coroutines that may
 * outlive the page, so these check that it still exists before they go on.
 */
#include "features/offers/screens/add_offer_screen.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/text_helpers.h"
#include "features/offers/blocs/add_offer_bloc.h"
#include "media_components/media_icons.h"
#include "offer_components/offer_card.h"

namespace offers {

namespace add_offer_screen {

// The values index the button names in colorRow(), so their order must match that list.
// pickColor() treats whatever is not one of the first two as the text colour.
enum ColorSlot { firstSlot = 0, secondSlot = 1, textSlot = 2 };

// Keeps its one child in 16:9 at the full width.
class PreviewFrame : public QWidget {
public:
    PreviewFrame()
    {
        setObjectName(QStringLiteral("offerPreviewFrame"));
        QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
    bool hasHeightForWidth() const override { return true; }
    // Whole-number division rounds down: 640 gives 360, as in sizeHint(), and 1201 gives 675.
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {640, 360}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // Direct children only: the card lays out its own inner widgets, which must not be
        // stretched to the frame.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            child->setGeometry(rect());
    }
};

QPixmap colorCircle(quint32 argb)
{
    QPixmap pixmap(40, 40);
    // A new pixmap has undefined content, so the corners outside the circle have to be cleared
    // first.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(themeColors().outline, 1));
    painter.setBrush(QColor::fromRgba(argb));
    // The half-pixel inset leaves room for the outline: the pen of width 1 reaches 0.5 to each
    // side of the path, so the drawing spans exactly 0 to 40 and is not cut off at the edge.
    painter.drawEllipse(QRectF(0.5, 0.5, 39, 39));
    return pixmap;
}

// Puts the explanation right below the switch. The layout makes `holder` the parent of `box`, so
// the caller's pointer stays valid only as long as the holder lives.
QWidget *switchWithText(QCheckBox *box, const QString &text)
{
    auto *holder = new QWidget();
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(box);
    layout->addWidget(formExplanation(text));
    return holder;
}

} // namespace add_offer_screen

// The screen keeps a reference to `bloc`, which must therefore outlive its use here. The order
// below matters: widgets first, then the connections to the holder, then the offer's texts, and
// last the first render().
AddOfferScreen::AddOfferScreen(AddOfferBloc &bloc, std::shared_ptr<DialogService> dialogs, BinaryDownloader download,
                               QWidget *parent)
    : EditorPage(EditorPageOptions{.title = QStringLiteral("Angebot anlegen"),
                                   .appBarName = QStringLiteral("offerAppBar"),
                                   .scrollName = QStringLiteral("offerEditorScroll"),
                                   .formMargins = QMargins(20, 20, 20, 20),
                                   .formSpacing = 0,
                                   .saveText = QStringLiteral("Angebot")},
                 parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_download(std::move(download))
{
    using namespace add_offer_screen;
    setObjectName(QStringLiteral("addOfferScreen"));
    setAutoFillBackground(true);
    m_deleteButton = addDeleteAction(QStringLiteral("Angebot löschen"));
    // The lambda drops the returned task; the coroutine carries on without it, which is why it
    // guards itself against the page's end.
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { confirmDelete(); });

    // The preview stands beside the form on wide windows and above it on narrow ones (see arrange()).
    m_body = new QBoxLayout(QBoxLayout::TopToBottom);
    m_body->setSpacing(40);
    form()->addLayout(m_body, 1);
    m_previewBox = new PreviewFrame();
    m_body->addWidget(m_previewBox, 2, Qt::AlignTop);

    auto *column = new QWidget();
    column->setObjectName(QStringLiteral("offerForm"));
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildLines(layout);
    buildColours(layout);
    buildSwitches(layout);
    buildPictureButtons(layout);
    layout->addSpacing(40);
    layout->addWidget(saveButton(), 0, Qt::AlignLeft);
    connect(this, &EditorPage::saveRequested, this, &AddOfferScreen::save);
    layout->addStretch();
    m_body->addWidget(column, 3);

    // Connected before InitializedOffers is sent below, so a state change caused by that event
    // already reaches onState().
    connect(&m_bloc, &BlocBase::stateChanged, this, &AddOfferScreen::onState);
    // The page closes only once the backend has deleted the offer; a failure keeps it open.
    connect(&m_bloc, &AddOfferBloc::deleted, this, &AddOfferScreen::leaveRequested);

    // An existing offer's lines go into the inputs once, before anything is typed.
    if (m_bloc.state().status == AddOfferStatus::initial && m_bloc.state().offer) {
        const AddOfferState &state = m_bloc.state();
        m_lines[0]->setText(state.line1);
        m_lines[1]->setText(state.line2);
        m_lines[2]->setText(state.line3);
        m_bloc.add(InitializedOffers{});
    }
    // Needed in any case: a new offer sends no event above, and stateChanged reports later
    // changes, not the state the holder already has.
    render();
}

// Each input reports its own line as soon as it changes, so the preview follows the typing.
// Nothing is written back from the state, which leaves the cursor where it is.
void AddOfferScreen::buildLines(QVBoxLayout *layout)
{
    const QStringList lineNames{QStringLiteral("line1Field"), QStringLiteral("line2Field"),
                                QStringLiteral("line3Field")};
    for (int line = 0; line < 3; ++line) {
        m_lines[line] =
            makeField({.label = QStringLiteral("Zeile %1").arg(line + 1), .objectName = lineNames.at(line)});
        // `line` is captured by value because the loop's counter is gone by the time the user
        // types. For the second input it is 1, so the text goes into `line2`.
        connect(m_lines[line], &CustomTextField::changed, this, [this, line] {
            offer_editor::ChangeData change;
            const QString text = m_lines[line]->text();
            (line == 0 ? change.line1 : line == 1 ? change.line2 : change.line3) = text;
            m_bloc.add(change);
        });
        layout->addWidget(m_lines[line]);
    }
}

// The rows hand their dots back through the last argument; these stay blank until render() paints
// the state's colours into them.
void AddOfferScreen::buildColours(QVBoxLayout *layout)
{
    using namespace add_offer_screen;
    layout->addSpacing(20);
    layout->addWidget(formHeading(QStringLiteral("Hintergrund:")));
    layout->addSpacing(10);
    layout->addWidget(colorRow(firstSlot, QStringLiteral("Linke Farbe auswählen"), &m_firstDot));
    layout->addSpacing(10);
    layout->addWidget(colorRow(secondSlot, QStringLiteral("Rechte Farbe auswählen"), &m_secondDot));
    layout->addSpacing(20);
    layout->addWidget(formHeading(QStringLiteral("Text:")));
    layout->addSpacing(10);
    layout->addWidget(colorRow(textSlot, QStringLiteral("Textfarbe auswählen"), &m_textDot));
}

void AddOfferScreen::buildSwitches(QVBoxLayout *layout)
{
    using namespace add_offer_screen;
    // A switch with its explanation below; toggling sends the new value as `field` to the holder.
    const auto addSwitch = [this, layout](const QString &title, const QString &name,
                                          std::optional<bool> offer_editor::ChangeData::*field, const QString &text) {
        auto *box = new QCheckBox(title);
        box->setObjectName(name);
        // `toggled` also fires when code calls setChecked(), not just on a click. Whoever sets
        // these boxes from the state must block their signals, as render() does.
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            offer_editor::ChangeData change;
            change.*field = on;
            m_bloc.add(change);
        });
        layout->addWidget(switchWithText(box, text));
        return box;
    };
    layout->addSpacing(40);
    m_enabled = addSwitch(
        QStringLiteral("aktiviert"), QStringLiteral("enabledCheckBox"), &offer_editor::ChangeData::enabled,
        QStringLiteral(
            "Ist ein Angebot aktiviert wird es auf dem Unterschriftenpad und dem Fernseher-Modus angezeigt."));
    layout->addSpacing(20);
    m_hideCount =
        addSwitch(QStringLiteral("Auftragszahl ausblenden"), QStringLiteral("disableJobCountCheckBox"),
                  &offer_editor::ChangeData::disableJobCount,
                  QStringLiteral(
                      "Ist diese Option aktiviert wird auf diesem Angebot die Auftragszahl im TV-Modus ausgeblendet."));
}

// The remove button stays clickable without a picture; its colour, set in render(), shows whether
// there is something to remove.
void AddOfferScreen::buildPictureButtons(QVBoxLayout *layout)
{
    layout->addSpacing(40);
    auto *pictures = new QHBoxLayout();
    pictures->setSpacing(10);
    auto *upload = iconToolButton(mediaIcon(MediaIcon::image, themeColors().onPrimary),
                                  QStringLiteral("uploadPictureButton"), QStringLiteral("Bild hochladen"));
    upload->setAutoRaise(false);
    upload->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 8px; padding: 8px; }")
                              .arg(themeColors().primary.name()));
    connect(upload, &QToolButton::clicked, this, [this] { pickPicture(); });
    pictures->addWidget(upload);
    m_removePicture = iconToolButton(kitIcon(IconKind::deleteForever, Qt::white), QStringLiteral("removePictureButton"),
                                     QStringLiteral("Bild löschen"));
    m_removePicture->setAutoRaise(false);
    connect(m_removePicture, &QToolButton::clicked, this, [this] {
        // A picture counts as present as picked data or as the address of a stored one, the same
        // test that render() uses for the button's colour. With neither, the click does nothing.
        if (m_bloc.state().image || m_bloc.state().imageUrl)
            m_bloc.add(RemoveImage{});
    });
    pictures->addWidget(m_removePicture);
    pictures->addStretch();
    layout->addLayout(pictures);
}

// Builds a colour dot with its edit button. `which` must be a ColorSlot value from 0 to 2, as it
// indexes the names below, and `dot` must point to a valid pointer, which receives the label.
QWidget *AddOfferScreen::colorRow(int which, const QString &tooltip, QLabel **dot)
{
    auto *row = new QWidget();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    *dot = new QLabel();
    (*dot)->setFixedSize(40, 40);
    layout->addWidget(*dot);
    static const QStringList names{QStringLiteral("firstColorButton"), QStringLiteral("secondColorButton"),
                                   QStringLiteral("textColorButton")};
    auto *button = iconToolButton(kitIcon(IconKind::edit, themeColors().onSurface), names.at(which), tooltip, 22);
    // The slot number is copied into the connection and tells pickColor() which colour to read and
    // which to change.
    connect(button, &QToolButton::clicked, this, [this, which] { pickColor(which); });
    layout->addWidget(button);
    layout->addStretch();
    return row;
}

// Measures the whole window and not this widget, so a side bar next to the page does not shift the
// limit. A width of exactly 1200 still counts as narrow.
bool AddOfferScreen::isWide() const
{
    return window()->width() > 1200;
}

// Switches between the two arrangements. It runs on every resize and show, so it has to give the
// same result when called again at an unchanged width.
void AddOfferScreen::arrange()
{
    const bool wide = isWide();
    m_body->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Stacked, the preview spans the width; a narrower one would leave the height it is given empty.
    m_body->setAlignment(m_previewBox, wide ? Qt::AlignTop : Qt::Alignment());
    m_body->setSpacing(wide ? 40 : 20);
    // Index 0 is the preview and index 1 the form, in the order the constructor added them. Side
    // by side they share the free width 2 to 3: of 1000 pixels the preview gets 400 and the form
    // 600.
    m_body->setStretch(0, wide ? 2 : 0);
    // Stacked, the form takes the height left over, so the preview sits right above it.
    m_body->setStretch(1, wide ? 3 : 1);
    // The card is built for a fixed column count, so crossing the width limit needs a new one. At
    // an unchanged count the render is skipped, which spares a new card for every pixel of a
    // window drag.
    if (m_previewColumns != (wide ? 2 : 1))
        render();
}

void AddOfferScreen::resizeEvent(QResizeEvent *event)
{
    EditorPage::resizeEvent(event);
    arrange();
}

void AddOfferScreen::showEvent(QShowEvent *event)
{
    EditorPage::showEvent(event);
    // Before it is shown, the page may not yet sit in its final window, and window() then gives
    // another width. Measuring again here corrects an arrangement chosen too early.
    arrange();
}

// Draws everything but the line inputs from the holder's state and sends no event itself. It runs
// for the first display, for each state change and when the column count changes.
void AddOfferScreen::render()
{
    using namespace add_offer_screen;
    const AddOfferState &state = m_bloc.state();
    setRecordTitle(QStringLiteral("Angebot"), state.offer.has_value());

    // A throwaway offer just for the preview: it carries the unsaved values and no id.
    OfferData shown;
    shown.line1 = state.line1;
    shown.line2 = state.line2;
    shown.line3 = state.line3;
    shown.color1 = state.firstColor;
    shown.color2 = state.secondColor;
    shown.textColor = state.textColor;
    shown.disableJobCount = state.disableJobCount;
    shown.enabled = state.enabled;
    shown.backgroundImage = state.imageName;
    shown.backgroundImageUrl = state.imageUrl;
    // Stored for arrange(), which compares it with the current width to decide whether a new card
    // is due.
    m_previewColumns = isWide() ? 2 : 1;
    // The card is replaced and not updated, so a pointer obtained from preview() is invalid after
    // the next render. On the first call the pointer is null, which delete accepts.
    delete m_preview;
    m_preview = new OfferCard(Offer(shown), m_previewColumns, state.image, m_download, m_previewBox);
    m_preview->setObjectName(QStringLiteral("offerPreview"));
    // The frame sizes its children in its resize event, and none follows when just the card
    // changes, so the new card gets its size here.
    m_preview->setGeometry(m_previewBox->rect());
    // A child created under a parent that is already visible stays hidden until it is shown
    // explicitly.
    m_preview->show();

    m_firstDot->setPixmap(colorCircle(state.firstColor));
    m_secondDot->setPixmap(colorCircle(state.secondColor));
    m_textDot->setPixmap(colorCircle(state.textColor));
    {
        // Without the blockers, setChecked() would emit `toggled` and send the state's own value
        // back to the holder as a user's change, in the middle of drawing. They end with this
        // block, so later clicks are reported again.
        const QSignalBlocker blockEnabled(m_enabled);
        const QSignalBlocker blockCount(m_hideCount);
        m_enabled->setChecked(state.enabled);
        m_hideCount->setChecked(state.disableJobCount);
    }
    const bool hasPicture = state.image || state.imageUrl;
    m_removePicture->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 8px; padding: 8px; }")
                                       .arg((hasPicture ? themeColors().error : themeColors().disabled).name()));

    // Set on every render, so any status other than loading, an error included, releases the page
    // again.
    setBusy(state.status == AddOfferStatus::loading);
}

// Draws first and reports afterwards, so the page already shows the state that the notice speaks
// of. Saving does not close the page; the user can go on editing.
void AddOfferScreen::onState()
{
    render();
    const AddOfferState &state = m_bloc.state();
    if (state.status == AddOfferStatus::error) {
        showErrorNotice(generateErrorMessage(QStringLiteral("Angebots"), state.message, state.messageOverride));
    } else if (state.status == AddOfferStatus::saved) {
        showSavedNotice(QStringLiteral("das Angebot wurde erfolgreich gespeichert"));
    }
}

// Takes the three texts from the inputs and the colours and switches from the state, where each
// change was already sent. The picture is not put into `data`.
void AddOfferScreen::save()
{
    const AddOfferState &state = m_bloc.state();
    OfferData data;
    data.line1 = m_lines[0]->text();
    data.line2 = m_lines[1]->text();
    data.line3 = m_lines[2]->text();
    data.color1 = state.firstColor;
    data.color2 = state.secondColor;
    data.textColor = state.textColor;
    data.disableJobCount = state.disableJobCount;
    data.enabled = state.enabled;
    // A new offer has no id yet and gets an empty string. The same condition decides below between
    // editing and adding, so an id goes along exactly when an offer is being edited.
    data.offerId = state.offer ? state.offer->offerId : QString();
    if (state.offer)
        m_bloc.add(EditOffer{Offer(data)});
    else
        m_bloc.add(AddOffer{Offer(data)});
}

QCoro::Task<void> AddOfferScreen::pickColor(int which)
{
    using namespace add_offer_screen;
    // The page can be destroyed while the dialog is open. The pointer then turns null, and no
    // member may be touched after the await before it has been checked.
    QPointer<AddOfferScreen> self(this);
    // The local copy keeps the dialog service alive during the await, even if the page and its own
    // share are gone by then.
    std::shared_ptr<DialogService> dialogs = m_dialogs;
    const AddOfferState &state = m_bloc.state();
    const QString title = which == firstSlot    ? QStringLiteral("Linke Farbe:")
                          : which == secondSlot ? QStringLiteral("Rechte Farbe:")
                                                : QStringLiteral("Textfarbe:");
    // Read before the await: `state` is a reference into the holder and is not used again once the
    // dialog has closed.
    const quint32 current = which == firstSlot    ? state.firstColor
                            : which == secondSlot ? state.secondColor
                                                  : state.textColor;
    const std::optional<QColor> initial = QColor::fromRgba(current);
    const std::optional<QColor> chosen = co_await dialogs->showColorPickerDialog(this, title, initial);
    // No colour means the dialog was left without a choice, and the old colour stays.
    if (!self || !chosen)
        co_return;
    // Carries just the chosen colour. The preview and the dot change when the holder's new state
    // arrives, not here.
    offer_editor::ChangeData change;
    (which == firstSlot    ? change.firstColor
     : which == secondSlot ? change.secondColor
                           : change.textColor) = chosen->rgba();
    self->m_bloc.add(change);
}

QCoro::Task<void> AddOfferScreen::pickPicture()
{
    QPointer<AddOfferScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_dialogs;
    const QString path = co_await dialogs->pickOpenFile(
        this, QStringLiteral("Bild hochladen"), QStringLiteral("Bilder (*.png *.jpg *.jpeg *.gif *.webp *.bmp)"));
    // A cancelled picker is no choice at all: the editor stays as it was.
    if (!self || path.isEmpty())
        co_return;
    // Passes on the path alone; the file is not read here, and the picture appears with a later
    // state.
    self->m_bloc.add(UploadImage{path});
}

QCoro::Task<void> AddOfferScreen::confirmDelete()
{
    // An offer that was never saved has nothing to delete, so not even the question is asked.
    if (!m_bloc.state().offer)
        co_return;
    QPointer<AddOfferScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_dialogs;
    DeleteDialogRequest request{.noun = QStringLiteral("Angebot"), .article = QStringLiteral("das")};
    const bool confirmed = co_await dialogs->showDeleteDialog(this, request);
    // The state is asked again because it may have changed while the dialog was open; the
    // dereference below relies on an offer being there.
    if (!self || !confirmed || !self->m_bloc.state().offer)
        co_return;
    // Sends the offer as the state has it now, not as it was when the button was clicked. The page
    // stays open until the holder emits `deleted`.
    self->m_bloc.add(DeleteOffer{*self->m_bloc.state().offer});
}

} // namespace offers
