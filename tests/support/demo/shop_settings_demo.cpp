// The demo shop's notes, mail server, mail texts, checklist, own fields, bookable periods, order-list
// notice and kiosk, so that each of those settings pages opens on something.

#include "support/demo_data.h"
#include "support/test_backend.h"

MORVANTIS_DEMO_SEEDER(shop_settings, [](TestBackend &backend, const DemoSignIn &signIn) {
    const int shop = signIn.shopNumber;
    const QString number = QString::number(shop);
    Json details =
        backend.record(QStringLiteral("shops"), number).value_or(Json::object()).value("shop_details", Json());
    if (details.is_object()) {
        // The kiosk keeps a PIN the shop has already set.
        if (!details.contains("kiosk_pin") || details["kiosk_pin"].is_null())
            details["kiosk_pin"] = 4711;
        details["kiosk_notification_email"] = "kiosk@handyklinik-mitte.de";
        details["order_list_time"] = 450;
        details["order_list_email"] = "einkauf@handyklinik-mitte.de";
        details["enable_maintenance"] = true;
    }
    const auto slot = [](int branch, int weekday, const char *start, const char *end, int minutes) {
        return Json{{"branch_number", branch},
                    {"weekday", weekday},
                    {"start_time", std::string("2000-01-01T") + start + ":00.000"},
                    {"end_time", std::string("2000-01-01T") + end + ":00.000"},
                    {"duration_minutes", minutes}};
    };
    Json slots = Json::array(
        {slot(1, 0, "09:00", "12:00", 30), slot(1, 2, "14:00", "18:00", 30), slot(2, 4, "10:00", "16:00", 45)});
    for (size_t i = 0; i < slots.size(); ++i)
        slots[i]["public_calendar_time_slot_id"] = "demo-slot-" + std::to_string(i + 1);
    const auto mailTemplate = [shop](int category, const char *subject, const char *content) {
        return Json{{"shop_number", shop}, {"category", category}, {"subject", subject}, {"content", content}};
    };
    Json update = {
        {"invoice_text", "Vielen Dank für Ihren Auftrag, {anrede} {nachname}! Bitte überweisen Sie den Betrag der "
                         "Rechnung {rechnungsnummer} innerhalb von 14 Tagen."},
        {"kva_footer", "Der Kostenvoranschlag ist 14 Tage gültig. Bei Ablehnung berechnen wir die Prüfpauschale."},
        {"kva_cost", 25.0},
        {"advanced_kva", true},
        {"enable_external_kiosk", true},
        {"show_prices", true},
        {"enable_public_calendar", true},
        {"shop_smtp",
         {{"shop_number", shop},
          {"host", "smtp.handyklinik-mitte.de"},
          {"port", 465},
          {"username", "werkstatt@handyklinik-mitte.de"},
          {"sender_email", nullptr},
          {"password", "Demo-Postfach-2024"},
          {"ssl", true}}},
        {"public_calendar_time_slots", slots},
        {"shop_email_settings",
         {{"shop_number", shop},
          {"custom_email_enable", 1 << 4},
          {"bcc_email", "archiv@handyklinik-mitte.de"},
          {"reply_to_email", nullptr},
          {"email_signature", "Ihr Team der Handyklinik Mitte\nTorstraße 112, 10119 Berlin"},
          {"job_email", "Ihr Auftrag {auftragsnummer} ist bei uns eingegangen."},
          {"kva_email", "Ihr Kostenvoranschlag zum Auftrag {auftragsnummer} liegt bereit."},
          {"invoice_email", "Anbei erhalten Sie die Rechnung {rechnungsnummer}."}}},
        {"shop_email_templates",
         Json::array({mailTemplate(4, "Neuer Status: {status}",
                                   "<p>Hallo {vorname} {nachname},</p><p>{statusText}</p>{signatur}")})},
        {"shop_checklists",
         Json::array(
             {{{"checklist_item_id", "demo-check-1"}, {"shop_number", shop}, {"criteria", "Display"}},
              {{"checklist_item_id", "demo-check-2"}, {"shop_number", shop}, {"criteria", "Kamera"}},
              {{"checklist_item_id", "demo-check-3"}, {"shop_number", shop}, {"criteria", "Ladebuchse"}},
              {{"checklist_item_id", "demo-check-4"}, {"shop_number", shop}, {"criteria", "Face ID / Touch ID"}}})},
        {"extra_fields", Json::array({{{"extra_field_id", "demo-field-1"},
                                       {"shop_number", shop},
                                       {"domain", "job"},
                                       {"field_name", "Gerätefarbe"},
                                       {"description", "Farbe des Gehäuses"},
                                       {"category", 2},
                                       {"required", false},
                                       {"options", Json::array({"Schwarz", "Weiß", "Blau"})},
                                       {"print_field", true},
                                       {"export_field", false}},
                                      {{"extra_field_id", "demo-field-2"},
                                       {"shop_number", shop},
                                       {"domain", "bought_device"},
                                       {"field_name", "Akkuzustand"},
                                       {"description", nullptr},
                                       {"category", 0},
                                       {"required", false},
                                       {"options", nullptr},
                                       {"print_field", false},
                                       {"export_field", true}}})},
    };
    if (details.is_object())
        update["shop_details"] = details;
    // Other pages' demo may have given the shop checklist items and own fields already: they stay.
    const Json stored = backend.record(QStringLiteral("shops"), number).value_or(Json::object());
    for (const char *key : {"shop_checklists", "extra_fields"}) {
        const Json existing = stored.value(key, Json::array());
        if (!existing.is_array() || existing.empty())
            continue;
        Json merged = existing;
        for (const Json &item : update[key])
            merged.push_back(item);
        update[key] = merged;
    }
    backend.updateRecord(QStringLiteral("shops"), number, update);
})
