#include "features/settings/screens/backup_screen.h"

#include <QBoxLayout>
#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>

#include "api_repository/unauthorized_notifier.h"
#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/file_choice_row.h"
#include "components/flush_bar.h"
#include "components/form_heading.h"
#include "components/header_buttons.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/plain_label.h"
#include "components/style.h"
#include "components/theme.h"
#include "navigation/home/home_bloc.h"

using namespace home;

namespace settings {

namespace {

// A choice of the start view: a large icon, a bold title and a grey explanation; the whole card reacts.
class ChoiceCard : public ShadowBox {
    Q_OBJECT

public:
    ChoiceCard(IconKind icon, const QString &title, const QString &text, QWidget *parent)
        : ShadowBox(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setMaximumWidth(300 + 2 * shadowMargin);
        setMinimumHeight(220 + 2 * shadowMargin);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        setPadding(20);
        auto *column = new QVBoxLayout(this);
        column->setSpacing(10);
        column->addStretch();
        auto *picture = new QLabel(this);
        picture->setPixmap(kitPixmap(icon, themeColors().primary, 64, devicePixelRatioF()));
        picture->setAlignment(Qt::AlignCenter);
        column->addWidget(picture);
        column->addWidget(formHeading(title, {.scale = 1.3, .alignment = Qt::AlignCenter}, this));
        QLabel *explanation = greyNote(text, this);
        explanation->setAlignment(Qt::AlignCenter);
        column->addWidget(explanation);
        column->addStretch();
        reportClicks(this, [this] { Q_EMIT clicked(); });
    }

Q_SIGNALS:
    void clicked();
};

// The column of one of the page's views, without margins.
QVBoxLayout *backupViewColumn(QWidget *view, const QString &name)
{
    view->setObjectName(name);
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    return column;
}

} // namespace

BackupScreen::BackupScreen(BackupBloc &bloc, HomeBloc &homeBloc, DialogService &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_homeBloc(homeBloc)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("backupScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);
    auto *top = new QHBoxLayout;
    m_backButton = pageBackButton(this);
    connect(m_backButton, &QToolButton::clicked, this, [this] {
        if (m_bloc.state().backupType)
            m_bloc.add(ResetBackup{});
        else
            m_homeBloc.add(HomeChangeMenu{.status = HomeStatus::settings});
    });
    top->addWidget(m_backButton);
    m_heading = formHeading(QString(), {.scale = 2.0, .objectName = QStringLiteral("headingLabel")}, this);
    top->addWidget(m_heading, 1);
    column->addLayout(top);

    m_views = new QStackedWidget(this);
    m_views->addWidget(startView());
    m_views->addWidget(createView());
    m_views->addWidget(uploadView());
    column->addWidget(m_views, 1);

    connect(&m_bloc, &BlocBase::stateChanged, this, &BackupScreen::onState);
    m_shown = m_bloc.state();
    onState();
}

QWidget *BackupScreen::startView()
{
    auto *view = new QWidget(m_views);
    view->setObjectName(QStringLiteral("startView"));
    m_cards = new QBoxLayout(QBoxLayout::LeftToRight, view);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(20);
    struct Choice {
        IconKind icon;
        QString title;
        QString text;
        QString name;
        BackupType type;
    };
    const Choice choices[] = {
        {IconKind::download, QStringLiteral("Backup erstellen"),
         QStringLiteral("Erstellen sie ein Backup Ihrer Daten, das Sie später wieder hochladen können"),
         QStringLiteral("createBackupCard"), BackupType::createBackup},
        {IconKind::upload, QStringLiteral("Backup hochladen"),
         QStringLiteral("Wählen Sie die Daten aus, die aus einem Backup hochgeladen werden sollen"),
         QStringLiteral("loadBackupCard"), BackupType::loadBackup},
    };
    for (const Choice &choice : choices) {
        auto *card = new ChoiceCard(choice.icon, choice.title, choice.text, view);
        card->setObjectName(choice.name);
        connect(card, &ChoiceCard::clicked, this, [this, type = choice.type] { m_bloc.add(SelectBackupType{type}); });
        m_cards->addWidget(card, 0, Qt::AlignTop);
    }
    m_cards->addStretch();
    return view;
}

QWidget *BackupScreen::createView()
{
    auto *view = new QWidget(m_views);
    QVBoxLayout *column = backupViewColumn(view, QStringLiteral("createView"));
    m_createButton =
        new ContainerIconButton({.text = QStringLiteral("Backup erstellen"), .icon = IconKind::download}, view);
    m_createButton->setObjectName(QStringLiteral("createButton"));
    connect(m_createButton, &ContainerIconButton::clicked, this, [this] { m_bloc.add(CreateBackup{}); });
    column->addWidget(m_createButton, 0, Qt::AlignLeft);
    column->addStretch();
    return view;
}

QWidget *BackupScreen::uploadView()
{
    auto *view = new QWidget(m_views);
    QVBoxLayout *column = backupViewColumn(view, QStringLiteral("uploadView"));
    column->setSpacing(20);
    m_file = new FileChoiceRow(m_dialogs,
                               {.caption = QStringLiteral("Backup Datei wählen"),
                                .filter = QStringLiteral("Backup-Dateien (*.rep)"),
                                .boldCaption = true},
                               view);
    connect(m_file, &FileChoiceRow::fileChosen, this, [this](const QString &path) { m_bloc.add(SelectedFile{path}); });
    column->addWidget(m_file);

    m_restorePart = new QWidget(view);
    m_restorePart->setObjectName(QStringLiteral("restorePart"));
    auto *restore = new QVBoxLayout(m_restorePart);
    restore->setContentsMargins(0, 0, 0, 0);
    restore->setSpacing(20);
    restore->addWidget(
        formExplanation(QStringLiteral("Wenn das Backup erfolgreich hochgeladen wurde, werden Sie automatisch "
                                       "ausgeloggt und müssen sich erneut anmelden."),
                        m_restorePart));
    m_uploadButton =
        new ContainerIconButton({.text = QStringLiteral("Backup hochladen"), .icon = IconKind::upload}, m_restorePart);
    m_uploadButton->setObjectName(QStringLiteral("uploadButton"));
    connect(m_uploadButton, &ContainerIconButton::clicked, this, &BackupScreen::confirmRestore);
    restore->addWidget(m_uploadButton, 0, Qt::AlignLeft);
    column->addWidget(m_restorePart);
    column->addStretch();
    return view;
}

void BackupScreen::confirmRestore()
{
    // Replacing every record of the shop cannot be undone: the user says so explicitly first.
    DeleteDialogRequest request;
    request.noun = QStringLiteral("Alle Daten");
    request.deleteReplacement = QStringLiteral("ersetzen");
    request.customMessage = QStringLiteral("Alle bestehenden Daten werden gelöscht und durch den Inhalt des Backups "
                                           "ersetzt. Diese Aktion kann nicht mehr rückgängig gemacht werden!");
    QPointer<BackupScreen> self(this);
    QCoro::connect(m_dialogs.showDeleteDialog(this, request), this, [self](bool confirmed) {
        if (self && confirmed)
            self->m_bloc.add(LoadBackup{});
    });
}

void BackupScreen::onState()
{
    const BackupState previous = m_shown;
    const BackupState &state = m_bloc.state();
    m_shown = state;

    QString suffix = QStringLiteral("s");
    int view = 0;
    if (state.backupType == BackupType::createBackup) {
        suffix = QStringLiteral(" erstellen");
        view = 1;
    } else if (state.backupType == BackupType::loadBackup) {
        suffix = QStringLiteral(" hochladen");
        view = 2;
    }
    m_heading->setText(QStringLiteral("Backup") + suffix);
    m_views->setCurrentIndex(view);
    const bool loading = state.status == BackupStatus::loading;
    m_createButton->setEnabled(!loading);
    m_uploadButton->setEnabled(!loading);
    m_file->setPickEnabled(!loading);
    m_file->setFile(state.file);
    m_restorePart->setVisible(state.rawData.has_value());

    updateLoadingOverlay(m_overlay, this, loading, state.message);

    if (state.status == previous.status && state.message == previous.message)
        return;
    if (state.status == BackupStatus::error) {
        generateCustomFlushBar(
            this, state.message.isEmpty() ? QStringLiteral("Ein unbekannter Fehler ist aufgetreten") : state.message,
            QStringLiteral("Fehler"), true)
            ->show();
    } else if (state.status == BackupStatus::success && state.backupType == BackupType::createBackup) {
        generateCustomFlushBar(this,
                               QStringLiteral("Das Backup wurde erfolgreich erstellt und im Downloadverzeichnis "
                                              "gespeichert"),
                               QStringLiteral("Erstellt"))
            ->show();
    } else if (state.status == BackupStatus::success) {
        // The restored data belongs to a new session: the user signs in again.
        UnauthorizedNotifier::notify();
    }
}

void BackupScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_cards->setDirection(width() > 950 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

} // namespace settings

#include "backup_screen.moc"
