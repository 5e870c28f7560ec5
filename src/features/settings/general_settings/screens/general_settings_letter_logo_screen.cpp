#include "features/settings/general_settings/screens/general_settings_letter_logo_screen.h"

#include <functional>

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/dialog_service.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/text_helpers.h"
#include "features/settings/general_settings/blocs/letter_logo_bloc.h"
#include "platform/pdf_image.h"
#include "platform/picture_bytes.h"

namespace settings {

namespace {

const char *const letterLogoCameraDrawing =
    R"(<path d="M4 8h3.5l1.5-2.5h6L16.5 8H20a1 1 0 0 1 1 1v9.5a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V9a1 1 0 0 1 1-1z"/><circle cx="12" cy="13.5" r="3.5"/>)";

// A box of the page: a button that picks a file, with a round red delete button on its top right.
QToolButton *letterLogoBox(QWidget *holder, QSize size, const QString &name, QToolButton **removeButton,
                           const QString &removeName)
{
    // The delete button stands on the box's corner, half outside it.
    holder->setFixedSize(size + QSize(14, 14));
    auto *box = new QToolButton(holder);
    box->setObjectName(name);
    box->setGeometry(0, 14, size.width(), size.height());
    box->setIconSize(size);
    box->setCursor(Qt::PointingHandCursor);
    auto *remove = new QToolButton(holder);
    remove->setObjectName(removeName);
    remove->setIcon(kitIcon(IconKind::deleteForever, Qt::white));
    remove->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 14px; border: none; }")
                              .arg(themeColors().error.name()));
    remove->setGeometry(size.width() - 14, 0, 28, 28);
    remove->setCursor(Qt::PointingHandCursor);
    *removeButton = remove;
    return box;
}

// Dresses a box: white behind a stored file, grey otherwise, and the camera while it has no file at
// all. Answers whether it has a file to show.
bool letterLogoDress(QToolButton *box, bool stored, bool picked, qreal pixelRatio)
{
    box->setStyleSheet(QStringLiteral("QToolButton { border-radius: 8px; border: none; background: %1; }")
                           .arg(stored ? QStringLiteral("white") : QStringLiteral("rgba(158,158,158,128)")));
    if (stored || picked)
        return true;
    box->setIcon(QIcon(lineDrawingPixmap(letterLogoCameraDrawing, Qt::white, 40, pixelRatio)));
    box->setIconSize(QSize(40, 40));
    return false;
}

// One of the page's two file sections, appended to `form`: its heading, what to upload, and the box
// that shows the file; `pick` runs on a click on the box and `remove` on its delete button.
QToolButton *letterLogoSection(QVBoxLayout *form, const QString &heading, const QString &explanation, QSize size,
                               const QString &name, const QString &removeName, QObject *context,
                               std::function<void()> pick, std::function<void()> remove)
{
    addFormSection(form, heading, explanation, {.scale = 1.1});
    auto *holder = new QWidget();
    QToolButton *removeButton = nullptr;
    QToolButton *box = letterLogoBox(holder, size, name, &removeButton, removeName);
    QObject::connect(box, &QToolButton::clicked, context, std::move(pick));
    QObject::connect(removeButton, &QToolButton::clicked, context, std::move(remove));
    form->addSpacing(6);
    form->addWidget(holder);
    return box;
}

QPixmap letterLogoCover(const QPixmap &picture, QSize size)
{
    // Scaled to cover the box, cut to it.
    const QPixmap scaled = picture.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled.copy((scaled.width() - size.width()) / 2, (scaled.height() - size.height()) / 2, size.width(),
                       size.height());
}

} // namespace

