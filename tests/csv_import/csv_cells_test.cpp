// Reading CSV files of master data: the file's encoding and layout, each cell by its column's type,
// the price columns of a device import, and the records a file gives.

#include <nlohmann/json.hpp>

#include <QTest>

#include "condition_repository/models/condition.h"
#include "csv_import/csv_import_attribute.h"
#include "csv_import/csv_reader.h"
#include "csv_import/csv_records.h"
#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"
#include "error_repository/models/error.h"
#include "process_repository/models/process.h"
#include "status_repository/models/status.h"
#include "storage_place_repository/models/storage_place.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

Q_DECLARE_METATYPE(CsvImportAttributeType)

namespace {

CsvImportAttribute column(CsvImportAttributeType type, int dataColumn = 0, bool required = false,
                          const char *key = "value")
{
    CsvImportAttribute attribute;
    attribute.label = QString::fromUtf8(key);
    attribute.key = QString::fromUtf8(key);
    attribute.type = type;
    attribute.required = required;
    attribute.dataColumn = dataColumn;
    return attribute;
}

QString dumped(const Json &value)
{
    return QString::fromStdString(value.dump());
}

template <typename Call> QString importFailure(Call call)
{
    try {
        call();
    } catch (const CsvImportError &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no failure>");
}

} // namespace

class CsvCellsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cellsReadByTheirColumnsType_data()
    {
        QTest::addColumn<CsvImportAttributeType>("type");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("json");
        using T = CsvImportAttributeType;
        QTest::newRow("text is trimmed") << T::generic << QStringLiteral("  Display  ")
                                         << QStringLiteral("\"Display\"");
        QTest::newRow("blank text is null") << T::genericOptional << QStringLiteral("   ") << QStringLiteral("null");
        QTest::newRow("WAHR") << T::boolean << QStringLiteral("WAHR") << QStringLiteral("true");
        QTest::newRow("Nein") << T::boolean << QStringLiteral("Nein") << QStringLiteral("false");
        QTest::newRow("ja with blanks") << T::boolean << QStringLiteral(" ja ") << QStringLiteral("true");
        QTest::newRow("1 is true") << T::boolean << QStringLiteral("1") << QStringLiteral("true");
        QTest::newRow("empty bool") << T::boolean << QString() << QStringLiteral("null");
        QTest::newRow("1 200") << T::integer << QStringLiteral("1 200") << QStringLiteral("1200");
        QTest::newRow("no-break space grouping")
            << T::integer << QStringLiteral("1\u00a0200") << QStringLiteral("1200");
        QTest::newRow("negative") << T::integer << QStringLiteral("-7") << QStringLiteral("-7");
        QTest::newRow("German grouping 1.200") << T::integer << QStringLiteral("1.200") << QStringLiteral("1200");
        QTest::newRow("whole with a zero fraction") << T::integer << QStringLiteral("12,0") << QStringLiteral("12");
        QTest::newRow("#abc") << T::hexColor << QStringLiteral("#abc") << QStringLiteral("\"#FFAABBCC\"");
        QTest::newRow("12ab34") << T::hexColor << QStringLiteral("12ab34") << QStringLiteral("\"#FF12AB34\"");
        QTest::newRow("eight digits keep alpha")
            << T::hexColor << QStringLiteral("#80ff00aa") << QStringLiteral("\"#80FF00AA\"");
        QTest::newRow("Apple;Samsung,,Google ") << T::kommaList << QStringLiteral("Apple;Samsung,,Google ")
                                                << QStringLiteral(R"(["Apple","Samsung","Google"])");
        QTest::newRow("empty list") << T::kommaList << QString() << QStringLiteral("[]");
    }
    void cellsReadByTheirColumnsType()
    {
        QFETCH(CsvImportAttributeType, type);
        QFETCH(QString, cell);
        QFETCH(QString, json);
        QCOMPARE(dumped(parseCsvValue(cell, column(type))), json);
    }

