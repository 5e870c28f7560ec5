#include "features/settings/general_settings/screens/general_settings_email_text_screen.h"

#include <QVBoxLayout>

#include "components/form_fields.h"
#include "features/settings/general_settings/blocs/email_text_bloc.h"
#include "offer_components/email_template_component.h"

namespace settings {

namespace {

// Hands the sections' switches to the page's holder.
class EmailTextSwitch : public CustomEmailSwitch {
public:
    explicit EmailTextSwitch(EmailTextBloc &bloc)
        : m_bloc(bloc)
    {
    }
    void setCustomEmailEnable(bool enabled, EmailCategory category) override
    {
        m_bloc.add(EmailTextEvent::SetCustomEmailEnable{enabled, category});
    }

private:
    EmailTextBloc &m_bloc;
};

} // namespace

GeneralSettingsEmailTextScreen::GeneralSettingsEmailTextScreen(EmailTextBloc &bloc, QWidget *parent)
    : SettingsPageFrame(QStringLiteral("E-Mail Einstellungen"), parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("generalSettingsEmailTextScreen"));
    const ShopEmailSettings settings = emailSettingsOf(m_bloc.state().shop);
    addFields(form(),
              {{.label = QStringLiteral("BCC E-Mail"),
                .objectName = QStringLiteral("bccEmailField"),
                .keep = &m_bcc,
                .keyboard = CustomKeyboardType::email,
                .description = QStringLiteral(
                    "Alle ausgehenden E-Mails werden an die hier angegebene E-Mail-Adresse als Blindkopie "
                    "weitergeleitet.\nDies ist hilfreich, wenn Sie bspw. Rechnungen unabhängig von Morvantis "
                    "revisionssicher speichern möchten.\nUnter Umständen kann ein Neustart von Morvantis "
                    "erforderlich sein, damit die Änderung wirksam wird."),
                .maxLength = 100},
               {.label = QStringLiteral("Antwort-an E-Mail (Reply-To)"),
                .objectName = QStringLiteral("replyToEmailField"),
                .keep = &m_replyTo,
                .keyboard = CustomKeyboardType::email,
                .description = QStringLiteral(
                    "Wenn Kunden auf eine E-Mail von Morvantis antworten, wird die Antwort an die hier angegebene "
                    "E-Mail-Adresse gesendet.\nLassen Sie das Feld leer, wenn keine abweichende Antwortadresse "
                    "verwendet werden soll."),
                .maxLength = 100},
               {.label = QStringLiteral("E-Mail Signatur"),
                .objectName = QStringLiteral("signatureField"),
                .keep = &m_signature,
                .keyboard = CustomKeyboardType::multiline,
                .required = true,
                .description = QStringLiteral(
                    "Die E-Mail Signatur wird entweder automatisch in die E-Mail templates oder bei erweiterten "
                    "E-Mails in den {signatur} Platzhalter eingefügt.")}});
    m_bcc->setText(settings.bccEmail.value_or(QString()));
    m_replyTo->setText(settings.replyToEmail.value_or(QString()));
    m_signature->setText(settings.emailSignature.value_or(QString()));

