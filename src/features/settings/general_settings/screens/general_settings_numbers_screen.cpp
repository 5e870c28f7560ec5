#include "features/settings/general_settings/screens/general_settings_numbers_screen.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "features/settings/general_settings/blocs/numbers_bloc.h"

namespace settings {

namespace {

// A number too long to read counts as too large.
qint64 numbersRead(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? value : largestCircleNumber + 1;
}

} // namespace

GeneralSettingsNumbersScreen::GeneralSettingsNumbersScreen(NumbersBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                                           QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Nummernkreise"), parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("generalSettingsNumbersScreen"));
    const auto number = [this](const QString &label, const QString &name, qint64 NumbersState::*member) {
        return FieldRow{
            .label = label,
            .objectName = name,
            .keyboardType = CustomKeyboardType::integer,
            .required = true,
            .bind = m_draft.bind(
                [member](const NumbersState &numbers) { return QString::number(numbers.*member); },
                [member](NumbersState &numbers, const QString &text) { numbers.*member = numbersRead(text); })};
    };
    addFields({number(QStringLiteral("Kundennummer (nächster Kunde)"), QStringLiteral("customerNumberField"),
                      &NumbersState::customerNumber),
               number(QStringLiteral("Lieferantennummer (nächster Lieferant)"), QStringLiteral("supplierNumberField"),
                      &NumbersState::vendorNumber),
               number(QStringLiteral("Auftragsnummer (nächster Auftrag)"), QStringLiteral("jobNumberField"),
                      &NumbersState::jobNumber),
               number(QStringLiteral("Rechnungsnummer (nächste Rechnung)"), QStringLiteral("invoiceNumberField"),
                      &NumbersState::invoiceNumber),
               number(QStringLiteral("Ankaufsnummer (nächster Ankauf)"), QStringLiteral("boughtDeviceNumberField"),
                      &NumbersState::boughtDeviceNumber)});
    finishForm();
    followHolder(this, m_bloc, &GeneralSettingsNumbersScreen::onState, &GeneralSettingsNumbersScreen::save);
    render();
}

void GeneralSettingsNumbersScreen::render()
{
    const NumbersState &state = m_bloc.state();
    if (state.status == NumbersStatus::initial)
        m_draft.load(state);
    setBusy(state.status == NumbersStatus::loading);
}

void GeneralSettingsNumbersScreen::onState()
{
    const NumbersState &state = m_bloc.state();
    // Initial after the first proposal: the backend's numbers, loaded or just saved.
    if (state.status == NumbersStatus::initial) {
        m_knownJob = state.jobNumber;
        m_knownInvoice = state.invoiceNumber;
    }
    render();
    showSaveOutcome(state, QStringLiteral("Nummernkreise"), QStringLiteral("der"),
                    QStringLiteral("die Nummernkreise wurden erfolgreich gespeichert"));
}

void GeneralSettingsNumbersScreen::save()
{
    if (m_bloc.state().status == NumbersStatus::loading)
        return;
    if (const std::optional<NumbersState> typed = m_draft.read())
        confirmAndSave(*typed);
}

QCoro::Task<void> GeneralSettingsNumbersScreen::confirmAndSave(NumbersState typed)
{
    QPointer<GeneralSettingsNumbersScreen> self(this);
    const NumbersEvent::EditNumbers numbers{typed.customerNumber, typed.vendorNumber, typed.jobNumber,
                                            typed.invoiceNumber, typed.boughtDeviceNumber};
    for (const qint64 number : {numbers.customerNumber, numbers.vendorNumber, numbers.jobNumber, numbers.invoiceNumber,
                                numbers.boughtDeviceNumber}) {
        if (number > largestCircleNumber) {
            showErrorNotice(QStringLiteral("Eine Nummer darf höchstens ") + QString::number(largestCircleNumber) +
                            QStringLiteral(" sein"));
            co_return;
        }
    }
    const bool lowersJob = m_knownJob && numbers.jobNumber < *m_knownJob;
    const bool lowersInvoice = m_knownInvoice && numbers.invoiceNumber < *m_knownInvoice;
    if (lowersJob || lowersInvoice) {
        const QString what = lowersJob && lowersInvoice ? QStringLiteral("Auftrags- und Rechnungsnummer")
                             : lowersJob                ? QStringLiteral("Auftragsnummer")
                                                        : QStringLiteral("Rechnungsnummer");
        auto *body = new ConfirmationBody(
            what + QStringLiteral(" verringern?"),
            QStringLiteral("Die neue Nummer ist kleiner als die bisherige. Nummern, die schon vergeben wurden, können "
                           "dadurch doppelt vergeben werden."),
            500);
        auto *dialog = new CustomDialog(body, this);
        auto *cancel = new QPushButton(QStringLiteral("Abbrechen"));
        cancel->setObjectName(QStringLiteral("cancelButton"));
        auto *confirm =
            new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Trotzdem speichern")});
        confirm->setObjectName(QStringLiteral("confirmButton"));
        body->addButton(cancel);
        body->addButton(confirm);
        QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
        QObject::connect(confirm, &QAbstractButton::clicked, dialog, &QDialog::accept);
        QObject::connect(body, &ConfirmationBody::cancelIconPressed, dialog, &QDialog::reject);
        const int result = co_await m_dialogs->showDialog(dialog);
        if (!self || result != QDialog::Accepted)
            co_return;
    }
    self->m_bloc.add(numbers);
}

} // namespace settings
