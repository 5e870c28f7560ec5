#include "features/jobs/dialogs/down_payment_dialogs.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "core/utils/german_number.h"
#include "features/jobs/blocs/add_job_bloc.h"

namespace jobs {

namespace {

QString downPaymentAmountText(const std::optional<double> &amount)
{
    return amount ? formatDecimal(*amount) : QString();
}

} // namespace

DownPaymentDialog::DownPaymentDialog(AddJobBloc *editor, QWidget *parent)
    : JobDialogBody(QStringLiteral("Anzahlung"),
                    QStringLiteral("Vermerken Sie hier eine Anzahlung, die der Kunde für diesen Auftrag geleistet hat. "
                                   "Die geleisteten Anzahlungen werden später auch auf einer eventuell erstellten "
                                   "Rechnung dargestellt."),
                    500, parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("downPaymentDialog"));
    // Required: an empty amount is refused rather than booked as 0 €.
    m_amount = makeField({.label = QStringLiteral("Anzahlungsbetrag"),
                          .objectName = QStringLiteral("downPaymentAmountField"),
                          .keyboardType = CustomKeyboardType::decimal,
                          .amount = true,
                          .required = true,
                          .topSpacing = 0},
                         this);
    m_amount->setText(downPaymentAmountText(editor->state().downPaymentSum));
    content()->addWidget(m_amount);

    m_buttons = new QWidget(this);
    m_buttons->setObjectName(QStringLiteral("downPaymentButtons"));
    auto *row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 20, 0, 0);
    row->setSpacing(20);
    auto *external = new ContainerIconButton(
        {.text = QStringLiteral("Extern geleistet"), .small = true, .horizontalPadding = 16}, m_buttons);
    external->setObjectName(QStringLiteral("paidExternallyButton"));
    external->setToolTip(
        QStringLiteral("Die Anzahlung wurde extern geleistet.\nMorvantis leitet nicht zur Kasse weiter."));
    auto *till = new ContainerIconButton({.text = QStringLiteral("Zur Kasse"),
                                          .icon = IconKind::pointOfSale,
                                          .background = QColor(0xFF4CAF50u),
                                          .foreground = QColor(Qt::white),
                                          .small = true,
                                          .horizontalPadding = 16},
                                         m_buttons);
    till->setObjectName(QStringLiteral("toTillButton"));
    till->setToolTip(QStringLiteral("Die Anzahlung wird über die\nMorvantis Kasse verbucht."));
    row->addWidget(external);
    row->addWidget(till);
    row->addStretch();
    auto *scroller = new QScrollArea(this);
    scroller->setObjectName(QStringLiteral("downPaymentButtonsScroll"));
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller->setWidget(m_buttons);
    scroller->viewport()->setAutoFillBackground(false);
    m_buttons->setAutoFillBackground(false);
    scroller->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroller->setMinimumHeight(m_buttons->sizeHint().height());
    content()->addWidget(scroller);
    m_buttons = scroller;

    connect(external, &ContainerIconButton::clicked, this, [this] { choose(true); });
    connect(till, &ContainerIconButton::clicked, this, [this] { choose(false); });
    connect(editor, &BlocBase::stateChanged, this, [this] { render(); });
    render();
    QTimer::singleShot(0, this, [this] { m_amount->focusInput(); });
}

void DownPaymentDialog::render()
{
    const bool recorded = m_editor->state().downPaymentDate.has_value();
    if (recorded)
        m_amount->setText(downPaymentAmountText(m_editor->state().downPaymentSum));
    m_amount->setFieldEnabled(!recorded);
    m_buttons->setVisible(!recorded);
    refit();
}

void DownPaymentDialog::choose(bool paidExternally)
{
    if (m_editor->state().downPaymentDate || m_amount->validate())
        return;
    const std::optional<double> amount = parseGermanNumber(m_amount->text());
    if (!amount)
        return;
    Q_EMIT chosen(DownPaymentResult{.amount = roundToCents(*amount), .paidExternally = paidExternally});
}

JobSumDialog::JobSumDialog(AddJobBloc *editor, QWidget *parent)
    : JobDialogBody(QStringLiteral("Preis der Reparatur"),
                    QStringLiteral("Legen Sie hier den Preis der Reparatur fest. Wenn Sie das Feld leer lassen, "
                                   "errechnet sich der Reparaturpreis aus den ausgewählten Fehlern und den im "
                                   "ausgewählten Gerät hinterlegten Preisen.\nDer Reparaturpreis wird online und auf "
                                   "der Auftrags PDF als \"Voraussichtlicher Preis\" dargestellt."),
                    500, parent)
    , m_editor(editor)
{
    setObjectName(QStringLiteral("jobSumDialog"));
    m_sum = makeField({.label = QStringLiteral("Reparaturpreis"),
                       .objectName = QStringLiteral("jobSumField"),
                       .keyboardType = CustomKeyboardType::decimal,
                       .amount = true,
                       .topSpacing = 0},
                      this);
    m_sum->setText(downPaymentAmountText(editor->state().jobSum));
    content()->addWidget(m_sum);
    auto *adjust =
        new ContainerIconButton({.text = QStringLiteral("Anpassen"), .small = true, .horizontalPadding = 30}, this);
    adjust->setObjectName(QStringLiteral("adjustJobSumButton"));
    content()->addSpacing(20);
    content()->addWidget(adjust, 0, Qt::AlignRight);
    connect(adjust, &ContainerIconButton::clicked, this, [this] { apply(); });
    connect(m_sum, &CustomTextField::submitted, this, [this] { apply(); });
    QTimer::singleShot(0, this, [this] { m_sum->focusInput(); });
}

void JobSumDialog::apply()
{
    // An empty field removes the price set by hand; text that is no amount is refused, never taken as
    // a removal.
    const QString text = m_sum->text().trimmed();
    if (text.isEmpty()) {
        m_editor->add(ChangeData{.jobSum = OptionalChange<double>(cleared)});
        Q_EMIT applied();
        return;
    }
    if (m_sum->validate())
        return;
    const std::optional<double> sum = parseGermanNumber(text);
    if (!sum)
        return;
    m_editor->add(ChangeData{.jobSum = OptionalChange<double>(roundToCents(*sum))});
    Q_EMIT applied();
}

QCoro::Task<std::optional<DownPaymentResult>> showDownPaymentDialog(QWidget *from, AddJobBloc *editor)
{
    auto *body = new DownPaymentDialog(editor);
    return showJobDialogForAnswer<std::optional<DownPaymentResult>>(from, body, &DownPaymentDialog::chosen);
}

QCoro::Task<void> showJobSumDialog(QWidget *from, AddJobBloc *editor)
{
    auto *body = new JobSumDialog(editor);
    co_await showJobDialogUntil(from, body, &JobSumDialog::applied);
}

} // namespace jobs
