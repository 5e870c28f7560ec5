#include "features/jobs/dialogs/kva_status_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>

#include "components/container_icon_button.h"
#include "components/theme.h"
#include "features/jobs/blocs/add_job_bloc.h"

namespace jobs {

KVAStatusDialog::KVAStatusDialog(AddJobBloc *bloc, QWidget *parent)
    : JobDialogBody(QStringLiteral("Status automatisch anpassen?"),
                    QStringLiteral("Damit der Kunde über den Kostenvoranschlag benachrichtigt wird und im "
                                   "Kundenfrontend\neine Entscheidung treffen kann, muss der Status auf "
                                   "\"Kostenvoranschlag generiert\" gesetzt werden"),
                    800 - 100, parent)
{
    setObjectName(QStringLiteral("kvaStatusDialog"));
    auto *row = new QHBoxLayout;
    row->setSpacing(15);
    auto *adjust = new ContainerIconButton(
        {.text = QStringLiteral("Anpassen"), .icon = IconKind::check, .small = true, .horizontalPadding = 16}, this);
    adjust->setObjectName(QStringLiteral("adjustStatusButton"));
    auto *keep = jobDialogWarningButton(QStringLiteral("Nicht anpassen"), IconKind::cancel, this);
    keep->setObjectName(QStringLiteral("keepStatusButton"));
    QPointer<AddJobBloc> guarded(bloc);
    connect(adjust, &QAbstractButton::clicked, this, [this, guarded] {
        if (guarded)
            guarded->estimates().add(ChangeToKVAStatus{});
        Q_EMIT finished();
    });
    connect(keep, &QAbstractButton::clicked, this, &KVAStatusDialog::finished);
    row->addWidget(adjust);
    row->addWidget(keep);
    row->addStretch();
    content()->addSpacing(20);
    content()->addLayout(row);
}

QCoro::Task<void> showKVAStatusDialog(QWidget *from, AddJobBloc *bloc)
{
    auto *body = new KVAStatusDialog(bloc);
    co_await showJobDialogUntil(from, body, &KVAStatusDialog::finished);
}

} // namespace jobs
