#include "features/branches/screens/add_branch_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/style.h"
#include "components/theme.h"
#include "features/branches/blocs/add_branch_bloc.h"
#include "features/branches/blocs/branch_coordinates.h"
#include "platform/pdf_image.h"
#include "platform/picture_bytes.h"

namespace branches {

using namespace BranchCoordinates;

AddBranchScreen::AddBranchScreen(AddBranchBloc &bloc, std::shared_ptr<DialogService> dialogs, QWidget *parent)
    : EditorPage(EditorPageOptions{.title = QStringLiteral("Filiale anlegen"), .saveText = QStringLiteral("Filiale")},
                 parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("addBranchScreen"));
    connect(addDeleteAction(QStringLiteral("Filiale löschen")), &QToolButton::clicked, this,
            [this] { confirmDelete(); });

    using Kind = CustomKeyboardType;
    addFields({{.label = QStringLiteral("Filialnummer"),
                .objectName = QStringLiteral("branchNumberField"),
                .keyboardType = Kind::integer,
                .required = true,
                .bind = m_draft.bind(&BranchData::branchNumber)},
               {.label = QStringLiteral("Name"),
                .objectName = QStringLiteral("nameField"),
                .required = true,
                .bind = m_draft.bind(&BranchData::name)},
               {.label = QStringLiteral("Straße"),
                .objectName = QStringLiteral("streetField"),
                .keep = &m_street,
                .required = true,
                .bind = m_draft.bind(&BranchData::street)},
               {.label = QStringLiteral("PLZ"),
                .objectName = QStringLiteral("plzField"),
                .keep = &m_plz,
                .required = true,
                .bind = m_draft.bind(&BranchData::plz)},
               {.label = QStringLiteral("Ort"),
                .objectName = QStringLiteral("cityField"),
                .keep = &m_city,
                .required = true,
                .bind = m_draft.bind(&BranchData::city)},
               {.label = QStringLiteral("E-Mail-Adresse"),
                .objectName = QStringLiteral("emailField"),
                .keyboardType = Kind::email,
                .required = true,
                .bind = m_draft.bind(&BranchData::email)},
               {.label = QStringLiteral("Telefonnummer"),
                .objectName = QStringLiteral("telephoneField"),
                .keyboardType = Kind::phone,
                .required = true,
                .bind = m_draft.bind(&BranchData::telephoneNumber)}});
    buildCoordinates();
    buildLetterhead();
    form()->addWidget(saveButton(), 0, Qt::AlignLeft);
    form()->addStretch();
    connect(this, &EditorPage::saveRequested, this, &AddBranchScreen::save);

    connect(&m_bloc, &BlocBase::stateChanged, this, &AddBranchScreen::onState);
    connect(&m_bloc, &AddBranchBloc::deleted, this, &AddBranchScreen::leaveRequested);
    fill();
    render();
}

