#include "features/onboarding/screens/onboarding.h"

#include <type_traits>

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/color_dot.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/field_table.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/theme.h"
#include "core/bloc/text_controller.h"
#include "features/onboarding/blocs/onboarding_bloc.h"
#include "features/store/blocs/store_bloc.h"

using namespace store;

namespace onboarding {

namespace {

// A picture at most 80 % of the window's width wide and at most `maxHeight` high, scaled to fit.
class FittedPicture : public QWidget {
public:
    FittedPicture(const QString &path, int maxHeight, QWidget *parent)
        : QWidget(parent)
        , m_picture(path)
        , m_maxHeight(maxHeight)
    {
        setObjectName(QStringLiteral("picture"));
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        setVisible(!m_picture.isNull());
        refit();
    }

    void refit()
    {
        if (m_picture.isNull())
            return;
        const int windowWidth = window() ? window()->width() : 800;
        const QSize fitted = m_picture.size().scaled(QSize(int(windowWidth * 0.8), m_maxHeight), Qt::KeepAspectRatio);
        setFixedHeight(std::min(fitted.height(), m_picture.height()));
        m_width = std::min(fitted.width(), m_picture.width());
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QRect target((width() - m_width) / 2, 0, m_width, height());
        painter.drawPixmap(target, m_picture);
    }

private:
    QPixmap m_picture;
    int m_maxHeight;
    int m_width = 0;
};

// The scrolled column: never squeezed below what it needs, so that the scroll area scrolls instead.
class ScrollContent : public QWidget {
public:
    QSize minimumSizeHint() const override { return {QWidget::minimumSizeHint().width(), sizeHint().height()}; }
};

QLabel *heading(const QString &text, QWidget *parent)
{
    return formHeading(
        text,
        {.scale = 2.0, .objectName = QStringLiteral("headingLabel"), .alignment = Qt::AlignCenter, .wordWrap = true},
        parent);
}

QLabel *bodyText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("textLabel"));
    label->setFont(scaledFont(label->font(), 1.2));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// One step of the wizard: its page, and the column inside the page's scrolled content.
struct StepPage {
    QWidget *page = nullptr;
    QVBoxLayout *column = nullptr;
    QWidget *content = nullptr;
};

// A step's page named `name`: a centred column that scrolls when the window is too small for it.
StepPage stepPage(QWidget *pages, const QString &name)
{
    auto *page = new QWidget(pages);
    page->setObjectName(name);
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(40, 40, 40, 40);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *content = new ScrollContent;
    content->setObjectName(QStringLiteral("pageContent"));
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch();
    return {page, column, content};
}

ContainerIconButton *pageButton(const QString &text, QWidget *parent)
{
    auto *button = new ContainerIconButton(text, parent);
    button->setObjectName(QStringLiteral("nextButton"));
    return button;
}

// The heading and the text below it that open a step.
void addStepIntro(const StepPage &step, const QString &headingText, const QString &text)
{
    step.column->addWidget(heading(headingText, step.content));
    step.column->addSpacing(5);
    step.column->addWidget(bodyText(text, step.content));
}

// A step's page that opens with its heading and text.
StepPage introducedStepPage(QWidget *pages, const QString &name, const QString &headingText, const QString &text)
{
    const StepPage step = stepPage(pages, name);
    addStepIntro(step, headingText, text);
    return step;
}

QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

} // namespace

