/*
 * Builds the pages of the kiosk's repair order, from the choice of the device through its faults
 * and the customer's data to the summary and the closing page. Each page puts its content into a
 * KioskStepTemplate, reads the bloc's state and answers taps by adding events; it does not switch
 * pages itself. The choice pages share showTiles(), whose tiles are made anew on each refresh,
 * while the form pages keep their widgets and update a few labels. Typed text lives in the
 * controllers of the bloc's form, outside the pages. Nothing here listens to the bloc, so the
 * owner has to call refresh() after a state change.
 */
#include "features/kiosk/screens/kiosk_steps.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "components/check_mark_animation.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/theme.h"
#include "core/utils/file_helpers.h"
#include "core/utils/german_number.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/kiosk/blocs/kiosk_bloc.h"
#include "features/kiosk/blocs/kiosk_form.h"
#include "features/kiosk/dialogs/kiosk_dialogs.h"
#include "features/kiosk/screens/kiosk_step_template.h"
#include "features/store/blocs/store_bloc.h"
#include "media_components/deliver.h"
#include "media_components/picture_cache.h"
#include "platform/picture_bytes.h"

namespace kiosk {

using namespace kiosk;

namespace {

// Empty both without a store bloc and while no shop is loaded, so callers have to handle a missing
// shop.
std::optional<Shop> kioskShop(const KioskContext &context)
{
    return context.store ? context.store->state().store : std::nullopt;
}

QString kioskDash(const std::optional<QString> &value)
{
    // A missing and an empty value read the same: a dash.
    return value && !value->isEmpty() ? *value : QStringLiteral("-");
}

// An empty list gives an empty text, not a dash; the summary tests for that case itself.
QString kioskErrorNames(const QList<Error> &errors, bool trimmed = false)
{
    QStringList names;
    for (const Error &error : errors)
        names << (trimmed ? error.name.trimmed() : error.name);
    return names.join(QStringLiteral(", "));
}

// Lock codes are never shown in clear on a customer station.
QString kioskMasked(const QString &code)
{
    // One bullet for each character, so "1234" becomes four bullets and an empty code stays empty.
    return QString(code.size(), QChar(0x2022));
}

// A choice tile named `name` for assistive tools; a tap adds `event` to the kiosk.
template <typename Event>
KioskTile *kioskChoiceTile(KioskBloc *bloc, const QString &objectName, const QString &name, int minimumHeight,
                           bool chosen, Event event)
{
    // Made without a parent; the frame's rebuildItems() takes the tile into its items' host.
    auto *tile = new KioskTile();
    tile->setObjectName(objectName);
    tile->setAccessibleName(name);
    tile->setMinimumHeight(minimumHeight);
    tile->setChosen(chosen);
    // The tap does not change the tile's look. The event goes to the bloc, and the border follows
    // when a refresh builds the tile anew from the new state. The bloc as context object ends the
    // connection should it go first.
    QObject::connect(tile, &KioskTile::tapped, bloc, [bloc, event] { bloc->add(event); });
    return tile;
}

template <typename Event>
KioskTile *kioskTextTile(KioskBloc *bloc, const QString &text, bool chosen, const QString &objectName, Event event)
{
    KioskTile *tile = kioskChoiceTile(bloc, objectName, text, 75, chosen, std::move(event));
    auto *layout = new QHBoxLayout(tile);
    layout->setContentsMargins(20, 10, 20, 10);
    auto *label = kioskLabel(text, 1.2, false, tile);
    label->setAlignment(Qt::AlignCenter);
    // Taps on the text land on the tile itself.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(label);
    return tile;
}

QWidget *kioskIconBox(IconKind kind, int size)
{
    auto *box = new QLabel();
    const ThemeColors &colors = Theme::instance().colors();
    box->setPixmap(kitPixmap(kind, colors.onPrimary, size));
    // Leaves 10 pixels on each side of the icon: a size of 30 gives a box of 50 by 50.
    box->setFixedSize(size + 20, size + 20);
    box->setAlignment(Qt::AlignCenter);
    box->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(colors.primary.name()));
    return box;
}

// Shows the picture at `url` in `label`, scaled into `size`: at once from the session's cache, else
// after the download. A picture that cannot be had leaves the place empty, or shows a grey picture
// mark when `markFailure` is set.
void kioskLoadPicture(QLabel *label, const QString &url, QSize size, bool markFailure)
{
    // Tells by its result whether the bytes were a picture at all, which decides below between
    // remembering them and the failure path.
    auto show = [label, size](const QByteArray &bytes) {
        QPixmap picture;
        if (!loadPicture(picture, bytes))
            return false;
        // Keeps the proportions: a picture of 460 by 150 for a place of 230 by 150 becomes 230 by
        // 75.
        label->setPixmap(picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        return true;
    };
    auto failed = [label, size, markFailure] {
        if (markFailure)
            label->setPixmap(
                kitPixmap(IconKind::inventory, QColor(0x9e, 0x9e, 0x9e), qMin(size.width(), size.height())));
    };
    if (const std::optional<QByteArray> cached = cachedPicture(url)) {
        show(*cached);
        return;
    }
    // Both callbacks hold `label` as a bare pointer and must not run once it is gone, which can
    // happen when the tiles are rebuilt during the download.
    deliver(
        label, urlDownloadBinary(url),
        [show, failed, url](QByteArray bytes) {
            // Bytes are remembered only after they could be shown, so a broken answer does not
            // enter the cache from here and a later build of the tile asks again.
            if (show(bytes))
                rememberPicture(url, bytes);
            else
                failed();
        },
        [failed](const std::exception &) { failed(); });
}

} // namespace

KioskStep::KioskStep(KioskContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    // The frame brings its own margin of 20 pixels.
    layout->setContentsMargins(0, 0, 0, 0);
}

// Meant to be called once for each step, as a second frame would be added below the first and
// refresh() would reach only the newer one.
void KioskStep::setFrame(KioskStepTemplate *frame)
{
    m_frame = frame;
    layout()->addWidget(frame);
}

// `entries` points to the list in KioskState that the page offers. The type_identity keeps `build`
// out of template deduction: Entry is found from the list alone, and the callers' lambdas then
// convert to std::function, which deduction would not allow.
template <typename Entry>
void KioskStep::showTiles(KioskStepOptions options, QList<Entry> KioskState::*entries,
                          std::type_identity_t<std::function<QWidget *(const Entry &)>> build)
{
    // setItems() runs a first refresh, so isReady and `build` are already called while the step's
    // constructor is still at work. They may use only what was set before showTiles().
    auto *frame = new KioskStepTemplate(m_context, std::move(options), this);
    KioskBloc *bloc = m_context.bloc;
    // The frame asks for each index below the count it has just read, so the entry is read in place.
    frame->setItems([bloc, entries] { return int((bloc->state().*entries).size()); },
                    [bloc, entries, build](int index) { return build((bloc->state().*entries).at(index)); });
    setFrame(frame);
}

void KioskStep::refresh()
{
    // There is no frame until setFrame() has run, so an earlier refresh does nothing.
    if (m_frame)
        m_frame->refresh();
}

// The first page of the flow. The callbacks below keep a bare pointer to the bloc, as on the other
// choice pages, so the bloc must outlive the page.
SelectGroup::SelectGroup(KioskContext context, std::function<void()> closeHost, QWidget *parent)
    : KioskStep(context, parent)
{
    setObjectName(QStringLiteral("selectGroupStep"));
    KioskBloc *bloc = context.bloc;
    // This page alone passes onBack, since no step lies before it: its back arrow resets the kiosk
    // and then calls closeHost.
    showTiles(
        {.stepNumber = 1,
         .title = QStringLiteral("Gerät auswählen"),
         .subtitle = QStringLiteral("Wählen Sie die Gruppe des Geräts aus, das Sie zur Reparatur abgeben möchten"),
         .isReady = [bloc] { return bloc->state().group.has_value() && !bloc->state().group->isEmpty(); },
         .onBack = std::move(closeHost)},
        &KioskState::groups, [bloc](const QString &name) -> QWidget * {
            // An unset group equals no name, so at first no tile is marked as chosen.
            return kioskTextTile(bloc, name, bloc->state().group == name, QStringLiteral("groupTile"),
                                 ChangeGroup{name});
        });
}

SelectManufacturer::SelectManufacturer(KioskContext context, QWidget *parent)
    : KioskStep(context, parent)
{
    setObjectName(QStringLiteral("selectManufacturerStep"));
    KioskBloc *bloc = context.bloc;
    showTiles({.stepNumber = 1,
               .title = QStringLiteral("Gerät auswählen"),
               .subtitle = QStringLiteral("Wählen Sie die Marke des Geräts aus, das Sie zur Reparatur abgeben möchten"),
               .useGrid = true,
               .tileWidth = 250,
               .isReady =
                   [bloc] {
                       return bloc->state().manufacturer && !bloc->state().manufacturer->isEmpty();
                   }},
              &KioskState::validManufacturers, [bloc](const Manufacturer &maker) -> QWidget * {
                  // The choice is kept and compared by the maker's name, so two makers with the
                  // same name would both be marked.
                  KioskTile *tile =
                      kioskChoiceTile(bloc, QStringLiteral("manufacturerTile"), maker.name, 250,
                                      bloc->state().manufacturer == maker.name, ChangeManufacturer{maker.name});
                  // White in a dark theme too, which is why the name further down is set to black
                  // and does not follow the theme's text colour.
                  tile->setFillColor(Qt::white);
                  auto *layout = new QVBoxLayout(tile);
                  layout->addStretch(1);
                  // The picture's place stays empty while a maker has no picture we can show.
                  auto *picture = new QLabel(tile);
                  picture->setObjectName(QStringLiteral("manufacturerPictureLabel"));
                  // The fixed height keeps the names at the same level whether a picture is there,
                  // still loading or missing.
                  picture->setFixedHeight(150);
                  picture->setAlignment(Qt::AlignCenter);
                  if (maker.imageUrl && !maker.imageUrl->isEmpty())
                      kioskLoadPicture(picture, *maker.imageUrl, QSize(230, 150), false);
                  layout->addWidget(picture);
                  layout->addSpacing(15);
                  auto *name = kioskLabel(maker.name, 1.2, false, tile);
                  name->setStyleSheet(QStringLiteral("color:black;"));
                  name->setAlignment(Qt::AlignCenter);
                  layout->addWidget(name);
                  return tile;
              });
}

// The page serves one level of the tag path and notes how many tags were chosen when it was made.
// It must therefore be created after the tag of the level before is in the state, and anew for
// each further level.
SelectTag::SelectTag(KioskContext context, QWidget *parent)
    : KioskStep(context, parent)
    , m_tagLevel(int(context.bloc->state().tags.size()))
{
    setObjectName(QStringLiteral("selectTagStep"));
    KioskBloc *bloc = context.bloc;
    // A local copy, so that the callback captures the number and not the page.
    const int level = m_tagLevel;
    showTiles(
        {.stepNumber = 1,
         .title = QStringLiteral("Gerät auswählen"),
         .subtitle = QStringLiteral("Wählen Sie die Untergruppe des Geräts aus, das Sie zur Reparatur abgeben möchten"),
         .isReady =
             [bloc, level] {
                 // Ready once a tag beyond those of the earlier levels is chosen. A page made with
                 // one tag in the state has level 1 and needs a second; tags.size() > 0 would
                 // already let it pass.
                 return bloc->state().tags.size() > level;
             }},
        &KioskState::validTags, [bloc](const QString &tag) -> QWidget * {
            // The tag "*" is shown as "Sonstige", while the event and the comparison below keep
            // the raw "*".
            const QString text = tag == u'*' ? QStringLiteral("Sonstige") : tag;
            return kioskTextTile(bloc, text, bloc->state().tags.contains(tag), QStringLiteral("tagTile"),
                                 ChangeTag{tag});
        });
}

SelectModell::SelectModell(KioskContext context, QWidget *parent)
    : KioskStep(context, parent)
{
    setObjectName(QStringLiteral("selectModellStep"));
    KioskBloc *bloc = context.bloc;
    showTiles(
        {.stepNumber = 1,
         .title = QStringLiteral("Gerät auswählen"),
         .subtitle = QStringLiteral("Wählen Sie das Modell des Geräts aus, das Sie zur Reparatur abgeben möchten"),
         .useGrid = true,
         .tileWidth = 400,
         .isReady =
             [bloc] {
                 // A whole device is stored here, not its name as with the maker, because the next
                 // step reads its list of prices.
                 return bloc->state().device.has_value();
             }},
        &KioskState::validDevices, [bloc](const Device &device) -> QWidget * {
            KioskTile *tile = kioskChoiceTile(bloc, QStringLiteral("modelTile"), device.model, 75,
                                              bloc->state().device == device, ChangeDevice{device});
            auto *layout = new QHBoxLayout(tile);
            layout->setSpacing(10);
            layout->addStretch(1);
            // Without a picture address no place is kept and the name stands alone in the middle.
            // When a download fails, the place shows the grey mark.
            if (device.imageUrl && !device.imageUrl->isEmpty()) {
                auto *picture = new QLabel(tile);
                picture->setObjectName(QStringLiteral("modelPictureLabel"));
                picture->setFixedSize(100, 100);
                picture->setAlignment(Qt::AlignCenter);
                kioskLoadPicture(picture, *device.imageUrl, QSize(100, 100), true);
                layout->addWidget(picture);
            }
            layout->addWidget(kioskLabel(device.model, 1.2, false, tile));
            layout->addStretch(1);
            return tile;
        });
}

SelectErrors::SelectErrors(KioskContext context, QWidget *parent)
    : KioskStep(context, parent)
{
    setObjectName(QStringLiteral("selectErrorsStep"));
    KioskBloc *bloc = context.bloc;
    showTiles(
        {.stepNumber = 2,
         .title = QStringLiteral("Fehler auswählen"),
         .subtitle = QStringLiteral("Wählen Sie den Fehler des Geräts aus, das Sie zur Reparatur abgeben möchten"),
         .isReady =
             [bloc] {
                 // Several errors can be chosen together; one is enough to go on.
                 return !bloc->state().selectedErrors.isEmpty();
             }},
        &KioskState::validErrors, [bloc, context](const Error &error) -> QWidget * {
            // The reference holds only while this tile is being built. Nothing is added to the
            // bloc in between; the event waits for a tap.
            const KioskState &state = bloc->state();
            KioskTile *tile = kioskChoiceTile(bloc, QStringLiteral("errorTile"), error.name, 75,
                                              state.selectedErrors.contains(error), SelectError{error});
            auto *layout = new QHBoxLayout(tile);
            layout->setContentsMargins(20, 10, 20, 10);
            layout->addWidget(kioskLabel(error.name, 1.2, false, tile), 1);
            const std::optional<Shop> shop = kioskShop(context);
            // The price belongs to the pair of device and error. The first matching entry wins and
            // later ones for the same error are not looked at; without a chosen device or a match
            // the tile shows no price.
            std::optional<ErrorPrice> entry;
            if (state.device) {
                for (const ErrorPrice &price : state.device->errorPrices) {
                    if (price.error == error) {
                        entry = price;
                        break;
                    }
                }
            }
            if (shop && shop->showPrices && entry) {
                // A B2B code in the state switches to the business price, and there is no falling
                // back to the other one when it is missing.
                const std::optional<double> price = state.b2bCode ? entry->priceB2b : entry->priceB2c;
                // A missing price and a price of 0 are both left out, so that the tile does not
                // promise a free repair.
                if (price && *price > 0) {
                    auto *column = new QVBoxLayout();
                    if (state.b2bCode)
                        column->addSpacing(7);
                    HoverPriceBox *box = priceBox(*price, {}, tile);
                    box->setObjectName(QStringLiteral("errorPriceBox"));
                    column->addWidget(box, 0, Qt::AlignRight);
                    // The business price is a net one, so it carries the note on VAT.
                    if (state.b2bCode) {
                        auto *net = kioskHint(QStringLiteral("zzgl. MwSt"), 0.8, tile);
                        net->setObjectName(QStringLiteral("netPriceHintLabel"));
                        net->setAlignment(Qt::AlignRight);
                        column->addWidget(net);
                    }
                    layout->addLayout(column);
                }
            }
            return tile;
        });
}

// A page with fixed content: its widgets are built once and refresh() adapts only the labels that
// depend on the state. The shop's settings for the password and the IMEI label are read here, so a
// later change to them does not reach an open page.
EnterDetails::EnterDetails(KioskContext context, QWidget *parent)
    : KioskStep(context, parent)
{
    setObjectName(QStringLiteral("enterDetailsStep"));
    KioskBloc *bloc = context.bloc;
    const std::optional<Shop> shop = kioskShop(context);
    // Without a loaded shop the password is not required.
    const bool forcePin = shop && shop->forcePinKiosk;
    QPointer<EnterDetails> self(this);
    auto *frame = new KioskStepTemplate(
        context,
        {.stepNumber = 3,
         .title = QStringLiteral("Auftrag beschreiben"),
         .subtitle = QStringLiteral("Geben Sie weitere, für den Auftrag relevante, Daten ein"),
         // A price limit that cannot be read is refused, never sent as 0.
         .isReady =
             [bloc, forcePin] {
                 // Read from the controller at each call, so a press on the arrow judges what
                 // stands in the field now. An empty amount passes, "abc" does not, and a required
                 // password must be in the state as well.
                 const QString amount = bloc->form().kvaFromController->text().trimmed();
                 return (!forcePin || !bloc->state().password.isEmpty()) &&
                        (amount.isEmpty() || parseGermanAmount(amount).has_value());
             },
         .onNotReady =
             [self, bloc] {
                 if (!self)
                     return;
                 const QString amount = bloc->form().kvaFromController->text().trimmed();
                 // The amount is looked at first: if it cannot be read, the field shows its own
                 // message and the password is not mentioned. Past this block the missing password
                 // is the one reason left.
                 if (!amount.isEmpty() && !parseGermanAmount(amount)) {
                     self->m_kvaFrom->validate();
                     return;
                 }
                 generateCustomFlushBar(self,
                                        QStringLiteral("Bitte geben Sie ein Passwort an, damit wir Ihr Gerät "
                                                       "vollständig überprüfen können"),
                                        QStringLiteral("Passwort leer"), true)
                     ->show();
             }},
        this);
    // Has to come before the refresh() at the end, as it creates the error label and the net price
    // hint that refresh() writes to.
    QWidget *content = buildDetails(forcePin, shop && shop->showImeiLabel);
    frame->setContent(content);
    setFrame(frame);
    refresh();
}

QWidget *EnterDetails::buildDetails(bool forcePin, bool imeiLabel)
{
    KioskForm &form = m_context.bloc->form();
    // The widgets below are made without a parent; they pass to `content` through its layout.
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    column->addWidget(kioskLabel(QStringLiteral("Ausgewählte Fehler:"), 1.0, true));
    auto *note =
        kioskHint(QStringLiteral("Sollten Sie einen Fehler ausgewählt haben, der nicht dem Fehlerbild Ihres "
                                 "Gerätes entspricht,\nkönnen Sie diesen im vorherigen Schritt wieder abwählen."));
    column->addWidget(note);
    column->addSpacing(10);
    m_errors = kioskLabel(QString());
    m_errors->setObjectName(QStringLiteral("selectedErrorsLabel"));
    column->addWidget(m_errors);
    column->addSpacing(20);

    // Binds the field to a controller of the bloc's form, so the text outlasts the page and the
    // summary can read it from there.
    auto addField = [column](CustomTextField::Options options, TextController *controller, const QString &name) {
        auto *field = new CustomTextField(std::move(options));
        field->setObjectName(name);
        bindText(field, controller);
        column->addWidget(field);
        return field;
    };
    addField({.label = QStringLiteral("Fehlerergänzung"),
              .keyboardType = CustomKeyboardType::multiline,
              .minHeight = 100,
              .maxLength = 500},
             form.errorNotesController, QStringLiteral("errorNotesField"));
    addField({.label = imeiLabel ? QStringLiteral("IMEI / Seriennummer") : QStringLiteral("Seriennummer")},
             form.serialNumberController, QStringLiteral("serialNumberField"));
    // Kept in a member because the forward arrow makes this field show its message when the amount
    // cannot be read.
    m_kvaFrom = addField(
        {.label = QStringLiteral("Freigabe bis (in €)"), .keyboardType = CustomKeyboardType::decimal, .amount = true},
        form.kvaFromController, QStringLiteral("kvaFromField"));
    m_netHint = kioskHint(QStringLiteral("Es wird von der Angabe eines Nettopreises ausgegangen."));
    m_netHint->setObjectName(QStringLiteral("netPriceDescriptionLabel"));
    column->addWidget(m_netHint);
    column->addSpacing(25);
    addPasswordRow(column, forcePin);
    column->addSpacing(15);
    addField({.label = QStringLiteral("Zubehör")}, form.additionsController, QStringLiteral("additionsField"));
    addField({.label = QStringLiteral("Referenz")}, form.referenceController, QStringLiteral("referenceField"));
    addField({.label = QStringLiteral("Sonstige Bemerkungen"),
              .keyboardType = CustomKeyboardType::multiline,
              .minHeight = 100,
              .maxLength = 1000},
             form.notesController, QStringLiteral("notesField"));
    column->addStretch(1);
    return content;
}

void EnterDetails::addPasswordRow(QVBoxLayout *column, bool forcePin)
{
    // Not a kioskLabel(), which forces plain text and would print the span around the red star as
    // it stands.
    auto *passwordTitle = new QLabel(forcePin ? QStringLiteral("Passwort <span style='color:#f44336'>*</span>")
                                              : QStringLiteral("Passwort"));
    passwordTitle->setTextFormat(Qt::RichText);
    column->addWidget(passwordTitle);
    column->addSpacing(5);
    auto *row = new QHBoxLayout();
    ContainerIconButton *button = kioskButton(QStringLiteral("Passwort angeben"), IconKind::visibilityOff, nullptr);
    button->setObjectName(QStringLiteral("enterCodeButton"));
    // The row itself does not change after a code is entered. Whether one is there is decided by
    // the password in the bloc's state, which isReady reads.
    connect(button, &QAbstractButton::clicked, this, [this] { showPasswordTypeDialog(this, m_context); });
    row->addWidget(button);
    row->addSpacing(20);
    auto *hint =
        kioskLabel(forcePin ? QStringLiteral("Bitte geben Sie Ihr Passwort / PIN an, damit wir Ihr Gerät in einer "
                                             "Ein- / Ausgangsprüfung untersuchen können")
                            : QStringLiteral("Ohne die Angabe des Codes / Musters kann keine Ein- / "
                                             "Ausgangsprüfung stattfinden.\nEs kann daher auch keine "
                                             "Garantie für weitere Fehler übernommen werden."));
    hint->setObjectName(QStringLiteral("codeHintLabel"));
    row->addWidget(hint, 1);
    column->addLayout(row);
}

// Leaves the input fields alone, so a new state does not disturb someone who is typing. The base
// call comes first and updates the arrow.
void EnterDetails::refresh()
{
    KioskStep::refresh();
    const KioskState &state = m_context.bloc->state();
    m_errors->setText(kioskErrorNames(state.selectedErrors));
    // The hint about net amounts is for customers with a B2B code only.
    m_netHint->setVisible(state.b2bCode.has_value());
}

EnterCustomerDetails::EnterCustomerDetails(KioskContext context, QWidget *parent)
    : KioskStep(context, parent)
{
    setObjectName(QStringLiteral("enterCustomerDetailsStep"));
    KioskForm &form = context.bloc->form();
    // The frame stores the callbacks below; the guarded pointer lets them notice when the page is
    // gone.
    QPointer<EnterCustomerDetails> self(this);
    // The arrow here is green from the start, even over an empty form. The check decides at the
    // press whether the kiosk goes on or the required fields show their messages.
    auto *frame =
        new KioskStepTemplate(context,
                              {.stepNumber = 4,
                               .title = QStringLiteral("Ihre Daten"),
                               .subtitle = QStringLiteral(
                                   "Geben Sie hier Ihre persönlichen Daten ein, damit wir den Auftrag zuordnen können"),
                               // The arrow asks quietly while the form is drawn; the messages show
                               // once the customer presses it with a required field empty.
                               .isReady = [self] { return self && self->isComplete(); },
                               .greyWhenNotReady = false,
                               .onNotReady =
                                   [self] {
                                       if (self)
                                           validateFields(self->m_required);
                                   }},
                              this);
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    auto field = [this](const QString &label, TextController *controller, const QString &name, bool required) {
        auto *input = new CustomTextField({.label = label, .required = required});
        input->setObjectName(name);
        bindText(input, controller);
        // m_required drives both the quiet check and the messages, so a new required field must be
        // made through this helper to count.
        if (required)
            m_required << input;
        return input;
    };
    auto row = [column](std::initializer_list<QWidget *> fields) {
        auto *line = new QHBoxLayout();
        line->setSpacing(20);
        // Aligned at their labels: a message under one field does not move the others of its row.
        for (QWidget *f : fields)
            line->addWidget(f, 1, Qt::AlignTop);
        column->addLayout(line);
    };
    // Braced lists are evaluated from left to right, so m_required gets the fields in the order in
    // which they stand on the page. Salutation, telephone and e-mail may stay empty.
    row({field(QStringLiteral("Anrede"), form.salutationController, QStringLiteral("salutationField"), false),
         field(QStringLiteral("Vorname"), form.firstNameController, QStringLiteral("firstNameField"), true),
         field(QStringLiteral("Nachname"), form.lastNameController, QStringLiteral("lastNameField"), true)});
    row({field(QStringLiteral("Straße und Hausnummer"), form.streetController, QStringLiteral("streetField"), true)});
    row({field(QStringLiteral("PLZ"), form.plzController, QStringLiteral("plzField"), true),
         field(QStringLiteral("Ort"), form.cityController, QStringLiteral("cityField"), true)});
    row({field(QStringLiteral("Telefon"), form.telephoneController, QStringLiteral("telephoneField"), false),
         field(QStringLiteral("E-Mail"), form.emailController, QStringLiteral("emailField"), false)});
    column->addStretch(1);
    // Must follow the rows: it triggers the first refresh, which calls isComplete(), and with an
    // empty list that would answer true.
    frame->setContent(content);
    setFrame(frame);
}

bool EnterCustomerDetails::isComplete()
{
    // isValid() gives the answer without the messages, which validateFields() brings up. The
    // search ends at the first field that is not valid.
    return std::all_of(m_required.cbegin(), m_required.cend(), [](CustomTextField *field) { return field->isValid(); });
}

// Returns the tiles for device, order and customer without a parent, so the caller has to put them
// into a layout or delete them. They are a snapshot of state and form at the time of the call and
// must be made anew after a change. `clip` gives the compact form with smaller icons and cut
// lines; `summaryPage` adds the salutation and takes the code from the form.
QList<QWidget *> kioskSummaryTiles(KioskContext context, bool clip, bool summaryPage)
{
    const KioskState &state = context.bloc->state();
    const KioskForm &form = context.bloc->form();
    KioskBloc *bloc = context.bloc;
    // Each line is a text with the number of rows it may take when clipped. A tile without a
    // target is not tappable.
    auto tile = [clip, bloc](IconKind icon, const QString &name, const QList<std::pair<QString, int>> &lines,
                             std::optional<KioskStatus> target) {
        auto *box = new KioskTile();
        box->setObjectName(name);
        auto *layout = new QHBoxLayout(box);
        layout->setContentsMargins(15, 15, 15, 15);
        layout->addWidget(kioskIconBox(icon, clip ? 20 : 30), 0, Qt::AlignTop);
        layout->addSpacing(20);
        auto *column = new QVBoxLayout();
        column->setSpacing(2);
        bool first = true;
        for (const auto &[text, maxLines] : lines) {
            // The first line is the tile's heading and the only bold one.
            QLabel *label = kioskLabel(text, 1.0, first, box);
            // Unclipped lines wrap freely. When clipped, a line for one row does not wrap, and one
            // for more rows wraps up to the height set below: two rows at a line spacing of 16
            // pixels end at 32.
            label->setWordWrap(!clip || maxLines > 1);
            if (clip && maxLines > 1)
                label->setMaximumHeight(label->fontMetrics().lineSpacing() * maxLines);
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            column->addWidget(label);
            first = false;
        }
        column->addStretch(1);
        layout->addLayout(column, 1);
        auto *edit = new QLabel(box);
        edit->setPixmap(kitPixmap(IconKind::edit, QColor(0x9e, 0x9e, 0x9e), 20));
        layout->addWidget(edit, 0, Qt::AlignTop);
        box->setTappable(target.has_value());
        // The target is copied into the lambda, since the parameter is gone by the time of the
        // tap.
        if (target)
            QObject::connect(box, &KioskTile::tapped, bloc, [bloc, t = *target] { bloc->add(JumpStep{t}); });
        return box;
    };
    const QString errors = state.selectedErrors.isEmpty() ? QStringLiteral("-") : kioskErrorNames(state.selectedErrors);
    QString nameLine = QStringLiteral("Name:");
    // On the summary page "Frau" gives "Name: Frau", followed by first and last name; elsewhere,
    // or with no salutation, the first name comes directly after the colon.
    if (summaryPage && !form.salutationController->text().isEmpty())
        nameLine += u' ' + form.salutationController->text();
    nameLine += u' ' + form.firstNameController->text() + u' ' + form.lastNameController->text();
    // The summary page reads the code from the form's controller, other callers from the state.
    // Both go through kioskMasked() below.
    const QString code = summaryPage ? form.codeController->text() : state.password;
    // Each tile leads back to the step where its data begins: the device to the group, the order
    // to the errors. With a B2B code the customer tile gets no target, so the customer's data
    // cannot be reached through it.
    return {
        tile(IconKind::build, QStringLiteral("deviceSummaryTile"),
             {{QStringLiteral("Ihr Gerät:"), 1},
              {QStringLiteral("Gruppe: ") + kioskDash(state.group), 1},
              {QStringLiteral("Marke: ") + kioskDash(state.manufacturer), 1},
              {QStringLiteral("Modell: ") + kioskDash(state.device ? std::optional(state.device->model) : std::nullopt),
               1}},
             KioskStatus::selectGroup),
        tile(IconKind::receipt, QStringLiteral("orderSummaryTile"),
             {{QStringLiteral("Ihr Auftrag:"), 1},
              {QStringLiteral("Fehler: ") + errors, 1},
              {QStringLiteral("Fehlerergänzung: ") + form.errorNotesController->text(), 2},
              {QStringLiteral("Freigabe bis: ") + kioskReleaseAmountText(form.kvaFromController->text()) +
                   QStringLiteral(" €"),
               1},
              {QStringLiteral("Passwort: ") + kioskMasked(code), 1},
              {QStringLiteral("Zubehör: ") + form.additionsController->text(), 1},
              {QStringLiteral("Referenz: ") + form.referenceController->text(), 1},
              {QStringLiteral("Bemerkungen: ") + form.notesController->text(), 2}},
             KioskStatus::selectErrors),
        tile(IconKind::people, QStringLiteral("customerSummaryTile"),
             {{QStringLiteral("Ihre Daten:"), 1},
              {nameLine, 1},
              {QStringLiteral("Adresse: ") + form.streetController->text() + QStringLiteral(" - ") +
                   form.plzController->text() + u' ' + form.cityController->text(),
               1},
              {QStringLiteral("E-Mail: ") + form.emailController->text(), 1},
              {QStringLiteral("Telefon: ") + form.telephoneController->text(), 1}},
             state.b2bCode ? std::nullopt : std::optional(KioskStatus::enterCustomerData)),
    };
}

// The last page before the order goes out. Its isReady always answers false and there is no
// onNotReady, so the forward arrow stays grey and does nothing; the way on is the send button.
Summary::Summary(KioskContext context, QWidget *parent)
    : KioskStep(context, parent)
{
    setObjectName(QStringLiteral("summaryStep"));
    auto *frame = new KioskStepTemplate(context,
                                        {.stepNumber = 5,
                                         .title = QStringLiteral("Zusammenfassung"),
                                         .subtitle = QStringLiteral("Überprüfen Sie noch einmal alle Ihre Angaben"),
                                         .isReady =
                                             [] {
                                                 return false;
                                             }},
                                        this);
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    // The tiles have a container of their own, so that refresh() can empty it without touching the
    // send button.
    m_tiles = new QWidget(content);
    auto *tiles = new QVBoxLayout(m_tiles);
    tiles->setContentsMargins(0, 0, 0, 0);
    tiles->setSpacing(20);
    column->addWidget(m_tiles);
    column->addSpacing(40);
    // The order's one action, as the program's buttons look: filled in the primary colour, full width.
    ContainerIconButton *send = kioskButton(QStringLiteral("Auftrag abschicken"), IconKind::send, content, true);
    send->setObjectName(QStringLiteral("sendJobButton"));
    // The local button `send` hides the method of that name, hence the explicit this.
    connect(send, &QAbstractButton::clicked, this, [this] { this->send(); });
    column->addWidget(send);
    column->addStretch(1);
    frame->setContent(content);
    setFrame(frame);
    refresh();
}

void Summary::refresh()
{
    KioskStep::refresh();
    // The cast holds because the constructor gave m_tiles this kind of layout.
    auto *layout = static_cast<QVBoxLayout *>(m_tiles->layout());
    // The old tiles must go before the new ones are added, or each refresh would append three
    // more.
    clearLayout(layout);
    for (QWidget *tile : kioskSummaryTiles(m_context, false, true))
        layout->addWidget(tile);
    // Called on every refresh with the current flag, since the same call puts the overlay up and
    // takes it away again.
    updateLoadingOverlay(m_overlay, this, m_context.bloc->state().loading, {}, QStringLiteral("summaryLoadingOverlay"));
}

// Asks for the signature and then adds the order to the bloc. The method is suspended while the
// dialog is open, and the page may be destroyed in that time, so a guarded pointer and a copy of
// the context are taken before the wait.
QCoro::Task<void> Summary::send()
{
    QPointer<Summary> self(this);
    const KioskContext context = m_context;
    const std::optional<QByteArray> signature = co_await showSignatureDialog(this, context);
    // Must stay the first step after the wait: the code below uses the page again, as parent of
    // the message.
    if (!self)
        co_return;
    // No signature and an empty one are treated alike: a message appears, nothing is sent, and the
    // customer can press the button again.
    if (!signature || signature->isEmpty()) {
        generateCustomFlushBar(this,
                               QStringLiteral("Bitte unterschreiben Sie, damit wir Ihren Auftrag aufnehmen können"),
                               QStringLiteral("Unterschrift"), true)
            ->show();
        co_return;
    }
    // Shop and user are read after the dialog, so the order carries what holds at the moment of
    // sending.
    const std::optional<Shop> shop = kioskShop(context);
    const std::optional<User> user = context.myUser ? context.myUser->state().user : std::nullopt;
    CreateKioskJob event{shop.value_or(Shop()), std::nullopt, *signature, std::nullopt};
    // E-mail and branch of the signed-in user go along only from the internal kiosk. On the
    // external one both stay unset, even if a user is signed in.
    if (user && !context.bloc->state().external) {
        event.email = user->email;
        event.branchNumber = user->branchNumber;
    }
    // The outcome is not awaited here. It shows in the bloc's state, whose loading flag drives the
    // overlay in refresh().
    context.bloc->add(event);
}

// The closing page, in two forms: in the shop a check mark with the job number, on the external
// kiosk instructions for sending the device in. Its texts are composed once, so the job number and
// the customer must be in the state before the page is made; a later refresh does not fill them
// in.
Submitted::Submitted(KioskContext context, std::function<void()> finish, QWidget *parent)
    : KioskStep(context, parent)
{
    setObjectName(QStringLiteral("submittedStep"));
    const KioskState &state = context.bloc->state();
    const bool external = state.external;
    // As on the summary page the forward arrow leads nowhere; the button "Fertig" ends the flow.
    auto *frame = new KioskStepTemplate(
        context,
        {.stepNumber = 6,
         .title = QStringLiteral("Gerät abgeben"),
         .subtitle = external ? QStringLiteral("Geben Sie das Gerät vor Ort ab oder schicken Sie es uns per Post zu")
                              : QStringLiteral("Geben Sie das Gerät bei einem Mitarbeiter ab"),
         .isReady =
             [] {
                 return false;
             }},
        this);
    auto *content = new QWidget();
    auto *column = new QVBoxLayout(content);
    // Without a job number the texts are still built, with nothing in its place.
    const QString number = state.jobNumber.value_or(QString());
    if (!external) {
        m_animation = new CheckMarkAnimation(2000, content);
        // Small enough that "Fertig" shows below it in a 720-pixel window, without scrolling.
        m_animation->setFixedSize(200, 200);
        column->addWidget(m_animation, 0, Qt::AlignHCenter);
        column->addSpacing(30);
        auto *done = kioskLabel(QStringLiteral("Ihr Auftrag wurde erfolgreich angelegt"), 2.0, true, content);
        done->setAlignment(Qt::AlignCenter);
        column->addWidget(done);
        auto *hand =
            kioskLabel(QStringLiteral("Geben Sie Ihr Gerät jetzt bei einem Mitarbeiter ab"), 1.5, false, content);
        hand->setAlignment(Qt::AlignCenter);
        column->addWidget(hand);
        auto *jobLine = kioskLabel(QStringLiteral("Auftragsnummer: ") + number, 1.5, true, content);
        jobLine->setObjectName(QStringLiteral("jobNumberLabel"));
        jobLine->setAlignment(Qt::AlignCenter);
        column->addWidget(jobLine);
        column->addSpacing(20);
        m_animation->start();
    } else {
        const std::optional<Shop> shop = kioskShop(context);
        column->addWidget(kioskLabel(QStringLiteral("Wie geht es jetzt weiter?"), 1.5, true, content));
        // Adds a bold heading with a text below it. The text can be selected with the mouse, so
        // that address and numbers can be copied.
        auto step = [column, content](const QString &heading, const QString &text, const QString &name) {
            column->addSpacing(20);
            column->addWidget(kioskLabel(heading, 1.0, true, content));
            QLabel *body = kioskLabel(text, 1.0, false, content);
            body->setObjectName(name);
            body->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(body);
        };
        step(QStringLiteral("Schritt 1:"),
             QStringLiteral("Notieren Sie sich Ihre Auftragsnummer ") + number +
                 QStringLiteral(" und legen Sie dem Paket einen Zettel mit dieser Nummer bei, damit wir Ihr Gerät "
                                "Ihrem Auftrag zuordnen können. Wenn Sie die Auftragsbestätigung aus unserer E-Mail "
                                "ausdrucken können, legen Sie stattdessen diese bei."),
             QStringLiteral("submittedStepOneLabel"));
        QString address;
        // The order number is the second line of the address, with an "A" before it: job 1042
        // gives "A1042" between the shop's name and street. Without a loaded shop the address
        // stays empty.
        if (shop) {
            address = shop->name + u'\n' + u'A' + number + u'\n' + shop->street + u'\n' + shop->plz + u' ' + shop->city;
        }
        step(QStringLiteral("Schritt 2:"),
             QStringLiteral("Verpacken Sie das Gerät sicher, sodass es vor möglichen Transportschäden geschützt ist.\n"
                            "Schicken Sie das Gerät dann an die folgende Adresse:\n\n") +
                 address,
             QStringLiteral("submittedAddressLabel"));
        // A missing customer and a customer without a number both give an empty text.
        const QString customerNumber =
            state.customer && state.customer->customerNumber ? *state.customer->customerNumber : QString();
        // The customer needs three numbers to follow the repair: the job number, the customer
        // number and the shop's number, which is taken from the state's storeId and not from the
        // shop.
        step(QStringLiteral("Schritt 3:"),
             QStringLiteral(
                 "Verfolgen Sie den Status Ihrer Reparatur online:\nBesuchen Sie hierzu einfach die Website \"") +
                 QStringLiteral(MORVANTIS_CUSTOMER_STATUS_URL) +
                 QStringLiteral("\" oder laden Sie sich die App unter \"") +
                 QStringLiteral(MORVANTIS_CUSTOMER_APP_URL) +
                 QStringLiteral("\" herunter und geben Sie die Auftragsnummer ") + number +
                 QStringLiteral(", Ihre Kundennummer ") + customerNumber + QStringLiteral(" und die Werkstattnummer ") +
                 QString::number(state.storeId) + QStringLiteral(" ein."),
             QStringLiteral("submittedTrackingLabel"));
    }
    column->addSpacing(40);
    ContainerIconButton *finishButton = kioskButton(QStringLiteral("Fertig"), IconKind::check, content, external);
    finishButton->setObjectName(QStringLiteral("finishButton"));
    finishButton->setMinimumHeight(50);
    if (!external)
        finishButton->setMaximumWidth(300);
    KioskBloc *bloc = context.bloc;
    // The reset is added before finish(), which may close the page. The lambda holds copies of the
    // bloc pointer and of `finish`, so it does not need the page's members.
    connect(finishButton, &QAbstractButton::clicked, this, [bloc, finish] {
        bloc->add(ResetKiosk{});
        finish();
    });
    // With no alignment the button fills the column's width, as wanted on the external page;
    // centred, it keeps its own width, at most the 300 pixels set above.
    column->addWidget(finishButton, 0, external ? Qt::Alignment() : Qt::AlignHCenter);
    column->addSpacing(40);
    column->addStretch(1);
    frame->setContent(content);
    setFrame(frame);
}

} // namespace kiosk