void AddBranchScreen::buildCoordinates()
{
    QVBoxLayout *layout = form();
    addSection(QStringLiteral("Standort für die Zeiterfassung"),
               QStringLiteral("Für das GPS-Stempeln in der Stundora-App. Bleiben beide Felder leer, werden die "
                              "Koordinaten beim Speichern nach Möglichkeit aus der Adresse ermittelt."),
               1.2, 10);

    const auto coordinate = [this](std::optional<double> BranchData::*member) {
        return m_draft.bind(
            [member](const BranchData &branch) {
                return branch.*member ? formatCoordinate(*(branch.*member)) : QString();
            },
            [member](BranchData &branch, const QString &text) { branch.*member = parseCoordinate(text); });
    };
    addFields(
        {{.label = QStringLiteral("Breitengrad"),
          .objectName = QStringLiteral("latitudeField"),
          .keep = &m_latitude,
          .keyboardType = CustomKeyboardType::decimal,
          .allowNegative = true,
          .hintText = QStringLiteral("z. B. 48,693"),
          .validator =
              [this] {
                  return checkCoordinate(m_latitude->text(), m_longitude->text(), QStringLiteral("Breitengrad"), 90);
              },
          .bind = coordinate(&BranchData::latitude)},
         {.label = QStringLiteral("Längengrad"),
          .objectName = QStringLiteral("longitudeField"),
          .keep = &m_longitude,
          .keyboardType = CustomKeyboardType::decimal,
          .allowNegative = true,
          .hintText = QStringLiteral("z. B. 9,7039"),
          .validator =
              [this] {
                  return checkCoordinate(m_longitude->text(), m_latitude->text(), QStringLiteral("Längengrad"), 180);
              },
          .bind = coordinate(&BranchData::longitude),
          .beside = true}});

    auto *lookup = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Koordinaten aus Adresse ermitteln"), .icon = IconKind::search, .small = true});
    lookup->setObjectName(QStringLiteral("geocodeButton"));
    connect(lookup, &QAbstractButton::clicked, this, &AddBranchScreen::geocode);
    layout->addWidget(lookup, 0, Qt::AlignLeft);
    m_helpButton = new QToolButton();
    m_helpButton->setObjectName(QStringLiteral("coordinateHelpButton"));
    m_helpButton->setText(QStringLiteral("Koordinaten von Hand ermitteln"));
    m_helpButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_helpButton->setIcon(kitIcon(IconKind::help, themeColors().primary));
    m_helpButton->setAutoRaise(true);
    layout->addWidget(m_helpButton, 0, Qt::AlignLeft);
    m_help = formExplanation(QStringLiteral(
        "Öffnen Sie die Filiale in einem Kartendienst (z. B. Google Maps oder OpenStreetMap) und klicken Sie mit der "
        "rechten Maustaste auf den Eingang. Die angezeigten Zahlen sind Breitengrad (erste Zahl, in Deutschland etwa "
        "47–55) und Längengrad (zweite Zahl, etwa 6–15)."));
    m_help->setObjectName(QStringLiteral("coordinateHelpLabel"));
    m_help->hide();
    layout->addWidget(m_help);
    connect(m_helpButton, &QToolButton::clicked, this, [this] {
        m_help->setVisible(!m_help->isVisible());
        m_helpButton->setIcon(
            kitIcon(m_help->isVisible() ? IconKind::chevronLeft : IconKind::help, themeColors().primary));
    });
}

void AddBranchScreen::buildLetterhead()
{
    QVBoxLayout *layout = form();
    layout->addWidget(formHeading(QStringLiteral("Briefpapier:"), 1.1));
    auto *previewBox = new QWidget();
    previewBox->setFixedSize(210, 297);
    m_preview = new QToolButton(previewBox);
    m_preview->setObjectName(QStringLiteral("letterheadButton"));
    m_preview->setGeometry(0, 0, 210, 297);
    m_preview->setIconSize(QSize(200, 287));
    connect(m_preview, &QToolButton::clicked, this, [this] { pickPdf(); });
    auto *removePdf = new QToolButton(previewBox);
    removePdf->setObjectName(QStringLiteral("deletePdfButton"));
    removePdf->setIcon(kitIcon(IconKind::deleteForever, themeColors().onError));
    removePdf->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: 14px; }").arg(themeColors().error.name()));
    removePdf->setGeometry(210 - 34, 6, 28, 28);
    connect(removePdf, &QToolButton::clicked, this, [this] { m_bloc.add(DeletePdf{}); });
    layout->addWidget(previewBox);
}

void AddBranchScreen::fill()
{
    const AddBranchState &state = m_bloc.state();
    if (m_filled || !state.branch || state.status != AddBranchStatus::initial)
        return;
    m_filled = true;
    m_draft.load(*state.branch);
}

void AddBranchScreen::render()
{
    const AddBranchState &state = m_bloc.state();
    setRecordTitle(QStringLiteral("Filiale"), state.branch.has_value());
    const bool busy = state.status == AddBranchStatus::loading || state.status == AddBranchStatus::geocoding;
    setBusy(busy);
    const bool stored = state.currentPdfBytes.has_value();
    m_preview->setStyleSheet(QStringLiteral("QToolButton { border-radius: 8px; background: %1; }")
                                 .arg(stored ? QStringLiteral("white") : QStringLiteral("rgba(128,128,128,90)")));
    const QByteArray pdf = state.bytes ? *state.bytes : state.currentPdfBytes.value_or(QByteArray());
    if (pdf != m_shownPdf) {
        m_shownPdf = pdf;
        renderPreview();
    }
    if (pdf.isEmpty())
        m_preview->setIcon(kitIcon(IconKind::upload, Qt::white));
}

