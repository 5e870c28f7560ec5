#pragma once

#include <QString>

// The languages of the customer form, in the order of the translation table's columns.
enum class Language { german = 0, english = 1, spanish = 2, turkish = 3 };

// "Language.english".
QString languageText(Language language);

// The labels and notices of the customer form in the four languages the kiosk offers.
class CustomerTranslator {
public:
    // `term` is the German term as the form writes it ("Straße und Hausnummer"); case does not
    // matter. Throws std::out_of_range for a term the table does not hold.
    static QString getTranslation(const QString &term, Language language);
};
