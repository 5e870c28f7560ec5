#include "features/jobs/dialogs/part_dialog.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/theme.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/blocs/job_add_part_bloc.h"
#include "navigation/entry_points.h"

namespace {

// A card that reports a click anywhere outside its own buttons.
class PartDialogCard : public QFrame {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

QLabel *partDialogLine(const QString &text, QWidget *parent, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    return label;
}

} // namespace

PartDialog::PartDialog(AddJobBloc *editor, QWidget *parent)
    : JobDialogBody(QStringLiteral("Verwendete Teile"),
                    QStringLiteral("Vermerken Sie hier alle Teile, die Sie während der Reparatur verwendet\nhaben um "
                                   "diese im Garantiefall verfolgen zu können."),
                    800, parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("partDialog"));
    const std::optional<Device> &device = editor->state().device;
    std::optional<QString> deviceId;
    if (device)
        deviceId = device->deviceId;
    m_bloc = new AddPartJobBloc(deviceId, editor->repositories().part, this);
    const std::optional<Job> &job = editor->state().job;
    m_bloc->add(LoadInitialParts{job && job->individualParts ? *job->individualParts : QList<IndividualPart>{}});

    m_field = new CustomTextField({.label = QStringLiteral("Teile ID"), .topSpacing = 0}, this);
    m_field->setObjectName(QStringLiteral("partIdField"));
    content()->addWidget(m_field);
    connect(m_field, &CustomTextField::submitted, this, &PartDialog::submitEnteredId);

    m_count = partDialogLine(QString(), this, true);
    m_count->setObjectName(QStringLiteral("partCount"));
    content()->addSpacing(20);
    content()->addWidget(m_count);
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(10);
    content()->addLayout(m_cards);

    auto *confirm = new ContainerIconButton({.text = QStringLiteral("Bestätigen"), .horizontalPadding = 30}, this);
    confirm->setObjectName(QStringLiteral("confirmButton"));
    confirm->setToolTip(QStringLiteral("Die verwendeten Teile werden\nim Auftrag gespeichert"));
    content()->addSpacing(20);
    content()->addWidget(confirm, 0, Qt::AlignRight);
    connect(confirm, &ContainerIconButton::clicked, this, [this] {
        // A look-up still running is left out: its answer is dropped with the dialog.
        ChangeData change;
        change.individualParts = m_bloc->state().individualParts;
        m_editor->add(change);
        Q_EMIT confirmed();
    });

    connect(m_bloc, &AddPartJobBloc::stateChanged, this, [this] {
        const AddPartJobState &state = m_bloc->state();
        if (state.status == AddPartJobStatus::error)
            generateCustomFlushBar(this, state.message.value_or(QString()), QStringLiteral("Fehler"), true);
        render();
    });
    render();
}

PartDialog::~PartDialog()
{
    m_bloc->close();
}

void PartDialog::submitEnteredId()
{
    const QString text = m_field->text();
    m_field->setText(QString());
    // An empty entry (an Enter without a scan) names no piece; asking the backend would only fail.
    if (text.isEmpty())
        return;
    m_bloc->add(AddPartByEnteredId{text});
}

void PartDialog::render()
{
    const AddPartJobState &state = m_bloc->state();
    m_count->setText(QStringLiteral("Verwendete Teile (%1):").arg(state.individualParts.size()));
    while (QLayoutItem *item = m_cards->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    const ThemeColors &colors = Theme::instance().colors();
    for (const IndividualPart &piece : state.individualParts) {
        auto *card = new PartDialogCard;
        card->setObjectName(QStringLiteral("partCard"));
        card->setFrameShape(QFrame::StyledPanel);
        card->setAutoFillBackground(true);
        auto *row = new QHBoxLayout(card);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        lines->addWidget(partDialogLine(QStringLiteral("ID: ") + piece.shortId, card, true));
        lines->addWidget(partDialogLine(QStringLiteral("Produktnummer: ") + piece.part.partNumber, card));
        lines->addWidget(partDialogLine(QStringLiteral("Produktbezeichnung: ") + piece.part.name, card));
        if (!piece.part.description.isEmpty()) {
            auto *description = partDialogLine(piece.part.description, card);
            description->setObjectName(QStringLiteral("partDescription"));
            description->setWordWrap(true);
            description->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
            description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2);
            lines->addWidget(description);
        }
        row->addLayout(lines, 1);
        auto *remove = new QToolButton(card);
        remove->setObjectName(QStringLiteral("removePartButton"));
        remove->setAutoRaise(true);
        remove->setIcon(kitIcon(IconKind::deleteForever, QColor(0xFFF44336u)));
        row->addWidget(remove, 0, Qt::AlignVCenter);
        connect(remove, &QToolButton::clicked, this, [this, piece] { m_bloc->add(RemovePartFromList{piece}); });
        if (piece.deliveryNote) {
            card->setCursor(Qt::PointingHandCursor);
            const QString number = piece.deliveryNote->partDeliveryNoteNumber;
            card->onTap = [this, number] {
                DeliveryNoteRouteRequest request{.deliveryNoteNumber = number,
                                                 .devices = m_editor->repositories().device,
                                                 .parts = m_editor->repositories().part};
                QCoro::connect(entryPoints().routeToDeliveryNote(this, std::move(request)), this, [] {});
            };
        }
        m_cards->addWidget(card);
    }
    const bool loading = state.status == AddPartJobStatus::loading;
    if (loading && !m_overlay)
        m_overlay = new LoadingOverlay(this);
    if (m_overlay)
        m_overlay->setVisible(loading);
    refit();
}

QCoro::Task<bool> showPartDialog(QWidget *from, AddJobBloc *editor)
{
    auto *body = new PartDialog(editor);
    QDialog *frame = nullptr;
    bool confirmed = false;
    QObject::connect(body, &PartDialog::confirmed, body, [&confirmed, &frame] {
        confirmed = true;
        frame->accept();
    });
    co_await showJobDialog(from, body, &frame);
    co_return confirmed;
}