    // A cell its column cannot read stops the import and is named: imported as empty, it would clear
    // the field in the backend without a word.
    void unreadableCellsAreRefusedNamingTheCell_data()
    {
        QTest::addColumn<CsvImportAttributeType>("type");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("text");
        using T = CsvImportAttributeType;
        const QString integer = QStringLiteral("ist keine ganze Zahl.");
        const QString yesNo = QStringLiteral("ist kein Ja/Nein-Wert (ja, nein, wahr, falsch, 1 oder 0).");
        const QString colour = QStringLiteral("ist keine Farbe (z. B. #FF0000).");
        QTest::newRow("decimal 12,5") << T::integer << QStringLiteral("12,5") << integer;
        QTest::newRow("letters 12a") << T::integer << QStringLiteral("12a") << integer;
        QTest::newRow("beyond int") << T::integer << QStringLiteral("4294967297") << integer;
        QTest::newRow("bool x") << T::boolean << QStringLiteral("x") << yesNo;
        QTest::newRow("bool vielleicht") << T::boolean << QStringLiteral("vielleicht") << yesNo;
        QTest::newRow("colour blau") << T::hexColor << QStringLiteral("blau") << colour;
        QTest::newRow("colour #1234") << T::hexColor << QStringLiteral("#1234") << colour;
        QTest::newRow("colour not hex digits") << T::hexColor << QStringLiteral("#GGHHII") << colour;
    }
    void unreadableCellsAreRefusedNamingTheCell()
    {
        QFETCH(CsvImportAttributeType, type);
        QFETCH(QString, cell);
        QFETCH(QString, text);
        QCOMPARE(importFailure([&] { parseCsvValue(cell, column(type, 0, false, "Index")); }),
                 QStringLiteral("Der Wert \"%1\" für \"Index\" ").arg(cell) + text);

        // In a file, the record and the file's column are named.
        const QList<QStringList> rows{{QString()}, {QStringLiteral(" ")}, {cell}};
        QCOMPARE(
            importFailure([&] { buildCsvRecords({column(type, 0, false, "index")}, {QStringLiteral("Idx")}, rows); }),
            QStringLiteral("Der Wert \"%1\" im Datensatz 3, Spalte \"Idx\", ").arg(cell) + text);
    }

    void aMissingCellReadsLikeAnEmptyOne()
    {
        QCOMPARE(dumped(parseCsvValue(std::nullopt, column(CsvImportAttributeType::integer))), QStringLiteral("null"));
        QCOMPARE(dumped(parseCsvValue(std::nullopt, column(CsvImportAttributeType::kommaList))), QStringLiteral("[]"));
    }

    void pricesAreGermanOrPlainNumbers()
    {
        const QStringList header{QStringLiteral("Modell"), QStringLiteral(" Display "), QString(),
                                 QStringLiteral("Akku"),   QStringLiteral("Kamera"),    QStringLiteral("Lautsprecher")};
        const QStringList row{QStringLiteral("X1"), QStringLiteral("1.234,50"), QStringLiteral("99"),
                              QStringLiteral("12.50"), QString()};
        const Json entries = readErrorPrices(column(CsvImportAttributeType::errorPrice, 1), header, row);
        // The unnamed column is skipped; the row ends before "Lautsprecher".
        QCOMPARE(dumped(entries),
                 QStringLiteral(R"([{"error":"Display","price_b2c":1234.5,"price_b2b":null,"enabled":true},)"
                                R"({"error":"Akku","price_b2c":12.5,"price_b2b":null,"enabled":true},)"
                                R"({"error":"Kamera","price_b2c":null,"price_b2b":null,"enabled":false}])"));
    }

    void businessPricesGoToTheB2bPrice()
    {
        CsvImportAttribute prices = column(CsvImportAttributeType::errorPrice, 1);
        prices.secondaryAttribute = CsvSecondaryImportAttribute::b2b;
        const Json entries = readErrorPrices(prices, {QStringLiteral("Modell"), QStringLiteral("Akku")},
                                             {QStringLiteral("X1"), QStringLiteral("49,90")});
        QCOMPARE(dumped(entries),
                 QStringLiteral(R"([{"error":"Akku","price_b2c":null,"price_b2b":49.9,"enabled":true}])"));
    }

    void aPriceThatIsNoNumberFailsNamingItsColumn()
    {
        const QString text = importFailure([] {
            readErrorPrices(column(CsvImportAttributeType::errorPrice, 0), {QStringLiteral("Akku")},
                            {QStringLiteral("12a")});
        });
        QCOMPARE(text, QStringLiteral("Der Preis \"12a\" in der Spalte \"Akku\" ist keine gültige Zahl."));
    }

