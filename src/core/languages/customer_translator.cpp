#include "core/languages/customer_translator.h"

#include <array>
#include <stdexcept>

#include <QHash>

#include "core/utils/enum_texts.h"

namespace {

using TranslatorRow = std::array<const char16_t *, 4>;

const QHash<QString, TranslatorRow> &translatorTable()
{
    static const QHash<QString, TranslatorRow> table{
        {QStringLiteral("anrede"), {u"Anrede", u"Form of address", u"saludo", u"Selamlama"}},
        {QStringLiteral("anrede auswählen"),
         {u"Anrede auswählen", u"Select form of address", u"Seleccionar saludo", u"Selamlamayi seçin"}},
        {QStringLiteral("titel"), {u"Titel", u"Titel", u"título", u"derecesi"}},
        {QStringLiteral("vorname"), {u"Vorname", u"Firstname", u"el nombre", u"İlk adi"}},
        {QStringLiteral("nachname"), {u"Nachname", u"Lastname", u"apellido", u"soy adi"}},
        {QStringLiteral("firma"), {u"Firma", u"Company", u"compañía", u"şirket"}},
        {QStringLiteral("straße und hausnummer"),
         {u"Straße und Hausnummer", u"Street and housenumber", u"Calle y número de casa", u"Sokak ve ev numarasi"}},
        {QStringLiteral("postleitzahl"), {u"Postleitzahl", u"Postal code", u"Código Postal", u"Posta Kodu"}},
        {QStringLiteral("stadt"), {u"Stadt", u"City", u"Ciudad", u"Şehir"}},
        {QStringLiteral("e-mail-adresse"),
         {u"E-Mail-Adresse", u"Email adress", u"dirección de correo electrónico", u"e-posta adresi"}},
        {QStringLiteral("mobilnummer"),
         {u"Mobilnummer", u"Mobile number", u"Número de teléfono móvil", u"cep telefonu numarasi"}},
        {QStringLiteral("telefonnummer"),
         {u"Telefonnummer", u"Telephone number", u"Número de teléfono", u"telefon numarasi"}},
        {QStringLiteral("kunde speichern"),
         {u"Kunde speichern", u"Save customer", u"guardar cliente", u"müşteriyi kaydet"}},
        {QStringLiteral("persönliche daten"),
         {u"Persönliche Daten", u"Personal Data", u"Información personal", u"Kişisel veri"}},
        {QStringLiteral("alle benötigten felder ausfüllen"),
         {u"Alle benötigten Felder ausfüllen", u"Fill all required Fields", u"Complete todos los campos requeridos",
          u"Gerekli tüm alanlari doldurun"}},
        {QStringLiteral("fehler"), {u"Fehler", u"Error", u"error", u"hata"}},
        {QStringLiteral("gespeichert"), {u"Gespeichert", u"Saved", u"guardado", u"Kaydedildi"}},
    };
    return table;
}

} // namespace

QString languageText(Language language)
{
    static constexpr std::array texts{"Language.german", "Language.english", "Language.spanish", "Language.turkish"};
    return enumText(language, texts);
}

QString CustomerTranslator::getTranslation(const QString &term, Language language)
{
    // QString::toLower leaves ß as it is, so "Straße" finds its key.
    const auto found = translatorTable().constFind(term.toLower());
    if (found == translatorTable().constEnd())
        throw std::out_of_range("no translation for the term \"" + term.toStdString() + "\"");
    return QString::fromUtf16(found->at(static_cast<size_t>(language)));
}
