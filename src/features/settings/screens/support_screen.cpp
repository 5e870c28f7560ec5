#include "features/settings/screens/support_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_list_tile.h"
#include "components/custom_text_field.h"
#include "components/editor_page.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"
#include "components/unsaved_changes.h"
#include "navigation/home/home_bloc.h"

using namespace home;

namespace settings {

namespace {

const SupportCategory categories[] = {SupportCategory::generalRequest, SupportCategory::errorRequest,
                                      SupportCategory::aboRequest, SupportCategory::featureRequest,
                                      SupportCategory::other};

QLabel *greyCentred(const QString &text, QWidget *parent)
{
    QLabel *label = greyNote(text, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

SupportScreen::SupportScreen(SupportBloc &bloc, HomeBloc &homeBloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_homeBloc(homeBloc)
{
    setObjectName(QStringLiteral("supportScreen"));
    QScrollArea *scroll = addPageScrollArea(this, QString());
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);

    buildIntro(column, content);
    QWidget *form = buildRequestForm(content);
    // Centred by stretches, not by alignment: an aligned box is given its preferred height for its
    // preferred width, which squeezes the word-wrapped help texts and the category rows.
    auto *centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addWidget(form, 100);
    centred->addStretch(1);
    column->addLayout(centred);
    column->addStretch();

    m_changes = new FormChangeTracker(form);
    connect(&m_bloc, &BlocBase::stateChanged, this, &SupportScreen::onState);
    m_shown = m_bloc.state();
    onState();
}

bool SupportScreen::hasUnsavedChanges() const
{
    return m_changes->hasChanges();
}

void SupportScreen::buildIntro(QVBoxLayout *column, QWidget *content)
{
    auto *back = iconToolButton(kitIcon(IconKind::arrowBack, themeColors().onSurface), QStringLiteral("backButton"),
                                QString(), 24, content);
    connect(back, &QToolButton::clicked, this, [this] {
        leaveAfterConfirmation(this, [this] { m_homeBloc.add(HomeChangeMenu{.status = HomeStatus::settings}); });
    });
    column->addWidget(back, 0, Qt::AlignLeft);

    const QPixmap picture(QStringLiteral(":/assets/error.png"));
    if (!picture.isNull()) {
        auto *image = new QLabel(content);
        image->setObjectName(QStringLiteral("supportPicture"));
        image->setPixmap(picture.scaled(QSize(360, 240), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        image->setAlignment(Qt::AlignCenter);
        column->addWidget(image);
    }
    column->addWidget(
        formHeading(QStringLiteral("Benötigen Sie Support?"), {.scale = 2.0, .alignment = Qt::AlignCenter}, content));
    column->addWidget(greyCentred(QStringLiteral("Wir stehen Ihnen gerne zur Seite."), content));
    column->addWidget(
        greyCentred(QStringLiteral("Wählen Sie zunächst den Typ Ihrer Anfrage aus, damit wir uns schneller "
                                   "um Ihr Anliegen kümmern können,\nund geben Sie dann unten die "
                                   "geforderten Daten ein."),
                    content));
}

QWidget *SupportScreen::buildRequestForm(QWidget *content)
{
    auto *form = new QWidget(content);
    form->setMaximumWidth(700);
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    QStringList labels;
    for (const SupportCategory category : categories)
        labels << supportCategoryLabel(category);
    m_categories = new CustomListTileList({.entries = labels}, form);
    m_categories->setObjectName(QStringLiteral("categoryList"));
    connect(m_categories, &CustomListTileList::valueChosen, this, [this](int value) {
        if (value >= 0 && value < int(std::size(categories)))
            m_bloc.add(ChangeCategory{categories[value]});
    });
    fields->addWidget(m_categories);

    m_fields->add(
        fields,
        {{.label = QStringLiteral("Titel"),
          .objectName = QStringLiteral("titleField"),
          .required = true,
          .description = QStringLiteral("Beschreiben Sie Ihr Problem / Wunsch kurz in einer Zeile, damit wir Ihnen "
                                        "schneller helfen können."),
          .bind = m_request.bind(&SendSupportRequest::title)},
         {.label = QStringLiteral("E-Mail-Adresse"),
          .objectName = QStringLiteral("emailField"),
          .keyboardType = CustomKeyboardType::email,
          .required = true,
          .description = QStringLiteral("Geben Sie eine E-Mail-Adresse an, unter der wir Sie erreichen können, wenn "
                                        "wir Rückfragen haben oder uns mit Ihrem Problem / Wunsch auseinandergesetzt "
                                        "haben."),
          .bind = m_request.bind(&SendSupportRequest::email)},
         {.label = QStringLiteral("Beschreibung"),
          .objectName = QStringLiteral("descriptionField"),
          .keyboardType = CustomKeyboardType::multiline,
          .required = true,
          .description = QStringLiteral("Beschreiben Sie Ihr Problem / Wunsch möglichst genau und beschreiben Sie, "
                                        "sollte es sich um ein Problem handeln, möglichst genau, wie es zu diesem "
                                        "Problem kam, und was Sie im unmittelbar vorausgegangenen Zeitraum getan "
                                        "haben."),
          .bind = m_request.bind(&SendSupportRequest::description)}});
    fields->addSpacing(10);
    m_attachLog = new QCheckBox(QStringLiteral("Protokoll anhängen"), form);
    m_attachLog->setObjectName(QStringLiteral("attachLogCheckBox"));
    m_attachLog->setChecked(true);
    fields->addWidget(m_attachLog);
    QLabel *logNotice =
        formExplanation(QStringLiteral("Mit der Anfrage wird das Ende des Programmprotokolls gesendet, damit wir "
                                       "Fehler nachvollziehen können. Es kann Kundendaten enthalten; ohne Haken "
                                       "wird es nicht mitgeschickt."),
                        form);
    logNotice->setObjectName(QStringLiteral("logNoticeLabel"));
    fields->addWidget(logNotice);
    fields->addSpacing(20);
    m_sendButton =
        new ContainerIconButton({.text = QStringLiteral("Anfrage absenden"), .icon = IconKind::upload}, form);
    m_sendButton->setObjectName(QStringLiteral("sendButton"));
    connect(m_sendButton, &ContainerIconButton::clicked, this, &SupportScreen::send);
    fields->addWidget(m_sendButton, 0, Qt::AlignHCenter);
    return form;
}

void SupportScreen::send()
{
    std::optional<SendSupportRequest> request = m_request.read();
    if (!request)
        return;
    request->attachLog = m_attachLog->isChecked();
    m_bloc.add(*request);
}

void SupportScreen::onState()
{
    const SupportState previous = m_shown;
    const SupportState &state = m_bloc.state();
    m_shown = state;

    if (state.status == SupportStatus::initial) {
        SendSupportRequest prefilled;
        prefilled.email = state.email;
        m_request.load(prefilled);
        m_bloc.add(SupportInitialized{});
        return;
    }
    m_categories->setSelectedValue(int(state.category));

    const bool loading = state.status == SupportStatus::loading;
    m_sendButton->setEnabled(!loading);
    updateLoadingOverlay(m_overlay, this, loading);

    if (state.status == previous.status)
        return;
    if (state.status == SupportStatus::error) {
        QString text = QStringLiteral("beim Senden der Anfrage ist ein Fehler aufgetreten ");
        if (state.message)
            text += u'(' + *state.message + u')';
        generateCustomFlushBar(this, text, QStringLiteral("Fehler"), true)->show();
    } else if (state.status == SupportStatus::send) {
        m_changes->markSaved();
        generateCustomFlushBar(this, QStringLiteral("Wir melden uns schnellstmöglich bei Ihnen"),
                               QStringLiteral("Versendet"))
            ->show();
    }
}

} // namespace settings
