// Demo records on the Lexware Office side for the first synchronisation: contacts that are new to the
// shop, and invoices of which one is already known locally.

#include <cmath>

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

Json lexofficeDemoContact(const char *number, const char *contactId, const char *firstName, const char *lastName,
                          const char *street, const char *email)
{
    return {{"customer_number", number},
            {"salutation", "Herr"},
            {"title", ""},
            {"first_name", firstName},
            {"last_name", lastName},
            {"company", ""},
            {"street", street},
            {"plz", "10405"},
            {"city", "Berlin"},
            {"email", email},
            {"mobile", ""},
            {"telephone", ""},
            {"tax_number", nullptr},
            {"category", "person"},
            {"lexware_contact_id", contactId},
            {"version", 3},
            {"notice", nullptr},
            {"b2b_code", nullptr},
            {"id_type", nullptr},
            {"id_number", nullptr},
            {"parents", Json::array()}};
}

Json lexofficeDemoInvoice(const char *number, const char *invoiceId, double gross, const char *status)
{
    return {{"invoice_number", number},
            {"date", "2026-11-20T09:30:00.000Z"},
            {"customer", {{"customer_number", "10014"}, {"first_name", "Hanna"}, {"last_name", "Wolff"}}},
            {"sum_gross", gross},
            {"sum_net", std::round(gross / 1.19 * 100) / 100},
            {"b2b", false},
            {"status", status},
            {"lexware_invoice_id", invoiceId},
            {"jobs", Json::array()}};
}

} // namespace

MORVANTIS_DEMO_SEEDER(lexoffice, [](TestBackend &backend, const DemoSignIn &) {
    backend.seedMany(QStringLiteral("lexware-office-contacts"),
                     {lexofficeDemoContact("10020", "5f0c2a9e-1b7d-4c1e-9a51-0d3e7c2b8a10", "Jonas", "Richter",
                                           "Greifswalder Straße 80", "jonas.richter@example.de"),
                      lexofficeDemoContact("10021", "8a2d4e61-7c3b-4f9a-b0e2-5c1d9f6a3b27", "Murat", "Yilmaz",
                                           "Danziger Straße 14", "murat.yilmaz@example.de")});
    backend.seedMany(QStringLiteral("lexware-office-invoices"),
                     {lexofficeDemoInvoice("LX-2026-0041", "b6f1e2c3-0a4d-4e8b-9c7f-2d1a3b5c6e71", 89.00, "paid"),
                      lexofficeDemoInvoice("LX-2026-0042", "c7a2f3d4-1b5e-4f9c-8d6a-3e2b4c6d7f82", 249.90, "open")});
})
