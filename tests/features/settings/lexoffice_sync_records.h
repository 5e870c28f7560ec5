#pragma once

// Wire records of customers and invoices for the first synchronisation's tests.

#include "support/test_backend.h"

inline Json syncCustomerJson(const QString &number, const QString &street, const char *contactId = nullptr)
{
    return {{"customer_number", number.toStdString()},
            {"salutation", "Frau"},
            {"title", ""},
            {"first_name", "Erika"},
            {"last_name", "Muster"},
            {"company", ""},
            {"street", street.toStdString()},
            {"plz", "10115"},
            {"city", "Berlin"},
            {"email", "erika@example.de"},
            {"mobile", ""},
            {"telephone", ""},
            {"tax_number", nullptr},
            {"category", "person"},
            {"lexware_contact_id", contactId ? Json(contactId) : Json()},
            {"version", 1},
            {"notice", nullptr},
            {"b2b_code", nullptr},
            {"id_type", nullptr},
            {"id_number", nullptr},
            {"parents", Json::array()}};
}

inline Json syncInvoiceJson(const QString &number, double sum, const char *invoiceId = nullptr)
{
    return {{"invoice_number", number.toStdString()},
            {"date", "2026-03-01T10:00:00.000Z"},
            {"customer", {{"customer_number", "K-5"}, {"first_name", "Anna"}, {"last_name", "Berg"}}},
            {"sum_gross", sum},
            {"sum_net", sum / 1.19},
            {"b2b", false},
            {"status", "open"},
            {"lexware_invoice_id", invoiceId ? Json(invoiceId) : Json()},
            {"jobs", Json::array()}};
}