    void importFailuresUseTheGermanTexts_data()
    {
        QTest::addColumn<QList<CsvImportAttribute>>("attributes");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("text");
        CsvImportAttribute unassignedIndex = column(CsvImportAttributeType::integer, 0, true, "Index");
        unassignedIndex.dataColumn.reset();
        CsvImportAttribute unassignedName = column(CsvImportAttributeType::generic, 1, true, "Name");
        unassignedName.dataColumn.reset();
        CsvImportAttribute optionalUnassigned = column(CsvImportAttributeType::generic, 0, false, "Notiz");
        optionalUnassigned.dataColumn.reset();
        const QList<QStringList> oneRow{{QStringLiteral("1"), QStringLiteral("A")}};
        QTest::newRow("no rows") << QList<CsvImportAttribute>{column(CsvImportAttributeType::integer)}
                                 << QList<QStringList>{} << QStringLiteral("Die CSV-Datei enthält keine Datensätze.");
        QTest::newRow("the first required column without a file column decides")
            << QList<CsvImportAttribute>{unassignedIndex, unassignedName} << oneRow
            << QStringLiteral("Dem Pflichtfeld \"Index\" wurde keine Spalte zugeordnet.");
        QTest::newRow("no column assigned at all")
            << QList<CsvImportAttribute>{optionalUnassigned} << oneRow
            << QStringLiteral("Die CSV-Datei enthält keine gültigen Datensätze.");
    }
    void importFailuresUseTheGermanTexts()
    {
        QFETCH(QList<CsvImportAttribute>, attributes);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, text);
        QCOMPARE(importFailure([&] {
                     buildCsvRecords(attributes, {QStringLiteral("a"), QStringLiteral("b")}, rows);
                 }),
                 text);
    }

    void recordsFollowTheColumnList()
    {
        CsvImportAttribute notice = column(CsvImportAttributeType::genericOptional, 5, false, "notice");
        CsvImportAttribute unassigned = column(CsvImportAttributeType::generic, 0, false, "category");
        unassigned.dataColumn.reset();
        const QList<CsvImportAttribute> attributes{column(CsvImportAttributeType::generic, 1, true, "name"),
                                                   column(CsvImportAttributeType::integer, 0, true, "index"),
                                                   unassigned, notice};
        const QList<QStringList> rows{
            {QStringLiteral("3"), QStringLiteral("Defekt")}, // shorter than "notice"
            {QStringLiteral("4"), QStringLiteral("Neu"), QString(), QString(), QString(), QStringLiteral("Vitrine")}};
        const Json records = buildCsvRecords(attributes, {}, rows);
        QCOMPARE(dumped(records), QStringLiteral(R"([{"name":"Defekt","index":3,"notice":null},)"
                                                 R"({"name":"Neu","index":4,"notice":"Vitrine"}])"));
    }

    void aSummaryColumnJoinsTheCustomersIdentity()
    {
        CsvImportAttribute summary = column(CsvImportAttributeType::customerSummary, 0, false, "summary");
        summary.dataColumn.reset();
        const QList<CsvImportAttribute> attributes{column(CsvImportAttributeType::generic, 0, false, "customer_number"),
                                                   column(CsvImportAttributeType::generic, 1, false, "email"), summary};
        const Json records = buildCsvRecords(
            attributes, {}, {{QStringLiteral(" K-7 "), QStringLiteral("a@b.de")}, {QString(), QStringLiteral(" ")}});
        QCOMPARE(dumped(records),
                 QStringLiteral(R"([{"customer_number":"K-7","email":"a@b.de","summary":"K-7 a@b.de"},)"
                                R"({"customer_number":null,"email":null}])"));
    }

    void entityNamesAreCapitalisedKinds()
    {
        QCOMPARE(csvEntityName(QStringLiteral("storage")), QStringLiteral("Storage"));
        QCOMPARE(csvEntityName(QStringLiteral("device")), QStringLiteral("Device"));
    }

    void filesAreSplitAtSemicolonsAndLineFeeds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QList<QStringList>>("rows");
        const QStringList header{QStringLiteral("Index"), QStringLiteral("Name")};
        QTest::newRow("plain") << QByteArray("Index;Name\n1;Display\n2;Akku") << header
                               << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Display")},
                                                     {QStringLiteral("2"), QStringLiteral("Akku")}};
        QTest::newRow("byte-order mark and surrounding white space")
            << QByteArray("\xEF\xBB\xBF  Index;Name\n1;Display\n\n") << header
            << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Display")}};
        QTest::newRow("carriage returns stay in the last value")
            << QByteArray("Index;Name\r\n1;Display\r\n2;Akku\r\n")
            << QStringList{QStringLiteral("Index"), QStringLiteral("Name\r")}
            << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Display\r")},
                                  {QStringLiteral("2"), QStringLiteral("Akku")}};
        QTest::newRow("quoted values hold separators, line feeds and quotes")
            << QByteArray("Index;Name\n1;\"Display; \"\"Retina\"\"\nneu\"\n") << header
            << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Display; \"Retina\"\nneu")}};
        QTest::newRow("numbers stay text") << QByteArray("Index;Name\n007;1.234,50") << header
                                           << QList<QStringList>{{QStringLiteral("007"), QStringLiteral("1.234,50")}};
        QTest::newRow("an unclosed quote runs to the end")
            << QByteArray("Index;Name\n1;\"Display;2") << header
            << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("Display;2")}};
        QTest::newRow("blank lines and empty spreadsheet rows are dropped")
            << QByteArray("Index;Name\n1;A\n\n;;\n \n2;B") << header
            << QList<QStringList>{{QStringLiteral("1"), QStringLiteral("A")},
                                  {QStringLiteral("2"), QStringLiteral("B")}};
        QTest::newRow("only a header") << QByteArray("Index;Name\n") << header << QList<QStringList>{};
        QTest::newRow("Windows-1252 with euro sign and umlauts")
            << QByteArray("Gr\xfc\xdf"
                          "e;Preis\n\xc4rger;12 \x80")
            << QStringList{QStringLiteral("Grüße"), QStringLiteral("Preis")}
            << QList<QStringList>{{QStringLiteral("Ärger"), QStringLiteral("12 €")}};
        QTest::newRow("UTF-8 umlauts") << QByteArray("Grüße;Preis\nÄrger;12 €")
                                       << QStringList{QStringLiteral("Grüße"), QStringLiteral("Preis")}
                                       << QList<QStringList>{{QStringLiteral("Ärger"), QStringLiteral("12 €")}};
    }
    void filesAreSplitAtSemicolonsAndLineFeeds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, columns);
        QFETCH(QList<QStringList>, rows);
        const CsvTable table = readCsvTable(bytes);
        QCOMPARE(table.columns, columns);
        QCOMPARE(table.rows, rows);
    }

    void aFileWithoutAnyRowCannotBeRead()
    {
        for (const QByteArray &bytes : {QByteArray(), QByteArray(" \n\t\r\n"), QByteArray("\xEF\xBB\xBF")})
            QVERIFY_THROWS_EXCEPTION(CsvReadError, readCsvTable(bytes));
    }

    void recordColumnListsStartAtTheirOwnPositions_data()
    {
        QTest::addColumn<QList<CsvImportAttribute>>("fields");
        QTest::addColumn<int>("count");
        QTest::newRow("customer") << Customer::csvFields() << 17;
        QTest::newRow("device") << Device::csvFields() << 7;
        QTest::newRow("device B2B") << Device::csvFieldsB2B() << 7;
        QTest::newRow("error") << Error::csvFields() << 3;
        QTest::newRow("status") << Status::csvFields() << 12;
        QTest::newRow("process") << Process::csvFields() << 4;
        QTest::newRow("condition") << Condition::csvFields() << 2;
        QTest::newRow("storage place") << StoragePlace::csvFields() << 5;
    }
    void recordColumnListsStartAtTheirOwnPositions()
    {
        QFETCH(QList<CsvImportAttribute>, fields);
        QFETCH(int, count);
        QCOMPARE(fields.size(), count);
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(fields[i].dataColumn, std::optional<int>(i));
    }

    void theB2bDeviceListDiffersOnlyInItsPriceColumn()
    {
        const QList<CsvImportAttribute> b2c = Device::csvFields();
        const QList<CsvImportAttribute> b2b = Device::csvFieldsB2B();
        QCOMPARE(b2c.mid(0, 6), b2b.mid(0, 6));
        QCOMPARE(b2c.last().type, CsvImportAttributeType::errorPrice);
        QVERIFY(!b2c.last().secondaryAttribute);
        QCOMPARE(b2b.last().secondaryAttribute, std::optional(CsvSecondaryImportAttribute::b2b));
    }

    // A file laid out in the list's order imports without any assignment.
    void aStatusFileInListOrderImportsUnchanged()
    {
        const CsvTable table =
            readCsvTable("Index;Name;Tage;Typ;Intern;Extern;Text;Farbe;Benachrichtigung;Leeren;Nächster;Termin\n"
                         "1;Angenommen;3;0;ja;nein;Ihr Gerät ist da;#2e7d32;WAHR;;2;\n");
        const Json records = buildCsvRecords(Status::csvFields(), table.columns, table.rows);
        QCOMPARE(dumped(records),
                 QStringLiteral(R"([{"status_index":1,"name":"Angenommen","repeat_time":3,"type":0,"internal":true,)"
                                R"("external":false,"emailText":"Ihr Gerät ist da","color":"#FF2E7D32",)"
                                R"("notification":true,"clear_storage":null,"next_status_index":"2",)"
                                R"("appointment_status_index":null}])"));
    }

    void aCopyCanClearTheColumn()
    {
        const CsvImportAttribute first = Error::csvFields().first();
        const CsvImportAttribute cleared = first.copyWith({.dataColumn = std::optional<int>{}});
        QVERIFY(!cleared.dataColumn);
        QCOMPARE(first.copyWith({}), first);
        QCOMPARE(first.copyWith({.dataColumn = 4}).dataColumn, std::optional<int>(4));
    }
};

MORVANTIS_GUILESS_TEST(CsvCellsTest)
#include "csv_cells_test.moc"