Onboarding::Onboarding(OnboardingBloc &bloc, StoreBloc &storeBloc, DialogService &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_storeBloc(storeBloc)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("onboarding"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("onboardingPages"));
    layout->addWidget(m_pages);

    m_pages->addWidget(infoPage(
        QStringLiteral("welcomePage"), QStringLiteral(":/assets/logo.png"), 150,
        QStringLiteral("Willkommen bei Morvantis"),
        QStringLiteral("Wir haben uns zum Ziel gesetzt eine möglichst einfache, intuitive und doch mächtige Software "
                       "zu entwickeln.\nDamit Sie aber noch besser mit Morvantis starten können, würden wir Ihnen "
                       "empfehlen diesen Quick Start Guide durchzugehen."),
        QStringLiteral("Jetzt starten"), OnboardingStatus::generalLayout));
    m_pages->addWidget(
        infoPage(QStringLiteral("generalLayoutPage"), QStringLiteral(":/assets/Auftraege_Tutorial.png"), 600,
                 QStringLiteral("Ein Layout für die ganze App"),
                 QStringLiteral(
                     "Um die Nutzung der Software möglichst Intuitiv zu gestalten, haben wir uns entschlossen nur ein "
                     "Layout zu verwenden.\nWissen Sie wie das Aufträgelayout aufgebaut ist kommen Sie auch mit dem "
                     "Kundenlayout klar."),
                 QStringLiteral("Ihr Unternehmen konfigurieren"), OnboardingStatus::store));
    m_pages->addWidget(storePage());
    m_pages->addWidget(infoPage(
        QStringLiteral("moreSettingsPage"), QStringLiteral(":/assets/Einstellungen_Tutorial.png"), 600,
        QStringLiteral("Funktionen und Einstellungen"),
        QStringLiteral("Unter Einstellungen können weitere Funktionen und Einstellungen für Morvantis gefunden "
                       "werden.\nKonfigurieren Sie alles und passen Sie Morvantis an ihr Unternehmen an."),
        QStringLiteral("Geräte auswählen"), OnboardingStatus::selectDevicesToLoad));
    m_pages->addWidget(cataloguePage(
        QStringLiteral("selectDevicesPage"), QStringLiteral("Wählen Sie Geräte aus"),
        QStringLiteral("Wählen Sie die Kategorien von Geräten aus, die Sie reparieren (Sie können jederzeit eigene "
                       "Geräte anlegen)"),
        QStringLiteral("Einen Startkatalog mit Geräten gibt es noch nicht. Legen Sie Ihre Geräte unter "
                       "Einstellungen › Gerätedatenbank an oder lesen Sie sie dort mit „Importieren“ aus einer "
                       "CSV-Datei ein."),
        QStringLiteral("Fehler auswählen"), OnboardingStatus::selectErrorsToLoad, m_devices));
    m_pages->addWidget(cataloguePage(
        QStringLiteral("selectErrorsPage"), QStringLiteral("Wählen Sie Fehlerbilder aus"),
        QStringLiteral("Wählen Sie die Fehlerbilder aus, die Sie häufig beheben (Sie können jederzeit eigene Fehler "
                       "anlegen)"),
        QStringLiteral("Einen Startkatalog mit Fehlerbildern gibt es noch nicht. Legen Sie Ihre Fehler unter "
                       "Einstellungen › Fehlerdatenbank an oder lesen Sie sie dort mit „Importieren“ aus einer "
                       "CSV-Datei ein."),
        importButtonText(false), OnboardingStatus::uploading, m_errors));
    m_pages->addWidget(uploadingPage());
    m_pages->addWidget(finishedPage());
    auto *closed = new QWidget(m_pages);
    closed->setObjectName(QStringLiteral("closedPage"));
    m_pages->addWidget(closed);

    m_backButton = new QToolButton(this);
    m_backButton->setObjectName(QStringLiteral("backButton"));
    m_backButton->setAutoRaise(true);
    m_backButton->setIconSize(QSize(24, 24));
    m_backButton->move(40, 40);
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        const int current = int(m_bloc.state().status);
        if (current > 0)
            m_bloc.add(MoveToScreen{.target = OnboardingStatus(current - 1)});
    });

    connect(&m_bloc, &BlocBase::stateChanged, this, &Onboarding::onState);
    connect(&Theme::instance(), &Theme::changed, this,
            [this] { m_backButton->setIcon(kitIcon(IconKind::arrowBack, themeColors().onSurface)); });
    m_backButton->setIcon(kitIcon(IconKind::arrowBack, themeColors().onSurface));
    m_shown = m_bloc.state();
    onState();
}

QWidget *Onboarding::infoPage(const QString &name, const QString &picture, int maxHeight, const QString &headingText,
                              const QString &text, const QString &button, OnboardingStatus next)
{
    const StepPage step = stepPage(m_pages, name);
    auto *fitted = new FittedPicture(picture, maxHeight, step.content);
    m_pictures << fitted;
    step.column->addWidget(fitted);
    step.column->addSpacing(60);
    addStepIntro(step, headingText, text);
    addMoveButton(step.column, button, next);
    return step.page;
}

