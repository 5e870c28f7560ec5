// Demo customers of every kind: private and business customers, a company, suppliers, customers
// with parent customers and one linked to a Lexware Office contact that differs from it.

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

Json demoCustomer(const char *number, const char *category, const char *salutation, const char *firstName,
                  const char *lastName, const char *company, const char *street, const char *plz, const char *city,
                  const char *email, const char *mobile, const char *telephone)
{
    return {{"customer_number", number},
            {"salutation", salutation},
            {"title", ""},
            {"first_name", firstName},
            {"last_name", lastName},
            {"company", company},
            {"street", street},
            {"plz", plz},
            {"city", city},
            {"email", email},
            {"mobile", mobile},
            {"telephone", telephone},
            {"tax_number", nullptr},
            {"category", category},
            {"lexware_contact_id", nullptr},
            {"version", 1},
            {"notice", nullptr},
            {"b2b_code", nullptr},
            {"id_type", nullptr},
            {"id_number", nullptr},
            {"parents", Json::array()}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(customers, [](TestBackend &backend, const DemoSignIn &) {
    Json agency = demoCustomer("10010", "company", "Firma", "Tobias", "Brandt", "Brandt Versicherungsagentur GmbH",
                               "Friedrichstraße 120", "10117", "Berlin", "t.brandt@brandt-versicherung.de",
                               "0170 2288 114", "030 2091 3300");
    agency["b2b_code"] = "45127836";
    Json school = demoCustomer("10011", "company", "Firma", "Miriam", "Seidel", "Lessing-Gymnasium", "Pankstraße 59",
                               "13357", "Berlin", "it@lessing-gymnasium.de", "", "030 4618 2210");
    school["b2b_code"] = "71483625";
    Json teacher = demoCustomer("10012", "person", "Herr", "Lukas", "Hoffmann", "", "Prinzenallee 33", "13359",
                                "Berlin", "l.hoffmann@lessing-gymnasium.de", "0152 8841 0093", "");
    teacher["parents"] = Json::array({school});
    Json linked = demoCustomer("10013", "person", "Frau", "Elif", "Demir", "", "Sonnenallee 221", "12059", "Berlin",
                               "elif.demir@example.de", "0176 5530 7712", "");
    linked["lexware_contact_id"] = "1db63d7c-33e7-481a-8bb3-663a4011eeef";
    Json contact = linked;
    contact["street"] = "Sonnenallee 223";
    contact["mobile"] = "";
    backend.seedMany(
        QStringLiteral("customers"),
        {
            agency,
            school,
            teacher,
            linked,
            demoCustomer("10014", "person", "Frau", "Hanna", "Wolff", "", "Kastanienallee 12", "10435", "Berlin",
                         "hanna.wolff@example.de", "", "030 4405 1187"),
            demoCustomer("L-2001", "supplier", "Firma", "Jan", "Krüger", "Phoneparts Großhandel GmbH",
                         "Am Borsigturm 40", "13507", "Berlin", "bestellung@phoneparts.example", "", "030 4303 7700"),
            demoCustomer("L-2002", "supplier", "Firma", "Nadine", "Kaya", "Displayteile Kaya KG", "Gewerbehof 3",
                         "14974", "Ludwigsfelde", "service@displayteile.example", "0171 9901 2234", ""),
        });
    backend.seed(QStringLiteral("lexware-office-contacts"), contact);
})
