#include "features/jobs/dialogs/kva_select_option_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_heading.h"
#include "components/hover_price_box.h"
#include "components/theme.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/blocs/kva_editing.h"

namespace jobs {

KvaSelectOptionDialog::KvaSelectOptionDialog(KvaDialogContext context, QWidget *parent)
    : JobDialogBody(QStringLiteral("Optionen auswählen"),
                    QStringLiteral("Wählen Sie die vom Kunden gewünschten KVA Optionen aus."), 700, parent)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("kvaSelectOptionDialog"));
    m_groups = new QWidget(this);
    m_groups->setObjectName(QStringLiteral("kvaOptionGroups"));
    auto *groups = new QVBoxLayout(m_groups);
    groups->setContentsMargins(0, 0, 0, 0);
    content()->addWidget(m_groups);

    auto *row = new QHBoxLayout;
    row->setSpacing(15);
    auto *save = new ContainerIconButton(
        {.text = QStringLiteral("Speichern"), .saveIcon = true, .small = true, .horizontalPadding = 16}, this);
    save->setObjectName(QStringLiteral("saveOptionsButton"));
    connect(save, &QAbstractButton::clicked, this, [this] {
        if (confirm())
            Q_EMIT done(true);
    });
    auto *cancel = jobDialogWarningButton(QStringLiteral("Abbrechen"), IconKind::cancel, this);
    cancel->setObjectName(QStringLiteral("cancelOptionsButton"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT done(false); });
    row->addWidget(save);
    row->addWidget(cancel);
    row->addStretch();
    content()->addSpacing(20);
    content()->addLayout(row);

    connect(m_context.bloc, &BlocBase::stateChanged, this, &KvaSelectOptionDialog::rebuild);
    rebuild();
}

void KvaSelectOptionDialog::rebuild()
{
    auto *layout = static_cast<QVBoxLayout *>(m_groups->layout());
    discardLayoutItems(layout);
    const AddJobState state = m_context.bloc->state();
    const auto section = [&](const QString &heading, const KvaGroups &groups, bool required) {
        QLabel *title = formHeading(heading, HeadingLook{}, m_groups);
        layout->addWidget(title);
        for (int g = 0; g < groups.size(); ++g) {
            layout->addSpacing(6);
            for (int o = 0; o < groups.at(g).size(); ++o) {
                const KvaPosition &option = groups.at(g).at(o);
                auto *line = new QWidget(m_groups);
                line->setObjectName(required ? QStringLiteral("requiredOptionRow")
                                             : QStringLiteral("optionalOptionRow"));
                auto *lineLayout = new QHBoxLayout(line);
                lineLayout->setContentsMargins(0, 0, 0, 0);
                auto *box = new QCheckBox(line);
                box->setObjectName(QStringLiteral("optionCheckBox"));
                box->setChecked(option.selected);
                // The holder decides; the box shows its answer with the next state.
                connect(box, &QCheckBox::clicked, this, [this, g, o, required, box, selected = option.selected] {
                    box->setChecked(selected);
                    m_context.bloc->estimates().add(ToggleKvaOptionSelection{g, o, required});
                });
                lineLayout->addWidget(box);
                auto *text = new QLabel(option.optionDescription, line);
                text->setWordWrap(true);
                lineLayout->addWidget(text, 1);
                lineLayout->addWidget(priceBox(option.optionPrice, {}, line));
                layout->addWidget(line);
            }
        }
    };
    section(QStringLiteral("Notwendige Reparaturen:"), state.selectedRequiredPositions.value_or(KvaGroups()), true);
    layout->addSpacing(15);
    section(QStringLiteral("Zusätzliche Optionen:"), state.selectedOptionalPositions.value_or(KvaGroups()), false);
    if (isVisible())
        QMetaObject::invokeMethod(
            this, [this] { refit(); }, Qt::QueuedConnection);
}

bool KvaSelectOptionDialog::confirm()
{
    if (kvaedit::requiredChoiceComplete(m_context.bloc->state().selectedRequiredPositions))
        return true;
    generateCustomFlushBar(this, QStringLiteral("Die Auswahl für die technisch notwendigen Reparaturen ist fehlerhaft"),
                           QStringLiteral("Fehler"), true)
        ->show();
    return false;
}

QCoro::Task<bool> showKvaSelectOptionDialog(QWidget *from, KvaDialogContext context)
{
    auto *body = new KvaSelectOptionDialog(std::move(context));
    QDialog *frame = nullptr;
    bool result = false;
    QObject::connect(body, &KvaSelectOptionDialog::done, body, [&result, &frame](bool value) {
        result = value;
        if (frame) {
            if (value)
                frame->accept();
            else
                frame->reject();
        }
    });
    co_await showJobDialog(from, body, &frame);
    co_return result;
}

} // namespace jobs