ContainerIconButton *Onboarding::addMoveButton(QVBoxLayout *column, const QString &button, OnboardingStatus next)
{
    column->addSpacing(50);
    auto *action = pageButton(button, column->parentWidget());
    connect(action, &ContainerIconButton::clicked, this, [this, next] { m_bloc.add(MoveToScreen{.target = next}); });
    column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch();
    return action;
}

QList<CustomTextField *> Onboarding::shopFields() const
{
    return m_shopFields ? m_shopFields->fields() : QList<CustomTextField *>();
}

QWidget *Onboarding::storePage()
{
    const auto [page, column, content] =
        introducedStepPage(m_pages, QStringLiteral("storePage"), QStringLiteral("Personalisieren Sie Morvantis"),
                           QStringLiteral("Passen Sie Morvantis ganz an Ihr Unternehmen und Ihre Vorstellungen an."));

    auto *form = new QWidget(content);
    form->setObjectName(QStringLiteral("shopForm"));
    form->setMaximumWidth(600);
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    const OnboardingInputs &inputs = m_bloc.state().inputs;
    const struct {
        QString label;
        TextController *controller;
        CustomKeyboardType type;
        bool required;
        QString name;
    } rows[] = {
        {QStringLiteral("Shop-Name"), inputs.name, CustomKeyboardType::text, true, QStringLiteral("shopNameField")},
        {QStringLiteral("Straße und Hausnummer"), inputs.street, CustomKeyboardType::text, true,
         QStringLiteral("streetField")},
        {QStringLiteral("Postleitzahl"), inputs.plz, CustomKeyboardType::integer, true, QStringLiteral("plzField")},
        {QStringLiteral("Ort"), inputs.city, CustomKeyboardType::text, true, QStringLiteral("cityField")},
        {QStringLiteral("Telefonnummer"), inputs.telephoneNumber, CustomKeyboardType::text, true,
         QStringLiteral("telephoneField")},
        {QStringLiteral("E-Mail"), inputs.email, CustomKeyboardType::email, true, QStringLiteral("emailField")},
        {QStringLiteral("Website"), inputs.url, CustomKeyboardType::text, false, QStringLiteral("websiteField")},
    };
    QList<FieldRow> shopRows;
    for (const auto &row : rows)
        shopRows.append({.label = row.label,
                         .objectName = row.name,
                         .keyboardType = row.type,
                         .required = row.required,
                         .controller = row.controller});
    m_shopFields = new FieldTable(this);
    m_shopFields->add(fields, shopRows);
    fields->addSpacing(20);
    fields->addWidget(colorRow(QStringLiteral("Appfarbe:"), QStringLiteral("Hauptfarbe auswählen"), true, form));
    fields->addSpacing(20);
    fields->addWidget(
        colorRow(QStringLiteral("Sekundärfarbe:"), QStringLiteral("Sekundärfarbe auswählen"), false, form));
    column->addWidget(form, 0, Qt::AlignHCenter);
    form->setMinimumWidth(420);

    column->addSpacing(50);
    auto *next = pageButton(QStringLiteral("Mehr Einstellungen"), content);
    connect(next, &ContainerIconButton::clicked, this, [this] {
        if (m_shopFields->validate())
            m_bloc.add(MoveToScreen{.target = OnboardingStatus::moreSettings});
    });
    column->addWidget(next, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

QWidget *Onboarding::colorRow(const QString &label, const QString &tooltip, bool primary, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new QLabel(label, box));
    column->addSpacing(10);
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    auto *circle = new ColorDot(QColor(), 40, box);
    circle->setObjectName(primary ? QStringLiteral("primaryColorCircle") : QStringLiteral("secondaryColorCircle"));
    m_colorCircles.insert(primary, circle);
    row->addWidget(circle);
    auto *button = new ContainerIconButton({.tooltip = tooltip, .icon = IconKind::edit, .horizontalPadding = 20}, box);
    button->setObjectName(primary ? QStringLiteral("primaryColorButton") : QStringLiteral("secondaryColorButton"));
    connect(button, &ContainerIconButton::clicked, this, [this, primary] { chooseColor(primary); });
    row->addWidget(button);
    row->addStretch();
    column->addLayout(row);
    return box;
}

void Onboarding::chooseColor(bool primary)
{
    const QString title = primary ? QStringLiteral("Appfarbe:") : QStringLiteral("Sekundärfarbe:");
    const QColor current = argb(primary ? m_bloc.state().primaryColor : m_bloc.state().secondaryColor);
    QPointer<Onboarding> self(this);
    QCoro::connect(
        m_dialogs.showColorPickerDialog(this, title, current), this, [self, primary](std::optional<QColor> chosen) {
            if (!self || !chosen)
                return;
            const quint32 value = chosen->rgba();
            self->m_bloc.add(primary ? ChangeColor{.primaryColor = value} : ChangeColor{.secondaryColor = value});
        });
}

QWidget *Onboarding::cataloguePage(const QString &name, const QString &headingText, const QString &text,
                                   const QString &noCatalogue, const QString &button, OnboardingStatus next,
                                   CataloguePage &parts)
{
    const auto [page, column, content] = introducedStepPage(m_pages, name, headingText, text);
    column->addSpacing(50);
    // While nothing is offered the page says why and where devices and errors come from instead.
    parts.noCatalogue = bodyText(noCatalogue, content);
    parts.noCatalogue->setObjectName(QStringLiteral("noCatalogueLabel"));
    parts.noCatalogue->hide();
    column->addWidget(parts.noCatalogue);
    auto *tileArea = new QWidget(content);
    tileArea->setObjectName(QStringLiteral("categoryTiles"));
    parts.tiles = new FlowLayout(tileArea, 20, 20);
    parts.tiles->setCentered(true);
    column->addWidget(tileArea);
    parts.button = addMoveButton(column, button, next);
    return page;
}

QString Onboarding::importButtonText(bool chosen)
{
    return chosen ? QStringLiteral("Hochladen") : QStringLiteral("Weiter");
}

QWidget *Onboarding::uploadingPage()
{
    const StepPage step = stepPage(m_pages, QStringLiteral("uploadingPage"));
    const auto [page, column, content] = step;
    addStepIntro(step, QString(), QString());
    m_uploadHeading = content->findChild<QLabel *>(QStringLiteral("headingLabel"));
    m_uploadText = content->findChild<QLabel *>(QStringLiteral("textLabel"));
    column->addSpacing(50);
    m_uploadProgress = new BusyIndicator(36, content);
    m_uploadProgress->setObjectName(QStringLiteral("uploadProgress"));
    column->addWidget(m_uploadProgress, 0, Qt::AlignHCenter);
    m_uploadMessage = bodyText(QString(), content);
    m_uploadMessage->setObjectName(QStringLiteral("uploadMessage"));
    column->addWidget(m_uploadMessage);
    column->addStretch();
    return page;
}

QWidget *Onboarding::finishedPage()
{
    const auto [page, column, content] = introducedStepPage(
        m_pages, QStringLiteral("finishedPage"), QStringLiteral("Das war's"),
        QStringLiteral("Sie wissen jetzt über die wichtigsten Funktionen und das Layout von Morvantis Bescheid.\nLegen "
                       "Sie los und passen Sie Morvantis an Ihre Vorstellungen an. Beschäftigen Sie sich etwas mit der "
                       "Software und Sie werden schnell die Vorteile einer modernen Reparaturverwaltung kennen "
                       "lernen.\nScheuen Sie sich nicht davor uns bei Fragen, Problemen oder Wünschen über den "
                       "Support-Tab in den Einstellungen zu kontaktieren. Wir helfen Ihnen dann schnellstmöglich.\n\n"
                       "Um Ihnen den Start in Morvantis aber noch einfacher zu machen haben wir zu einigen Funktionen "
                       "bereits Videos auf YouTube veröffentlicht (weitere sind in Arbeit)."));
    column->addSpacing(50);
    auto *done = pageButton(QStringLiteral("Fertig"), content);
    done->setObjectName(QStringLiteral("doneButton"));
    connect(done, &ContainerIconButton::clicked, this,
            [this] { m_bloc.add(FinishedOnboarding{.latestShop = m_storeBloc.state().store}); });
    column->addWidget(done, 0, Qt::AlignHCenter);
    column->addStretch();
    return page;
}

void Onboarding::renderTiles()
{
    // A tile per category of `list`, the ones in `selected` checked; a click selects the category at
    // the tile's place in the holder's list of that moment.
    const auto fill = [this]<typename Category, typename Select>(
                          FlowLayout *layout, std::optional<QList<Category>> OnboardingState::*list,
                          QList<Category> OnboardingState::*selected, std::type_identity<Select>) {
        const OnboardingState &state = m_bloc.state();
        const QList<Category> categories = (state.*list).value_or(QList<Category>{});
        layout->clear();
        for (int i = 0; i < categories.size(); ++i) {
            const bool chosen = (state.*selected).contains(categories.at(i));
            auto *tile = new ContainerIconButton(categories.at(i).name);
            tile->setObjectName(QStringLiteral("categoryTile"));
            tile->setCheckable(true);
            tile->setChecked(chosen);
            if (!chosen) {
                tile->setBackground(panelColor());
                tile->setForeground(themeColors().onSurface);
            }
            connect(tile, &ContainerIconButton::clicked, this, [this, list, i] {
                m_bloc.add(Select{(m_bloc.state().*list).value_or(QList<Category>{}).value(i)});
            });
            layout->addWidget(tile);
        }
    };
    fill(m_devices.tiles, &OnboardingState::deviceCategories, &OnboardingState::selectedDeviceCategories,
         std::type_identity<SelectDeviceCategory>{});
    fill(m_errors.tiles, &OnboardingState::errorCategories, &OnboardingState::selectedErrorCategories,
         std::type_identity<SelectErrorCategory>{});
}

void Onboarding::renderImport(const OnboardingState &state)
{
    m_devices.noCatalogue->setVisible(state.deviceCategories && state.deviceCategories->isEmpty());
    m_errors.noCatalogue->setVisible(state.errorCategories && state.errorCategories->isEmpty());
    // The import step claims an import only when there is something to import.
    const bool chosen = !state.selectedDeviceCategories.isEmpty() || !state.selectedErrorCategories.isEmpty();
    m_errors.button->setLabel(importButtonText(chosen));
    m_uploadHeading->setText(chosen ? QStringLiteral("Datenbanken werden angepasst")
                                    : QStringLiteral("Keine Datenbanken ausgewählt"));
    m_uploadText->setText(chosen ? QStringLiteral("Die von Ihnen ausgewählten Datenbanken werden importiert. Dies kann "
                                                  "einige Minuten benötigen.\nSchließen Sie Morvantis daher nicht.")
                                 : QStringLiteral("Es wird nichts importiert."));
}

void Onboarding::onState()
{
    const OnboardingState previous = m_shown;
    const OnboardingState &state = m_bloc.state();
    m_shown = state;

    m_pages->setCurrentIndex(int(state.status));
    m_backButton->setVisible(state.status != OnboardingStatus::welcome && state.status != OnboardingStatus::uploading &&
                             state.status != OnboardingStatus::close);
    m_backButton->raise();
    if (auto *circle = static_cast<ColorDot *>(m_colorCircles.value(true)))
        circle->setColor(argb(state.primaryColor));
    if (auto *circle = static_cast<ColorDot *>(m_colorCircles.value(false)))
        circle->setColor(argb(state.secondaryColor));
    if (previous.deviceCategories != state.deviceCategories || previous.errorCategories != state.errorCategories ||
        previous.selectedDeviceCategories != state.selectedDeviceCategories ||
        previous.selectedErrorCategories != state.selectedErrorCategories)
        renderTiles();
    renderImport(state);

    const QString failure = state.message.value_or(QStringLiteral("Ein unbekannter Fehler ist aufgetreten"));
    m_uploadProgress->setVisible(!state.error);
    m_uploadMessage->setVisible(state.error);
    m_uploadMessage->setText(failure);

    updateLoadingOverlay(m_overlay, this, state.loading);

    if (state.error && (!previous.error || previous.message != state.message))
        generateCustomFlushBar(this, failure, QStringLiteral("Fehler"), true)->show();

    if (state.status == OnboardingStatus::close && !m_closing) {
        m_closing = true;
        m_storeBloc.add(GetStore{});
        Q_EMIT finished();
    }
}

void Onboarding::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    for (QWidget *picture : std::as_const(m_pictures))
        static_cast<FittedPicture *>(picture)->refit();
}

} // namespace onboarding
