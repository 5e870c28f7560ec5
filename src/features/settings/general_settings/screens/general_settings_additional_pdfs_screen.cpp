#include "features/settings/general_settings/screens/general_settings_additional_pdfs_screen.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/icons.h"
#include "components/theme.h"
#include "features/settings/general_settings/blocs/additional_pdfs_bloc.h"
#include "features/settings/general_settings/screens/dotted_add_button.h"

namespace settings {

namespace {

const char *const additionalPdfDrawing =
    R"(<path d="M6 3.5h8.5l4 4v13H6z"/><path d="M14.5 3.5v4h4"/><path d="M8.5 16.5v-4h1.3a1.2 1.2 0 0 1 0 2.4H8.5M12 12.5v4h1a2 2 0 0 0 0-4zM16 16.5v-4h2M16 14.5h1.6"/>)";

} // namespace

GeneralSettingsAdditionalPdfsScreen::GeneralSettingsAdditionalPdfsScreen(AdditionalPdfsBloc &bloc,
                                                                         std::shared_ptr<DialogService> dialogs,
                                                                         QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Weitere PDFs"), parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("generalSettingsAdditionalPdfsScreen"));
    form()->addWidget(
        formExplanation(QStringLiteral("Weitere PDFs (z.B. AGB, Garantiebedingungen) hochladen.\nSie "
                                       "werden automatisch jeder Auftrags-Email an den Kunden angehängt.")));
    auto *rows = new QWidget();
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 10, 0, 0);
    m_rows->setSpacing(10);
    form()->addWidget(rows);
    form()->addSpacing(10);
    auto *add = new DottedAddButton();
    add->setObjectName(QStringLiteral("addPdfButton"));
    connect(add, &QAbstractButton::clicked, this, [this] { pickPdf(std::nullopt); });
    form()->addWidget(add);
    finishForm();
    connect(this, &SettingsPageFrame::saveRequested, this, [this] {
        for (int i = 0; i < m_fields.size(); ++i)
            m_bloc.state().itemsData[i].name->setText(m_fields[i]->text());
        m_bloc.add(AdditionalPdfsEvent::SaveChanges{});
    });
    connect(&m_bloc, &BlocBase::stateChanged, this, &GeneralSettingsAdditionalPdfsScreen::onState);
    render();
}

void GeneralSettingsAdditionalPdfsScreen::rebuildRows()
{
    for (QWidget *row : m_rowWidgets)
        row->deleteLater();
    m_rowWidgets.clear();
    m_fields.clear();
    m_shownControllers.clear();
    const QList<AdditionalPdfItemData> &items = m_bloc.state().itemsData;
    for (int index = 0; index < items.size(); ++index) {
        auto *row = new QWidget();
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(15);
        auto *box = new QToolButton();
        box->setObjectName(QStringLiteral("pdf%1BoxButton").arg(index));
        box->setFixedSize(56, 56);
        box->setIcon(lineDrawingIcon(additionalPdfDrawing, Qt::white));
        box->setIconSize(QSize(32, 32));
        box->setCursor(Qt::PointingHandCursor);
        box->setStyleSheet(
            QStringLiteral("QToolButton { border-radius: 8px; border: none; background: rgba(158,158,158,128); }"));
        connect(box, &QToolButton::clicked, this, [this, index] { pickPdf(index); });
        line->addWidget(box);

        CustomTextField::Options options;
        options.showLabel = false;
        options.hintText = QStringLiteral("Anzeigename (z.B. AGB)");
        options.topSpacing = 0;
        auto *field = new CustomTextField(options);
        field->setObjectName(QStringLiteral("pdf%1NameField").arg(index));
        TextController *controller = items[index].name.get();
        field->setText(controller->text());
        connect(field, &CustomTextField::changed, controller,
                [controller, field] { controller->setText(field->text()); });
        connect(field, &CustomTextField::finished, this, [this, index, field] {
            m_bloc.add(AdditionalPdfsEvent::ChangeDisplayName{index, field->text()});
        });
        field->setSuffix(removeRowButton({.objectName = QStringLiteral("removePdf%1Button").arg(index),
                                          .colour = themeColors().error,
                                          .iconSize = 22,
                                          .pointingCursor = true},
                                         this,
                                         [this, index] { m_bloc.add(AdditionalPdfsEvent::RemoveElement{index}); }));
        line->addWidget(field, 1);
        m_rows->addWidget(row);
        m_rowWidgets << row;
        m_fields << field;
        m_shownControllers << controller;
    }
}

void GeneralSettingsAdditionalPdfsScreen::render()
{
    const AdditionalPdfsState &state = m_bloc.state();
    QList<TextController *> controllers;
    for (const AdditionalPdfItemData &item : state.itemsData)
        controllers << item.name.get();
    if (controllers != m_shownControllers)
        rebuildRows();
    setBusy(state.status == AdditionalPdfsStatus::loading);
}

void GeneralSettingsAdditionalPdfsScreen::onState()
{
    render();
    const AdditionalPdfsState &state = m_bloc.state();
    showSaveOutcome(state, QStringLiteral("weiteren PDFs"), QStringLiteral("des"),
                    QStringLiteral("die weiteren PDFs wurden erfolgreich gespeichert"));
}

QCoro::Task<void> GeneralSettingsAdditionalPdfsScreen::pickPdf(std::optional<int> replacing)
{
    QPointer<GeneralSettingsAdditionalPdfsScreen> self(this);
    const QString path =
        co_await m_dialogs->pickOpenFile(this, QStringLiteral("PDF wählen"), QStringLiteral("PDF-Dateien (*.pdf)"));
    if (!self)
        co_return;
    const std::optional<QString> file = path.isEmpty() ? std::nullopt : std::optional<QString>(path);
    if (replacing)
        self->m_bloc.add(AdditionalPdfsEvent::ReplaceFile{*replacing, file});
    else
        self->m_bloc.add(AdditionalPdfsEvent::AddElement{file});
}

} // namespace settings
