#pragma once

#include <QString>

// The records of a list named in German, in the forms the texts composed around the name need: "Suche
// nach einem Kunden", "Alle angekauften Geräte", "Keine Kunden", "Angekauftes Gerät anlegen". An
// attribute in front of the noun ("angekauft") takes its ending from the word before it, and some
// nouns change in the dative ("Kunde", "einem Kunden"), so a singular and a plural alone cannot say it.
struct GermanNoun {
    enum class Gender { masculine, feminine, neuter };

    Gender gender = Gender::masculine;
    QString singular{};       // "Gerät", "Kunde"
    QString plural{};         // "Geräte", "Kunden"
    QString dativeSingular{}; // "Kunden"; empty: the singular
    QString attribute{};      // the stem of an attribute in front of the noun, "angekauft"; empty: none

    // Alone, at the start of a line: "Angekauftes Gerät" ("… anlegen"), "Angekaufte Geräte" (a title).
    QString nominative() const;
    QString nominativePlural() const;
    // With the indefinite article, as the subject of a sentence: "ein Kunde", "eine Auftragsabwicklung",
    // "ein angekauftes Gerät" ("Es muss … ausgewählt werden").
    QString indefiniteNominative() const;
    // Its negation at the start of a line: "Kein Kunde", "Keine Filiale", "Kein angekauftes Gerät".
    QString noneNominative() const;
    // After "nach", with the indefinite article: "einem angekauften Gerät", "einer Rechnung".
    QString indefiniteDative() const;
    // The plural after `word`: after a determiner ("Alle", "Keine") the attribute ends in "-en" ("Alle
    // angekauften Geräte"), after an adjective ("Offene", "Verkaufte") in "-e" ("Verkaufte angekaufte
    // Geräte").
    QString pluralAfter(const QString &word) const;
};