GeneralSettingsLetterLogoScreen::GeneralSettingsLetterLogoScreen(LetterLogoBloc &bloc,
                                                                 std::shared_ptr<DialogService> dialogs,
                                                                 QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Briefpapier / Logo"), parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("generalSettingsLetterLogoScreen"));
    m_logoBox = letterLogoSection(
        form(), QStringLiteral("Logo:"),
        QStringLiteral("Laden Sie hier Ihr Logo im JPG / PNG Format hoch,\num es auf dem Dashboard und im "
                       "Onlinekioskmode anzeigen zu lassen.\n(Unter Umständen kann es sein, dass Sie Morvantis neu "
                       "starten müssen, um Ihr Logo zu sehen)"),
        QSize(210, 80), QStringLiteral("logoBoxButton"), QStringLiteral("deleteLogoButton"), this,
        [this] { pickLogo(); }, [this] { m_bloc.add(LetterLogoEvent::DeleteLogo{}); });
    form()->addSpacing(20);
    m_pdfBox = letterLogoSection(
        form(), QStringLiteral("Briefpapier:"),
        QStringLiteral("Laden Sie hier Ihr Briefpapier im PDF Format hoch,\num es auf Aufträgen, Kostenvoranschlägen "
                       "und Rechnungen nutzen zu können."),
        QSize(210, 297), QStringLiteral("letterheadBoxButton"), QStringLiteral("deletePdfButton"), this,
        [this] { pickPdf(); }, [this] { m_bloc.add(LetterLogoEvent::DeletePdf{}); });
    finishForm();

    connect(this, &SettingsPageFrame::saveRequested, this, [this] { m_bloc.add(LetterLogoEvent::SaveChanges{}); });
    connect(&m_bloc, &BlocBase::stateChanged, this, &GeneralSettingsLetterLogoScreen::onState);
    render();
}

void GeneralSettingsLetterLogoScreen::render()
{
    const LetterLogoState &state = m_bloc.state();
    const bool logoShown =
        letterLogoDress(m_logoBox, bool(state.currentLogoBytes), bool(state.logoFile), devicePixelRatioF());
    const bool pdfShown =
        letterLogoDress(m_pdfBox, bool(state.currentPdfBytes), bool(state.pdfFile), devicePixelRatioF());

    const QByteArray logo =
        state.logoFile ? state.logoBytes.value_or(QByteArray()) : state.currentLogoBytes.value_or(QByteArray());
    if (!logoShown) {
        m_shownLogo.clear();
    } else if (logo != m_shownLogo) {
        m_shownLogo = logo;
        QPixmap picture;
        loadPicture(picture, logo);
        m_logoBox->setIconSize(QSize(210, 80));
        m_logoBox->setIcon(picture.isNull() ? QIcon() : QIcon(letterLogoCover(picture, QSize(210, 80))));
    }

    const QByteArray pdf =
        state.pdfFile ? state.bytes.value_or(QByteArray()) : state.currentPdfBytes.value_or(QByteArray());
    if (!pdfShown) {
        m_shownPdf.clear();
    } else if (pdf != m_shownPdf) {
        m_shownPdf = pdf;
        m_pdfBox->setIcon(QIcon());
        renderPdf();
    }
    setBusy(state.status == LetterLogoStatus::loading);
}

QCoro::Task<void> GeneralSettingsLetterLogoScreen::renderPdf()
{
    QPointer<GeneralSettingsLetterLogoScreen> self(this);
    const QByteArray pdf = m_shownPdf;
    QByteArray png;
    try {
        png = co_await convertPdfToImage(pdf);
    } catch (const std::exception &) {
        png.clear(); // the box stays empty
    }
    if (!self || self->m_shownPdf != pdf)
        co_return;
    QPixmap page;
    if (loadPicture(page, png)) {
        self->m_pdfBox->setIconSize(QSize(210, 297));
        self->m_pdfBox->setIcon(QIcon(letterLogoCover(page, QSize(210, 297))));
    }
}

void GeneralSettingsLetterLogoScreen::onState()
{
    render();
    const LetterLogoState &state = m_bloc.state();
    showSaveNotice(state,
                   generateErrorMessage(QStringLiteral("Logos / Briefpapiers"), state.message, state.messageOverride),
                   QStringLiteral("das Logo / Briefpapier wurde erfolgreich gespeichert"));
}

template <typename Event> QCoro::Task<void> GeneralSettingsLetterLogoScreen::pickFile(QString title, QString filter)
{
    QPointer<GeneralSettingsLetterLogoScreen> self(this);
    const QString path = co_await m_dialogs->pickOpenFile(this, title, filter);
    if (!self)
        co_return;
    self->m_bloc.add(Event{path.isEmpty() ? std::nullopt : std::optional<QString>(path)});
}

QCoro::Task<void> GeneralSettingsLetterLogoScreen::pickLogo()
{
    return pickFile<LetterLogoEvent::ChangedLogo>(QStringLiteral("Logo wählen"),
                                                  QStringLiteral("Bilder (*.jpeg *.png *.jpg)"));
}

QCoro::Task<void> GeneralSettingsLetterLogoScreen::pickPdf()
{
    return pickFile<LetterLogoEvent::ChangedPdf>(QStringLiteral("Briefpapier wählen"),
                                                 QStringLiteral("PDF-Dateien (*.pdf)"));
}

} // namespace settings
