#include "features/bought_devices/blocs/add_bought_device_bloc.h"

#include <algorithm>
#include <stdexcept>

#include "bought_device_repository/bought_device_repository.h"
#include "core/bloc/replace_if_given.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "core/topics/topic_stream.h"
#include "core/utils/file_helpers.h"
#include "core/utils/file_opener.h"
#include "core/utils/german_number.h"
#include "core/utils/pdf_printer.h"
#include "signature_repository/signature_repository.h"

namespace bought_devices {

BoughtDeviceExtraFieldInput *BoughtDeviceExtraFieldInputs::find(const QString &extraFieldId)
{
    for (BoughtDeviceExtraFieldInput &entry : entries)
        if (entry.field.extraFieldId == extraFieldId)
            return &entry;
    return nullptr;
}

AddBoughtDeviceState AddBoughtDeviceState::copyWith(Changes changes) const
{
    AddBoughtDeviceState next = *this;
    replaceIfGiven(next.status, changes.status);
    replaceIfGiven(next.boughtDevice, std::move(changes.boughtDevice));
    next.pendingBoughtDevice = changes.pendingBoughtDevice.applyTo(next.pendingBoughtDevice);
    next.jobToSign = changes.jobToSign.applyTo(next.jobToSign);
    next.customer = changes.fields.customer.applyTo(next.customer);
    next.device = changes.fields.device.applyTo(next.device);
    replaceIfGiven(next.b2b, changes.fields.b2b);
    replaceIfGiven(next.usedDevice, changes.fields.usedDevice);
    replaceIfGiven(next.paymentMethod, changes.fields.paymentMethod);
    replaceIfGiven(next.images, std::move(changes.fields.images));
    replaceIfGiven(next.message, std::move(changes.message));
    next.messageOverride = changes.messageOverride;
    return next;
}

namespace {

const OptionalChange<BoughtDevice> purchaseClearedDevice{cleared};
const OptionalChange<JobToSign> purchaseClearedRequest{cleared};

int purchasePadNumber()
{
    bool ok = false;
    const int pad = cache().value(CacheKey::keypadNumber).toInt(&ok);
    return ok ? pad : 1;
}

QString purchaseNumberText(double value)
{
    return QString::number(value, 'g', 15).replace(u'.', u',');
}

// Every purchase field of the shop gets an input; the stored values are matched by the field's id, so a
// field whose wording changed since the purchase keeps its value.
std::shared_ptr<BoughtDeviceExtraFieldInputs> purchaseExtraFieldInputs(const Shop &shop,
                                                                       const std::optional<BoughtDevice> &stored)
{
    auto inputs = std::make_shared<BoughtDeviceExtraFieldInputs>();
    for (const ExtraField &field : shop.extraFields) {
        if (isPurchaseExtraField(field))
            inputs->entries.append(BoughtDeviceExtraFieldInput{field, std::make_shared<TextController>(), {}});
    }
    if (!stored || !stored->extraFields)
        return inputs;
    for (const BoughtDeviceExtraFieldValue &stored : *stored->extraFields) {
        BoughtDeviceExtraFieldInput *entry = inputs->find(stored.extraField.extraFieldId);
        if (!entry)
            continue;
        entry->value = stored.value;
        switch (entry->field.category) {
        case ExtraFieldCategory::toggle:
            if (!std::holds_alternative<bool>(entry->value))
                entry->value = false;
            break;
        case ExtraFieldCategory::money:
            if (const auto *amount = std::get_if<double>(&entry->value))
                entry->text->setText(purchaseNumberText(*amount));
            else if (const auto *text = std::get_if<QString>(&entry->value))
                entry->text->setText(QString(*text).replace(u'.', u','));
            else
                entry->text->setText(QString());
            break;
        case ExtraFieldCategory::text:
        case ExtraFieldCategory::multiline:
        case ExtraFieldCategory::select:
            if (const auto *text = std::get_if<QString>(&entry->value))
                entry->text->setText(*text);
            else
                entry->text->setText(QString());
            break;
        }
    }
    return inputs;
}

AddBoughtDeviceState purchaseInitial(const std::optional<BoughtDevice> &stored, const Shop &shop,
                                     const std::optional<Customer> &customer, const std::optional<QString> &idNumber,
                                     const std::optional<QString> &idType)
{
    AddBoughtDeviceState state;
    state.boughtDevice = stored;
    if (stored) {
        state.customer = stored->seller;
        state.device = stored->device;
        state.b2b = stored->isB2b;
        state.usedDevice = stored->usedDevice;
        state.paymentMethod = stored->paymentMethod;
        state.images = stored->deviceImages;
    } else {
        state.customer = customer;
        state.b2b = customer && customer->b2bCode.has_value();
        state.initialIdType = idType.value_or(QString());
        state.initialIdNumber = idNumber.value_or(QString());
    }
    state.extraFieldControllers = purchaseExtraFieldInputs(shop, stored);
    return state;
}

} // namespace

AddBoughtDeviceBloc::AddBoughtDeviceBloc(std::optional<BoughtDevice> boughtDevice, Repositories repositories, Shop shop,
                                         std::optional<Customer> initialCustomer,
                                         std::optional<QString> initialIdNumber, std::optional<QString> initialIdType,
                                         std::shared_ptr<FileOpener> files, std::shared_ptr<PdfPrinter> printer,
                                         QObject *parent)
    : EditorBloc(QStringLiteral("AddBoughtDeviceBloc"),
                 purchaseInitial(boughtDevice, shop, initialCustomer, initialIdNumber, initialIdType),
                 &AddBoughtDeviceState::boughtDevice,
                 {.update = {.logSentence = QStringLiteral("Fehler beim Speichern eines Angekauften Geräts ")},
                  .remove = {.logSentence = QStringLiteral("Fehler beim Löschen eines Angekauften Geräts ")},
                  .missing = QStringLiteral("Es ist kein gespeicherter Ankauf geladen")},
                 {.update = callOf(repositories.boughtDevices, &BoughtDeviceRepository::updateBoughtDevice),
                  .remove = callOf(repositories.boughtDevices, &BoughtDeviceRepository::deleteBoughtDevice)},
                 parent)
    , m_repositories(std::move(repositories))
    , m_files(std::move(files))
    , m_printer(std::move(printer))
{
}

QList<BoughtDeviceExtraFieldValue> AddBoughtDeviceBloc::extraFieldValues(const BoughtDeviceExtraFieldInputs &inputs,
                                                                         const std::optional<BoughtDevice> &stored)
{
    QList<BoughtDeviceExtraFieldValue> values;
    // A stored value of a purchase field the form has no input for (the shop removed it) stays as it was.
    if (stored && stored->extraFields) {
        for (const BoughtDeviceExtraFieldValue &kept : *stored->extraFields) {
            const bool shown = std::any_of(inputs.entries.cbegin(), inputs.entries.cend(), [&](const auto &entry) {
                return entry.field.extraFieldId == kept.extraField.extraFieldId;
            });
            if (isPurchaseExtraField(kept.extraField) && !shown)
                values.append(kept);
        }
    }
    for (const BoughtDeviceExtraFieldInput &entry : inputs.entries) {
        BoughtDeviceExtraFieldValue value{entry.field, {}};
        switch (entry.field.category) {
        case ExtraFieldCategory::money:
            if (const std::optional<double> amount = parseGermanNumber(entry.text->text().trimmed()))
                value.value = QString::number(roundToCents(*amount), 'f', 2);
            break;
        case ExtraFieldCategory::text:
        case ExtraFieldCategory::multiline:
            value.value = entry.text->text();
            break;
        case ExtraFieldCategory::select:
        case ExtraFieldCategory::toggle:
            value.value = entry.value;
            break;
        }
        values.append(value);
    }
    return values;
}

void AddBoughtDeviceBloc::stopListening()
{
    QObject::disconnect(m_signatureSubscription);
    m_signatureSubscription = {};
}

void AddBoughtDeviceBloc::onClose()
{
    stopListening();
    // A request still open on a pad would wait there for a purchase nobody saves any more.
    if (const std::optional<JobToSign> open = state().jobToSign) {
        run(
            [](std::shared_ptr<SignatureRepository> signatures, JobToSign request) -> QCoro::Task<void> {
                co_await signatures->cancelRequest(request);
            }(m_repositories.signatures, *open),
            QStringLiteral("close"));
    }
}

void AddBoughtDeviceBloc::failSignaturePath(const QString &sentence, const std::exception &error)
{
    abandonSignaturePath(logError(sentence, error));
}

void AddBoughtDeviceBloc::abandonSignaturePath(const QString &message)
{
    emitState(state().copyWith({.status = AddBoughtDeviceStatus::error,
                                .pendingBoughtDevice = purchaseClearedDevice,
                                .jobToSign = purchaseClearedRequest,
                                .message = message}));
}

// ---- saving

void AddBoughtDeviceBloc::add(const EditBoughtDevice &event)
{
    save(event.boughtDevice, false, QStringLiteral("EditBoughtDevice"));
}

AddBoughtDeviceState AddBoughtDeviceBloc::runningState(EditorStep step) const
{
    if (step == EditorStep::remove)
        return state().copyWith({.status = AddBoughtDeviceStatus::loading});
    return state().copyWith({.status = AddBoughtDeviceStatus::loading, .message = QString()});
}

AddBoughtDeviceState AddBoughtDeviceBloc::savedState(const BoughtDevice &, const BoughtDevice &stored, bool) const
{
    return state().copyWith({.status = AddBoughtDeviceStatus::saved,
                             .boughtDevice = stored,
                             .pendingBoughtDevice = purchaseClearedDevice,
                             .jobToSign = purchaseClearedRequest,
                             .fields = {.images = stored.deviceImages},
                             .message = QString()});
}

void AddBoughtDeviceBloc::add(const AddBoughtDevice &event)
{
    if (!isBusy())
        m_paidOut = event.paidOut;
    run(onAdd(event.boughtDevice), QStringLiteral("AddBoughtDevice"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onAdd(BoughtDevice device)
{
    if (isBusy())
        co_return;
    emitState(state().copyWith({.status = AddBoughtDeviceStatus::loading, .message = QString()}));
    if (state().boughtDevice) {
        std::optional<SingleRun::Run> saving = tryStartStep();
        if (!saving)
            co_return;
        try {
            const BoughtDevice saved = co_await guard(m_repositories.boughtDevices->createBoughtDevice(device));
            saving->finish();
            emitState(state().copyWith({.status = AddBoughtDeviceStatus::saved,
                                        .boughtDevice = saved,
                                        .fields = {.images = saved.deviceImages},
                                        .message = QString()}));
            add(GenerateCreditNotePdf{false, true});
        } catch (const std::exception &error) {
            saving->finish();
            failSignaturePath(QStringLiteral("Fehler beim Erstellen eines Angekauften Geräts "), error);
        }
        co_return;
    }
    stopListening();
    const std::shared_ptr<SignatureRepository> signatures = m_repositories.signatures;
    if (const std::optional<JobToSign> previous = state().jobToSign) {
        // The replaced request is deleted, so that no pad keeps offering it.
        try {
            co_await guard(signatures->cancelRequest(*previous));
        } catch (const std::exception &error) {
            logger().warning(QStringLiteral("Fehler beim Abbrechen eines bestehenden JobsToSign für einen Ankauf ") +
                                 QString::fromUtf8(error.what()),
                             QString::fromUtf8(error.what()), currentStackTrace());
        }
    }
    try {
        JobToSign request;
        request.customer = device.seller;
        request.device = device.device;
        request.serialNumber = device.imei;
        request.additions = device.additions;
        request.repairCost = device.purchasePrice;
        request.signaturePad = purchasePadNumber();
        request.requestType = SignatureType::boughtDevice;
        request.boughtDevice = device;
        request.boughtDeviceId =
            device.boughtDeviceId.isEmpty() ? std::nullopt : std::optional<QString>(device.boughtDeviceId);
        const JobToSign stored = co_await guard(signatures->createRequest(request));
        const QString id = stored.jobToSignId;
        TopicStream *stream = signatures->signature(purchasePadNumber(), id);
        m_signatureSubscription = connect(stream, &TopicStream::message, this, [this, id](const TopicMessage &message) {
            const JobToSignReply reply = jobToSignReply(message, id);
            if (reply == JobToSignReply::none)
                return;
            stopListening();
            if (reply == JobToSignReply::withdrawn)
                add(CancelBoughtDeviceSignature{});
            else
                add(BoughtDeviceSignatureReceived{message.record<JobToSign>(), std::nullopt});
        });
        emitState(state().copyWith({.status = AddBoughtDeviceStatus::awaitingSignature,
                                    .pendingBoughtDevice = OptionalChange<BoughtDevice>(device),
                                    .jobToSign = OptionalChange<JobToSign>(stored),
                                    .message = QString()}));
    } catch (const std::exception &error) {
        failSignaturePath(QStringLiteral("Fehler beim Erstellen einer Unterschriftsanfrage für einen Ankauf "), error);
    }
}

QCoro::Task<void> AddBoughtDeviceBloc::storePending(BoughtDevice pending, std::optional<QString> message)
{
    std::optional<SingleRun::Run> saving = tryStartStep();
    if (!saving)
        co_return;
    emitState(state().copyWith({.status = AddBoughtDeviceStatus::loading}));
    try {
        const BoughtDevice saved = co_await guard(m_repositories.boughtDevices->createBoughtDevice(pending));
        saving->finish();
        emitState(state().copyWith({.status = AddBoughtDeviceStatus::saved,
                                    .boughtDevice = saved,
                                    .pendingBoughtDevice = purchaseClearedDevice,
                                    .jobToSign = purchaseClearedRequest,
                                    .fields = {.images = saved.deviceImages},
                                    .message = message.value_or(QString())}));
        if (state().customer && !state().customer->email.isEmpty())
            emitState(state().copyWith({.status = AddBoughtDeviceStatus::sentEmail}));
        add(GenerateCreditNotePdf{false, true});
    } catch (const std::exception &error) {
        saving->finish();
        failSignaturePath(QStringLiteral("Fehler beim Erstellen eines Angekauften Geräts "), error);
    }
}

// ---- the signature

void AddBoughtDeviceBloc::add(const BoughtDeviceSignatureReceived &event)
{
    run(onSignature(event), QStringLiteral("BoughtDeviceSignatureReceived"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onSignature(BoughtDeviceSignatureReceived event)
{
    // Only the open request is answered; a late or repeated answer finds nothing pending.
    if (!state().jobToSign || state().jobToSign->jobToSignId != event.jobToSign.jobToSignId || isBusy()) {
        if (!state().pendingBoughtDevice && !isBusy())
            abandonSignaturePath(QStringLiteral("Keine Gerätedaten für die Speicherung vorhanden."));
        co_return;
    }
    stopListening();
    const std::shared_ptr<SignatureRepository> signatures = m_repositories.signatures;
    try {
        co_await guard(signatures->cancelRequest(event.jobToSign));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Abbrechen einer Unterschriftsanfrage für einen Ankauf "), error);
    }
    const std::optional<BoughtDevice> pending = state().pendingBoughtDevice;
    if (!pending) {
        abandonSignaturePath(QStringLiteral("Keine Gerätedaten für die Speicherung vorhanden."));
        co_return;
    }
    QString signature = event.jobToSign.signature.value_or(QString());
    if (event.signatureBytes && !event.signatureBytes->isEmpty()) {
        emitState(state().copyWith({.status = AddBoughtDeviceStatus::loading}));
        try {
            const QByteArray bytes = *event.signatureBytes;
            signature = co_await guard(signatures->uploadSignatureImage(bytes));
        } catch (const std::exception &error) {
            // Storing the purchase without the signature the seller just gave would lose it unnoticed.
            failSignaturePath(QStringLiteral("Fehler beim Hochladen einer Unterschrift für einen Ankauf "), error);
            co_return;
        }
    }
    if (signature.isEmpty()) {
        abandonSignaturePath(QStringLiteral("Unterschrift wurde nicht übertragen."));
        co_return;
    }
    co_await storePending(pending->copyWith(std::nullopt, signature), std::nullopt);
}

void AddBoughtDeviceBloc::add(const CancelBoughtDeviceSignature &)
{
    run(onCancelSignature(), QStringLiteral("CancelBoughtDeviceSignature"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onCancelSignature()
{
    stopListening();
    if (const std::optional<JobToSign> request = state().jobToSign) {
        // The pad deleted the request already; only the listening ends here.
        try {
            co_await guard(m_repositories.signatures->cancelRequest(*request, true, false));
        } catch (const std::exception &error) {
            logError(QStringLiteral("Fehler bei einem Abbrechen der Unterschrift "), error);
        }
    }
    abandonSignaturePath(QStringLiteral("Speichern durch den Kunden abgebrochen (Unterschriftenpad)"));
}

void AddBoughtDeviceBloc::add(const SkipBoughtDeviceSignature &)
{
    run(onSkip(), QStringLiteral("SkipBoughtDeviceSignature"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onSkip()
{
    if (isBusy())
        co_return;
    stopListening();
    if (const std::optional<JobToSign> request = state().jobToSign) {
        try {
            co_await guard(m_repositories.signatures->cancelRequest(*request));
        } catch (const std::exception &error) {
            logError(QStringLiteral("Fehler beim Überspringen einer Unterschriftsanfrage für einen Ankauf "), error);
        }
    }
    const std::optional<BoughtDevice> pending = state().pendingBoughtDevice;
    if (!pending) {
        abandonSignaturePath(QStringLiteral("Keine Gerätedaten für die Speicherung vorhanden."));
        co_return;
    }
    co_await storePending(*pending, QStringLiteral("Der Ankauf wurde ohne Unterschrift abgeschlossen."));
}

// ---- a stored purchase

void AddBoughtDeviceBloc::add(const ReactivateBoughtDevice &event)
{
    run(onReactivate(event.boughtDevice), QStringLiteral("ReactivateBoughtDevice"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onReactivate(BoughtDevice device)
{
    return replaceStored([repository = m_repositories.boughtDevices,
                          id = device.boughtDeviceId] { return repository->reactivateBoughtDevice(id); },
                         QStringLiteral("Der Ankauf wurde reaktiviert."),
                         QStringLiteral("Fehler beim Reaktivieren eines Ankaufs "));
}

void AddBoughtDeviceBloc::add(const ReloadBoughtDevice &event)
{
    run(onReload(event.boughtDeviceId), QStringLiteral("ReloadBoughtDevice"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onReload(QString id)
{
    return replaceStored(
        [repository = m_repositories.boughtDevices, id] { return repository->getBoughtDeviceById(id); }, QString(),
        QStringLiteral("Fehler beim Neuladen eines Ankaufs "));
}

QCoro::Task<void> AddBoughtDeviceBloc::replaceStored(std::function<QCoro::Task<BoughtDevice>()> fetch, QString done,
                                                     QString logSentence)
{
    emitState(state().copyWith({.status = AddBoughtDeviceStatus::loading, .message = QString()}));
    try {
        const BoughtDevice saved = co_await guard(fetch());
        emitState(state().copyWith({.status = AddBoughtDeviceStatus::saved,
                                    .boughtDevice = saved,
                                    .fields = {.images = saved.deviceImages},
                                    .message = done}));
    } catch (const std::exception &error) {
        const QString text = logError(logSentence, error);
        emitState(state().copyWith({.status = AddBoughtDeviceStatus::error, .message = text}));
    }
}

void AddBoughtDeviceBloc::add(const DeleteBoughtDevice &event)
{
    remove(event.boughtDevice, QStringLiteral("DeleteBoughtDevice"));
}

void AddBoughtDeviceBloc::recordDeleted()
{
    Q_EMIT deleted();
}

void AddBoughtDeviceBloc::add(const purchase_editor::ChangeData &event)
{
    purchase_editor::ChangeData fields = event;
    if (event.customer.value())
        fields.b2b = event.customer.value()->b2bCode.has_value();
    emitState(state().copyWith({.fields = fields}));
}

// ---- documents

void AddBoughtDeviceBloc::add(const GenerateCreditNotePdf &event)
{
    run(onCreditNote(event.background, event.afterSave), QStringLiteral("GenerateCreditNotePdf"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onCreditNote(bool background, bool afterSave)
{
    // Whoever reads of a failed credit note right after a purchase must not take it for a failed save and
    // buy (and pay out) the device again.
    QString stored;
    if (afterSave)
        stored = m_paidOut ? QStringLiteral("Das angekaufte Gerät wurde gespeichert und ausgezahlt. ")
                           : QStringLiteral("Das angekaufte Gerät wurde gespeichert. ");
    return onStoredPurchase(
        [this, background](QString id) -> QCoro::Task<AddBoughtDeviceStatus> {
            const QString file = co_await guard(m_repositories.boughtDevices->getCreditNotePdf(id, background));
            if (!file.isEmpty() && m_files)
                openFile(file, *m_files);
            co_return AddBoughtDeviceStatus::loaded;
        },
        QStringLiteral("Fehler beim Erstellen der PDF im Auftrag "), QStringLiteral("Fehler beim Erstellen der PDF"),
        stored);
}

void AddBoughtDeviceBloc::add(const GenerateBoughtDeviceLabel &)
{
    run(onLabel(), QStringLiteral("GenerateLabel"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onLabel()
{
    return onStoredPurchase(
        [this](QString id) -> QCoro::Task<AddBoughtDeviceStatus> {
            const QString file = co_await guard(m_repositories.boughtDevices->getLabelPdf(id));
            if (!file.isEmpty() && m_printer)
                printSavedPdf(*m_printer, file, QStringLiteral("Etikett"));
            co_return AddBoughtDeviceStatus::loaded;
        },
        QStringLiteral("Fehler beim Erstellen des Lables im Gerät "), QStringLiteral("Fehler beim Erstellen der PDF"));
}

void AddBoughtDeviceBloc::add(const SendCreditNote &)
{
    run(onSendCreditNote(), QStringLiteral("SendCreditNote"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onSendCreditNote()
{
    return onStoredPurchase(
        [this](QString id) -> QCoro::Task<AddBoughtDeviceStatus> {
            co_await guard(m_repositories.boughtDevices->sendCreditNote(id));
            co_return AddBoughtDeviceStatus::sentEmail;
        },
        QStringLiteral("Fehler beim Senden der Rechnung "), QStringLiteral("Fehler beim Senden der Rechnung"));
}

QCoro::Task<void> AddBoughtDeviceBloc::onStoredPurchase(StoredPurchaseStep step, QString logSentence, QString failure,
                                                        QString stored)
{
    emitState(state().copyWith({.status = AddBoughtDeviceStatus::loading}));
    try {
        if (!state().boughtDevice)
            throw std::runtime_error("Es ist kein gespeicherter Ankauf geladen");
        const QString id = state().boughtDevice->boughtDeviceId;
        const AddBoughtDeviceStatus done = co_await step(id);
        emitState(state().copyWith({.status = done}));
    } catch (const std::exception &error) {
        const QString text = logError(logSentence, error);
        emitState(state().copyWith({.status = AddBoughtDeviceStatus::error,
                                    .message = stored + documentFailureText(failure, error, text),
                                    .messageOverride = true}));
    }
}

} // namespace bought_devices
