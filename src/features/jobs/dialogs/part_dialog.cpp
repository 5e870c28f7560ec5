#include "features/jobs/dialogs/part_dialog.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/blocs/job_add_part_bloc.h"
#include "navigation/entry_points.h"

namespace jobs {

namespace {

// A card that reports a click anywhere outside its own buttons.
class PartDialogCard : public QFrame {
public:
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (isClickRelease(this, event) && onTap)
            onTap();
        QFrame::mouseReleaseEvent(event);
    }
};

QLabel *partDialogLine(const QString &text, QWidget *parent, bool bold = false)
{
    return plainLabel(text, parent, bold);
}

// The progress stands over the dialog but lets input through: a scanner keeps typing the next label
// while a look-up runs, and every key of the search starts a search of its own.
void partDialogShowBusy(QWidget *host, QPointer<BusyIndicator> &busy, bool loading)
{
    if (loading && !busy) {
        busy = new BusyIndicator(36, host);
        busy->setObjectName(QStringLiteral("partBusy"));
        busy->setAttribute(Qt::WA_TransparentForMouseEvents);
        busy->setFocusPolicy(Qt::NoFocus);
    }
    if (!busy)
        return;
    const QSize size = busy->sizeHint();
    busy->setGeometry(QRect(QPoint((host->width() - size.width()) / 2, (host->height() - size.height()) / 2), size));
    busy->setVisible(loading);
    if (loading)
        busy->raise();
}

} // namespace

PartDialog::PartDialog(AddJobBloc *editor, QWidget *parent)
    : JobDialogBody(QStringLiteral("Verwendete Teile"),
                    QStringLiteral("Vermerken Sie hier alle Teile, die Sie während der Reparatur verwendet\nhaben, um "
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

    m_field = makeField(
        {.label = QStringLiteral("Teile ID"), .objectName = QStringLiteral("partIdField"), .topSpacing = 0}, this);
    auto *fieldRow = new QHBoxLayout;
    fieldRow->addWidget(m_field, 1);
    auto *search = new QToolButton(this);
    search->setObjectName(QStringLiteral("partSearchButton"));
    search->setAutoRaise(true);
    search->setIcon(kitIcon(IconKind::search, Theme::instance().colors().primary));
    search->setToolTip(QStringLiteral("Lagerplatz finden oder\nDienstleistungen hinzufügen"));
    fieldRow->addWidget(search, 0, Qt::AlignBottom);
    content()->addLayout(fieldRow);
    connect(m_field, &CustomTextField::submitted, this, &PartDialog::submitEnteredId);
    connect(search, &QToolButton::clicked, this,
            [this] { QCoro::connect(showPartSearchDialog(this, m_bloc), this, [](bool) {}); });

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
    clearLayout(m_cards);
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
    partDialogShowBusy(this, m_busy, state.status == AddPartJobStatus::loading);
    refit();
}

PartSearchDialog::PartSearchDialog(AddPartJobBloc *bloc, QWidget *parent)
    : JobDialogBody(QStringLiteral("Teile finden"),
                    QStringLiteral("Finden Sie heraus wo ein bestimmtes Teil gelagert ist\noder fügen Sie direkt eine "
                                   "Dienstleistung hinzu."),
                    700, parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("partSearchDialog"));
    CustomTextField *field = makeField(
        {.label = QStringLiteral("Suchtext"), .objectName = QStringLiteral("partSearchField"), .topSpacing = 0}, this);
    content()->addWidget(field);
    content()->addWidget(
        jobDialogGreyLabel(QStringLiteral("Suchen Sie nach Produktnummer oder Produktbezeichnung"), this));
    connect(field, &CustomTextField::changed, this, [this, field] { m_bloc->add(QueryParts{field->text()}); });
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(10);
    content()->addSpacing(10);
    content()->addLayout(m_rows);
    content()->addSpacing(10);
    content()->addWidget(jobDialogGreyLabel(
        QStringLiteral("Erscheint das gesuchte Teil nicht?\nVersuchen Sie die Suche weiter einzugrenzen"), this));
    connect(m_bloc, &AddPartJobBloc::stateChanged, this, [this] {
        if (m_bloc->state().status == AddPartJobStatus::error)
            generateCustomFlushBar(this, m_bloc->state().message.value_or(QString()), QStringLiteral("Fehler"), true);
        render();
    });
    render();
}