QCoro::Task<void> AddBranchScreen::renderPreview()
{
    QPointer<AddBranchScreen> self(this);
    const QByteArray pdf = m_shownPdf;
    if (pdf.isEmpty())
        co_return;
    m_preview->setIcon(QIcon());
    QByteArray png;
    try {
        png = co_await convertPdfToImage(pdf);
    } catch (const std::exception &) {
        png.clear();
    }
    if (!self || self->m_shownPdf != pdf)
        co_return;
    QPixmap page;
    if (loadPicture(page, png))
        self->m_preview->setIcon(QIcon(page.scaled(200, 287, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void AddBranchScreen::onState()
{
    render();
    const AddBranchState &state = m_bloc.state();
    switch (state.status) {
    case AddBranchStatus::error:
        generateCustomFlushBar(this,
                               QStringLiteral("beim Speichern der Filiale ist ein Fehler aufgetreten ") +
                                   (state.message ? u'(' + *state.message + u')' : QString()),
                               QStringLiteral("Fehler"), true)
            ->show();
        break;
    case AddBranchStatus::saved:
        // The backend may have placed the branch from its address.
        if (state.branch)
            m_draft.load(*state.branch);
        showSavedNotice(QStringLiteral("die Filiale wurde erfolgreich gespeichert"));
        break;
    case AddBranchStatus::geocoded:
        if (state.geocodeResult) {
            m_latitude->setText(formatCoordinate(state.geocodeResult->latitude));
            m_longitude->setText(formatCoordinate(state.geocodeResult->longitude));
            generateCustomFlushBar(this, state.geocodeResult->displayName, QStringLiteral("Koordinaten ermittelt"))
                ->show();
        }
        break;
    case AddBranchStatus::geocodeError:
        generateCustomFlushBar(this,
                               state.geocodeMessage.value_or(QStringLiteral(
                                   "Der Geocoding-Dienst ist nicht erreichbar. Bitte Koordinaten von Hand eintragen.")),
                               QStringLiteral("Fehler"), true)
            ->show();
        break;
    default:
        break;
    }
}

void AddBranchScreen::geocode()
{
    if (m_street->text().trimmed().isEmpty() || m_plz->text().trimmed().isEmpty() ||
        m_city->text().trimmed().isEmpty()) {
        generateCustomFlushBar(this, QStringLiteral("Bitte zuerst Straße, PLZ und Ort eintragen"),
                               QStringLiteral("Fehler"), true)
            ->show();
        return;
    }
    m_bloc.add(GeocodeAddress{m_street->text(), m_plz->text(), m_city->text()});
}

void AddBranchScreen::save()
{
    std::optional<BranchData> data = m_draft.read();
    if (!data)
        return;
    const AddBranchState &state = m_bloc.state();
    data->users = state.branch ? state.branch->users : QList<User>();
    data->branchPdf = state.branch ? state.branch->branchPdf : std::nullopt;
    // The letterhead's download address is the backend's answer, never part of what the page sends.
    data->branchPdfUrl.reset();
    if (state.branch)
        m_bloc.add(EditBranch{Branch(*data)});
    else
        m_bloc.add(AddBranch{Branch(*data)});
}

QCoro::Task<void> AddBranchScreen::pickPdf()
{
    QPointer<AddBranchScreen> self(this);
    const QString path = co_await m_dialogs->pickOpenFile(this, QStringLiteral("Briefpapier wählen"),
                                                          QStringLiteral("PDF-Dateien (*.pdf)"));
    if (!self)
        co_return;
    self->m_bloc.add(ChangedPdf{path.isEmpty() ? std::nullopt : std::optional<QString>(path)});
}

QCoro::Task<void> AddBranchScreen::confirmDelete()
{
    QPointer<AddBranchScreen> self(this);
    const DeleteDialogRequest request{QStringLiteral("Filiale"), QStringLiteral("die")};
    const bool confirmed = co_await m_dialogs->showDeleteDialog(this, request);
    if (!self || !confirmed || !self->m_bloc.state().branch)
        co_return;
    // The page stays until the backend confirmed; a failure shows and the branch is still there.
    self->m_bloc.add(DeleteBranch{*self->m_bloc.state().branch});
}

} // namespace branches