    struct Section {
        EmailCategory category;
        QString title;
        QString noun;
        QString placeholders;
        QString extended;
        std::optional<QString> plain;
    };
    const QString jobPlaceholders =
        QStringLiteral("{auftragsnummer}, {anrede}, {vorname}, {nachname}, {imei}, {gerät}, {referenz}, {kalender}");
    const QList<Section> sections{
        {EmailCategory::job, QStringLiteral("Aufträge"), QStringLiteral("Auftrags"), jobPlaceholders,
         QStringLiteral("{signatur}, {frontend}, {logoSrc}"), settings.jobEmail.value_or(QString())},
        {EmailCategory::kva, QStringLiteral("Kostenvoranschläge"), QStringLiteral("KVA"), jobPlaceholders,
         QStringLiteral("{signatur}, {frontend}, {logoSrc}"), settings.kvaEmail.value_or(QString())},
        {EmailCategory::invoice, QStringLiteral("Rechnungen"), QStringLiteral("Rechnungs"),
         QStringLiteral("{rechnungsnummer}, {anrede}, {vorname}, {nachname}"), QStringLiteral("{signatur}, {logoSrc}"),
         settings.invoiceEmail.value_or(QString())},
        {EmailCategory::status, QStringLiteral("Status"), QStringLiteral("Status"),
         QStringLiteral("{auftragsnummer}, {anrede}, {vorname}, {nachname}, {imei}, {gerät}, {status}, {referenz}, "
                        "{kalender}"),
         QStringLiteral("{tracking}, {statusText}, {signatur}, {frontend}, {logoSrc}"), std::nullopt},
        {EmailCategory::maintenance, QStringLiteral("Wartungen"), QStringLiteral("Wartungs"),
         QStringLiteral("{anrede}, {vorname}, {nachname}, {imei}, {gerät}, {wartungsdatum}"),
         QStringLiteral("{signatur}, {frontend}, {logoSrc}"), std::nullopt},
        {EmailCategory::b2bWelcome, QStringLiteral("B2B"), QStringLiteral("B2B"),
         QStringLiteral("{kundennummer}, {anrede}, {vorname}, {nachname}"),
         QStringLiteral("{email}, {pin}, {signatur}, {frontend}, {logoSrc}"), std::nullopt},
        {EmailCategory::thirdPartyKva, QStringLiteral("Third Party"), QStringLiteral("Third Party"),
         QStringLiteral("{auftragsnummer}, {firma}"), QStringLiteral("{entscheidung}, {signatur}, {logoSrc}"),
         std::nullopt},
    };
    const QList<EmailTemplate> templates = generateEmailTemplates(m_bloc.state().shop);
    auto switcher = std::make_shared<EmailTextSwitch>(m_bloc);
    for (const Section &section : sections) {
        const int index = emailCategoryIndex(section.category);
        auto *component = new EmailTemplateComponent({.title = section.title,
                                                      .label = section.noun,
                                                      .category = section.category,
                                                      .placeholders = section.placeholders,
                                                      .extendedPlaceholders = section.extended,
                                                      .withPlainText = section.plain.has_value()},
                                                     switcher);
        component->setObjectName(QStringLiteral("emailSection%1").arg(index));
        component->setTexts(templates[index].subject, templates[index].content, section.plain.value_or(QString()));
        component->setCustomEmailEnable(m_bloc.state().customEmailEnable);
        form()->addSpacing(15);
        form()->addWidget(component);
        m_sections.insert(index, component);
    }
    finishForm();

    followHolder(this, m_bloc, &GeneralSettingsEmailTextScreen::onState, &GeneralSettingsEmailTextScreen::save);
}

void GeneralSettingsEmailTextScreen::onState()
{
    const EmailTextState &state = m_bloc.state();
    for (EmailTemplateComponent *section : std::as_const(m_sections))
        section->setCustomEmailEnable(state.customEmailEnable);
    showSaving(state, QStringLiteral("E-Mail-Textes"), QStringLiteral("der"),
               QStringLiteral("die E-Mail Einstellungen wurden erfolgreich gespeichert"));
}

void GeneralSettingsEmailTextScreen::save()
{
    if (!validateForm(formWidget()))
        return;
    // Categories without a section keep the texts they were loaded with.
    QList<EmailTemplate> templates = generateEmailTemplates(m_bloc.state().shop);
    for (auto it = m_sections.cbegin(); it != m_sections.cend(); ++it) {
        templates[it.key()].subject = it.value()->subjectText();
        templates[it.key()].content = it.value()->extendedBodyText();
    }
    const EmailTexts texts{.bccEmail = m_bcc->text(),
                           .replyToEmail = m_replyTo->text(),
                           .emailSignature = m_signature->text(),
                           .jobEmail = m_sections.value(1)->plainText(),
                           .kvaEmail = m_sections.value(2)->plainText(),
                           .invoiceEmail = m_sections.value(3)->plainText()};
    m_bloc.add(EmailTextEvent::EditEmailText{texts, templates});
}

} // namespace settings