void PartSearchDialog::render()
{
    const AddPartJobState &state = m_bloc->state();
    clearLayout(m_rows);
    const ThemeColors &colors = Theme::instance().colors();
    for (const Part &part : state.queryResults) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("partSearchRow"));
        row->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QHBoxLayout(row);
        auto *availability = new QVBoxLayout;
        auto *icon = new QLabel(row);
        icon->setObjectName(QStringLiteral("partAvailabilityIcon"));
        switch (part.partStatus) {
        case PartAvailabilityStatus::available:
            icon->setPixmap(kitPixmap(IconKind::check, QColor(0xFF4CAF50u), 24, devicePixelRatioF()));
            icon->setToolTip(QStringLiteral("Genügend Teile\nauf Lager"));
            break;
        case PartAvailabilityStatus::warning:
            icon->setPixmap(kitPixmap(IconKind::warning, QColor(0xFFFFC107u), 24, devicePixelRatioF()));
            icon->setToolTip(QStringLiteral("Nicht genügend Teile\nauf Lager"));
            break;
        default:
            icon->setPixmap(kitPixmap(IconKind::close, QColor(0xFFF44336u), 24, devicePixelRatioF()));
            icon->setToolTip(QStringLiteral("Keine Teile\nauf Lager"));
            break;
        }
        availability->addWidget(icon, 0, Qt::AlignHCenter);
        availability->addWidget(partDialogLine(QString::number(part.availableCount), row, true), 0, Qt::AlignHCenter);
        layout->addLayout(availability);
        auto *lines = new QVBoxLayout;
        lines->setSpacing(2);
        const QString storage = part.storage.isEmpty() ? QStringLiteral("-") : part.storage;
        lines->addWidget(partDialogLine(QStringLiteral("Lagerfach: ") + storage, row, true));
        lines->addWidget(partDialogLine(QStringLiteral("Produktnummer: ") + part.partNumber, row));
        lines->addWidget(partDialogLine(QStringLiteral("Produktbezeichnung: ") + part.name, row));
        if (!part.description.isEmpty()) {
            auto *description = partDialogLine(part.description, row);
            description->setWordWrap(true);
            description->setStyleSheet(QStringLiteral("color: %1;").arg(colors.muted.name()));
            description->setMaximumHeight(description->fontMetrics().lineSpacing() * 2);
            lines->addWidget(description);
        }
        layout->addLayout(lines, 1);
        // Pieces of a serial-numbered part are taken by their label, never "any piece" from the search.
        if (part.service || !part.useSerial) {
            auto *add = new QToolButton(row);
            add->setObjectName(QStringLiteral("addSearchedPartButton"));
            add->setAutoRaise(true);
            add->setIcon(kitIcon(IconKind::add, colors.primary));
            add->setToolTip(QStringLiteral("direkt hinzufügen"));
            layout->addWidget(add, 0, Qt::AlignVCenter);
            connect(add, &QToolButton::clicked, this, [this, part] {
                m_bloc->add(AddPartBySearchedPart{part});
                Q_EMIT partAdded();
            });
        }
        m_rows->addWidget(row);
    }
    partDialogShowBusy(this, m_busy, state.status == AddPartJobStatus::loading);
    refit();
}

QCoro::Task<bool> showPartSearchDialog(QWidget *from, AddPartJobBloc *bloc)
{
    auto *body = new PartSearchDialog(bloc);
    return showJobDialogUntil(from, body, &PartSearchDialog::partAdded);
}

QCoro::Task<bool> showPartDialog(QWidget *from, AddJobBloc *editor)
{
    auto *body = new PartDialog(editor);
    return showJobDialogUntil(from, body, &PartDialog::confirmed);
}

} // namespace jobs
