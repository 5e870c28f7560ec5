#include "features/invoices/dialogs/invoice_payment_dialog.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/display_elements.h"
#include "components/editor_page.h"
#include "components/form_dialog_column.h"
#include "components/form_fields.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "core/utils/german_number.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/screens/invoice_services.h"
#include "record_helpers/money_sums.h"

namespace invoices {

namespace {

struct PaymentDialogData {
    double openSum = 0;
    QDateTime date;
    QString method = QStringLiteral("Bar");
    bool close = true;
};

// The amount typed, never below 0 and never above what is open.
double paymentCapped(double amount, double open)
{
    return std::clamp(roundToCents(amount), 0.0, open);
}

// The amount part: the open and the end sum, the paid amount and whether the invoice closes; the end
// sum follows the other two.
struct PaymentAmountInputs {
    CustomTextField *amount = nullptr;
    QCheckBox *closeBox = nullptr;
    std::function<void()> redraw;
};

PaymentAmountInputs addPaymentAmount(QVBoxLayout *column, QWidget *body, std::shared_ptr<PaymentDialogData> data)
{
    auto *boxes = new QHBoxLayout;
    auto *openBox = priceBox(data->openSum, {.minWidth = 140, .title = QStringLiteral("Offener Betrag")}, body);
    openBox->setObjectName(QStringLiteral("openSumBox"));
    auto *endBox = priceBox(0, {.minWidth = 140, .title = QStringLiteral("Endbetrag")}, body);
    endBox->setObjectName(QStringLiteral("endSumBox"));
    boxes->addWidget(openBox);
    boxes->addWidget(endBox);
    boxes->addStretch();
    column->addLayout(boxes);

    auto *amount = makeField({.label = QStringLiteral("Gezahlter Betrag (€)"),
                              .objectName = QStringLiteral("paidAmountField"),
                              .keyboardType = CustomKeyboardType::decimal,
                              .amount = true,
                              .required = true},
                             body);
    amount->setText(formatDecimal(data->openSum));
    column->addWidget(amount);

    auto *closeBox = new QCheckBox(QStringLiteral("Rechnung schließen"), body);
    closeBox->setObjectName(QStringLiteral("closeInvoiceCheckBox"));
    closeBox->setChecked(true);

    const auto redraw = [data, amount, endBox, closeBox] {
        const double typed = parseGermanNumber(amount->text()).value_or(0);
        endBox->setAmount(closeBox->isChecked() ? 0 : std::max(0.0, data->openSum - typed));
    };
    QObject::connect(amount, &CustomTextField::changed, body, [data, amount, closeBox, redraw] {
        if (const std::optional<double> typed = parseGermanNumber(amount->text()))
            closeBox->setChecked(roundToCents(*typed) >= data->openSum);
        redraw();
    });
    QObject::connect(amount, &CustomTextField::submitted, body, [data, amount, redraw] {
        const std::optional<double> typed = parseGermanNumber(amount->text());
        if (typed && roundToCents(*typed) >= data->openSum)
            amount->setText(formatDecimal(data->openSum));
        redraw();
    });
    QObject::connect(closeBox, &QCheckBox::toggled, body, [data, redraw](bool on) {
        data->close = on;
        redraw();
    });
    return {amount, closeBox, redraw};
}

void addPaymentMethods(QVBoxLayout *column, QWidget *body, std::shared_ptr<PaymentDialogData> data)
{
    auto *methods = new QHBoxLayout;
    const QList<std::pair<QString, IconKind>> kinds{{QStringLiteral("Bar"), IconKind::cash},
                                                    {QStringLiteral("Karte"), IconKind::creditCard},
                                                    {QStringLiteral("Überweisung"), IconKind::euro},
                                                    {QStringLiteral("PayPal"), IconKind::receipt},
                                                    {QStringLiteral("Gutschein"), IconKind::receipt}};
    QList<PaymentTypeBox *> typeBoxes;
    for (const auto &[title, icon] : kinds) {
        auto *box = new PaymentTypeBox(icon, title, body);
        box->setObjectName(QStringLiteral("paymentType") + QString(title).remove(u'Ü').remove(u' ') +
                           QStringLiteral("Box"));
        box->setSelectedType(data->method);
        typeBoxes << box;
        methods->addWidget(box);
    }
    for (PaymentTypeBox *box : typeBoxes) {
        QObject::connect(box, &PaymentTypeBox::typeChosen, body, [data, typeBoxes](const QString &chosen) {
            data->method = chosen;
            for (PaymentTypeBox *each : typeBoxes)
                each->setSelectedType(chosen);
        });
    }
    methods->addStretch();
    column->addLayout(methods);
}

void addPaymentDate(QVBoxLayout *column, QWidget *body, QDialog *dialog, std::shared_ptr<DateTimePickers> pickers,
                    std::shared_ptr<PaymentDialogData> data)
{
    auto *dateRow = new QHBoxLayout;
    auto *calendar = iconToolButton(kitIcon(IconKind::calendar, themeColors().primary),
                                    QStringLiteral("paymentDateButton"), QString(), 26, body);
    dateRow->addWidget(calendar);
    auto *dateColumn = new QVBoxLayout;
    auto *dateLabel = new QLabel(germanDate(data->date), body);
    dateLabel->setObjectName(QStringLiteral("paymentDateLabel"));
    dateColumn->addWidget(formHeading(QStringLiteral("Bezahlt am:"), 1.0, body));
    dateColumn->addWidget(dateLabel);
    dateRow->addLayout(dateColumn);
    dateRow->addStretch();
    column->addLayout(dateRow);
    QPointer<QDialog> open(dialog);
    QObject::connect(calendar, &QToolButton::clicked, body, [open, pickers, data, dateLabel, body] {
        if (!pickers)
            return;
        QCoro::connect(pickers->pickDate(body, data->date.date(), QDate(2023, 1, 1), QDate(2100, 1, 1)), body,
                       [open, data, dateLabel](std::optional<QDate> picked) {
                           if (!open || !picked)
                               return;
                           data->date = QDateTime(*picked, QTime(0, 0));
                           dateLabel->setText(germanDate(data->date));
                       });
    });
}

} // namespace

QCoro::Task<std::optional<QString>> showInvoicePaymentDialog(QWidget *context, AddInvoiceBloc &bloc,
                                                             InvoiceServices services)
{
    auto data = std::make_shared<PaymentDialogData>();
    // The one open amount of every screen: what the backend reports as paid counts, nothing else.
    data->openSum = bloc.state().invoice ? invoiceOpenAmount(*bloc.state().invoice) : 0;
    data->date = QDateTime::currentDateTime();

    const FormDialog form = makeFormDialog(
        context, QStringLiteral("invoicePaymentDialog"), QStringLiteral("Zahlung hinzufügen"),
        QStringLiteral("Geben Sie hier den bezahlten Betrag und\nweitere Informationen zu der Zahlung ein."));
    // Plain pointers, not a structured binding: the save handler captures them.
    QWidget *const body = form.body;
    CustomDialog *const dialog = form.dialog;
    QVBoxLayout *const column = form.column;
    body->setMaximumWidth(dialogConstraits(context).width() - 100);

    const PaymentAmountInputs inputs = addPaymentAmount(column, body, data);
    CustomTextField *amount = inputs.amount;
    const std::function<void()> redraw = inputs.redraw;
    addPaymentMethods(column, body, data);
    addPaymentDate(column, body, dialog, services.pickers, data);
    column->addWidget(inputs.closeBox);
    column->addSpacing(10);

    auto result = std::make_shared<std::optional<QString>>();
    QPointer<AddInvoiceBloc> holder(&bloc);
    auto *save = new ContainerIconButton({.text = QStringLiteral("Speichern"),
                                          .tooltip = QStringLiteral("Die Zahlung\nwird gespeichert"),
                                          .saveIcon = true},
                                         body);
    save->setObjectName(QStringLiteral("savePaymentButton"));
    QObject::connect(save, &ContainerIconButton::clicked, dialog,
                     [dialog = dialog, body = body, amount, data, holder, result, redraw] {
                         if (!validateForm(body))
                             return;
                         const std::optional<double> typed = parseGermanNumber(amount->text());
                         if (!typed)
                             return;
                         if (roundToCents(*typed) >= data->openSum)
                             amount->setText(formatDecimal(data->openSum));
                         redraw();
                         InvoicePayment payment;
                         payment.date = data->date;
                         payment.amount = paymentCapped(*typed, data->openSum);
                         payment.paymentMethod = data->method;
                         const bool close = payment.amount >= data->openSum || data->close;
                         if (holder && !holder->isClosed())
                             holder->add(add_invoice::AddInvoicePayment{payment, close});
                         *result = amount->text();
                         dialog->accept();
                     });
    column->addWidget(save, 0, Qt::AlignLeft);
    redraw();

    co_await services.dialogs->showDialog(dialog);
    co_return *result;
}

} // namespace invoices
