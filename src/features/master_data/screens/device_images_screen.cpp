#include "features/master_data/screens/device_images_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/theme.h"
#include "core/bloc/text_controller.h"
#include "features/master_data/blocs/device_image_bloc.h"

namespace master_data {

DeviceImagesScreen::DeviceImagesScreen(DeviceImageBloc &bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("deviceImagesScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_appBar = new CustomAppBar(QStringLiteral("Marken Logos"), this);
    auto *topSave = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Speichern"), .saveIcon = true, .small = true});
    topSave->setObjectName(QStringLiteral("topSaveButton"));
    connect(topSave, &QAbstractButton::clicked, this, [this] { m_bloc.add(EditManufacturers{}); });
    m_appBar->setButton(topSave);
    connect(m_appBar, &CustomAppBar::backRequested, this,
            [this] { leaveAfterConfirmation(this, [this] { Q_EMIT leaveRequested(); }); });
    outer->addWidget(m_appBar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_body = new QWidget();
    auto *layout = new QVBoxLayout(m_body);
    layout->setContentsMargins(20, 10, 20, 30);
    layout->addWidget(formExplanation(
        QStringLiteral(
            "Geben Sie hier für jede Marke ein Link zu dem entsprechenden Logo an.\nDieses Logo wird dann im "
            "Kioskmode für eine bessere Übersichtlichkeit angezeigt.\nEs werden Links zu Bildern sowohl im "
            ".jpeg / .jpg als auch im .png Format unterstützt."),
        m_body));
    m_tiles = new QVBoxLayout;
    layout->addLayout(m_tiles);
    auto *save = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Marken Logos"), .saveIcon = true, .saveSuffix = true, .expand = true});
    save->setObjectName(QStringLiteral("saveButton"));
    connect(save, &QAbstractButton::clicked, this, [this] { m_bloc.add(EditManufacturers{}); });
    layout->addSpacing(10);
    layout->addWidget(save);
    layout->addStretch();
    scroll->setWidget(m_body);
    outer->addWidget(scroll, 1);
    m_scroll = scroll;
    m_changes = new FormChangeTracker(m_body);
    connect(&m_bloc, &BlocBase::stateChanged, this, &DeviceImagesScreen::onState);
    rebuildTiles();
}

bool DeviceImagesScreen::hasUnsavedChanges() const
{
    return m_changes->hasChanges();
}

QWidget *DeviceImagesScreen::checklistTile(int position)
{
    const DeviceImageState &state = m_bloc.state();
    const Manufacturer &manufacturer = state.changedManufactures.at(position);
    TextController *controller = state.controllers.at(position);
    auto *tile = new QWidget(m_body);
    tile->setObjectName(QStringLiteral("manufacturerTile"));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 5, 0, 5);
    auto *preview =
        new UrlPicture(QSize(50, 50), MasterDataIcon::camera, MasterDataIcon::camera, themeColors().muted, tile);
    preview->setObjectName(QStringLiteral("logoPreview"));
    preview->setFailedToolTip(QStringLiteral("Bild nicht gefunden"));
    row->addWidget(preview, 0, Qt::AlignTop);
    CustomTextField::Options options;
    options.label = manufacturer.name;
    options.description =
        QStringLiteral("Geben Sie den Link zu einem Logo für ") + manufacturer.name + QStringLiteral(" ein");
    options.maxLength = 7000;
    auto *field = new CustomTextField(options, tile);
    field->setObjectName(QStringLiteral("logoUrlField"));
    bindText(field, controller);
    connect(field, &CustomTextField::finished, preview, [preview, field] { preview->setUrl(field->text()); });
    preview->setUrl(controller->text());
    row->addWidget(field, 1);
    return tile;
}

void DeviceImagesScreen::rebuildTiles()
{
    clearLayout(m_tiles);
    const DeviceImageState &state = m_bloc.state();
    m_shownControllers.clear();
    for (int i = 0; i < state.changedManufactures.size() && i < state.controllers.size(); ++i) {
        m_tiles->addWidget(checklistTile(i));
        m_shownControllers << state.controllers.at(i);
    }
}

void DeviceImagesScreen::onState()
{
    const DeviceImageState &state = m_bloc.state();
    QList<QObject *> controllers;
    for (TextController *controller : state.controllers)
        controllers << controller;
    if (controllers != m_shownControllers)
        rebuildTiles();
    showBusyOverlay(m_scroll, m_overlay, state.status == DeviceImageStatus::loading);
    if (state.status == DeviceImageStatus::error) {
        generateCustomFlushBar(this, state.message.value_or(QStringLiteral("Es ist ein Fehler aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    } else if (state.status == DeviceImageStatus::saved) {
        m_changes->markSaved();
        generateCustomFlushBar(this, QStringLiteral("die Bilder wurden erfolgreich gespeichert"),
                               QStringLiteral("Gespeichert"))
            ->show();
    }
}

} // namespace master_data
