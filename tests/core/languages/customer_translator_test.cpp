// The customer form's four languages: case-insensitive terms, the exact texts of the table.

#include <QTest>

#include "core/languages/customer_translator.h"
#include "support/test_main.h"

class CustomerTranslatorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void termsTranslate_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<Language>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("capitalised") << "Anrede" << Language::english << "Form of address";
        QTest::newRow("lower case") << "anrede" << Language::english << "Form of address";
        QTest::newRow("capitals") << "ANREDE" << Language::english << "Form of address";
        QTest::newRow("sharp s stays") << "Straße und Hausnummer" << Language::spanish << "Calle y número de casa";
        QTest::newRow("english address") << "E-Mail-Adresse" << Language::english << "Email adress";
        QTest::newRow("english title") << "Titel" << Language::english << "Titel";
        QTest::newRow("turkish dotted capital") << "Vorname" << Language::turkish << "İlk adi";
        QTest::newRow("turkish saved") << "Gespeichert" << Language::turkish << "Kaydedildi";
        QTest::newRow("german") << "kunde speichern" << Language::german << "Kunde speichern";
    }

    void termsTranslate()
    {
        QFETCH(QString, term);
        QFETCH(Language, language);
        QFETCH(QString, expected);
        QCOMPARE(CustomerTranslator::getTranslation(term, language), expected);
    }

    void anUnknownTermFails()
    {
        QVERIFY_THROWS_EXCEPTION(std::out_of_range,
                                 CustomerTranslator::getTranslation(QStringLiteral("Steuernummer"), Language::english));
    }

    void languagesNameThemselves() { QCOMPARE(languageText(Language::spanish), QStringLiteral("Language.spanish")); }
};

MORVANTIS_GUILESS_TEST(CustomerTranslatorTest)
#include "customer_translator_test.moc"
