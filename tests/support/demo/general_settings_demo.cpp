// The shop settings' demo records: the demo shop's tax rates, footer notices, logo, letterhead and a
// further PDF, so that every general settings page opens on something.

#include "support/demo_data.h"
#include "support/test_backend.h"

namespace {

// A blue logo with a phone and two orange lines, drawn for the demo shop.
const char *const generalSettingsDemoLogo =
    "iVBORw0KGgoAAAANSUhEUgAAAaQAAACgCAYAAABDqhiXAAAERElEQVR42u3dwW0jSRBE0XZCJtIeuiTPRPDOg8BDZ2TUC+Ddp0qN+lhgVnNdN+/"
    "n8fsHQL6rYX6QAGIlQgCcGSc/"
    "DABGw+TyARgPkwsHYDRKLhmA8TC5WADGo+RCARiPkosEYDxKLhCA8Si5OAAiouTSABgPkgsDYDxKLgqAiCi5JADGg+"
    "SCAIiIkssBYDxILgaAiCi5FAAECQBBEiMAYqLUdKjE+"
    "dgADgjSxvn4AIqC1DAfIcDyIDXNhwiwNEiN8zECgrQsSM3zQQLHB0mMRAkgIkqCJEgAgiRGogQgSIIEIEiCJEgAgiRIAIJ0Q4ycAUCQRh/zpv/"
    "S82ECgrT0EW/7TRM+TECQPODOAyBI3z3gGy9dkAAEyZkABMnjvflMZuZ/"
    "HREkQRIhMzsiToLkTEJkJkyCJEh5ZzIzURIkQRIkMxMkj7cziZGZKAmSIAmSmQmSIDmTIJkJkiAJUtSZzEyUBEmQBMnMBEmQnEmQzARJkARJkMxMkA"
    "TJmQTJTJAESZAEycwESZCcSZDMBEmQBEmQzEyQBMmZBMnMBEmQBMnMBEmQnEmQzEyQBEmQzEyQBMmZBMnMBEmQBMnMBEmQBEmQzEyQBEmQzEyQBEmQ"
    "BMnMBEmQ/"
    "IuxZiZGgiRIgmRmgiRIgmRmgiRIgiRKZtYUI0FyJkEyEyRBEqTcM5mZGAmSIEWdycyESJAEad2f2cxESJAECaCCIDkTgCAJkiABCJIzAQiSIAkSgCA"
    "5E4AgebwFCUCQnAlAkDzeggQgSM4EIEgeb0ECECRnAhAkj7cgAQiSIAEIksdbkAAESZAABMnj7UwAgiRIAILk8XYmAEESpHv+"
    "rM8LRnigBcnj7UweQ8QJQRKk+TN5/BAlBEmQxs/"
    "k0UOUECRBEiQQJEHyeDuTICFICJIgxZzJY4coIUiCJEggSAiSMwkSgoQgCZIggSAhSM4kSAgSgiRI/"
    "pYdiBGC5EyChCAhSIIkSCBICJIziRJihCAJkt/"
    "2DWKEIDmTOCFCCJIgHXUmAEESJABB8ng7E4AgCRKAIHm8nQlAkAQJQJASH+9tD3jbeQAESZAABCntAd/yiDedBUCQFj7mm8/"
    "gNwb4TQggSF8+5g0TIcQJQRKk44PkcRYlECRB8u8hIUoIkiAJkiAhSAiSIAkSggSCJEhihCghSIIkSAgSCJIgCRKChCCJkr/"
    "yjRiBIAmSICFICJIgCRKCBIIkSKKEGCFIorTul6p6nMUIRoL0niAJkjiJEIzHaEuQ2qPkgwQEaVGQWqPkYwQEaWGQ2qLkQwRYHKSWKPkIAQqCtDlMP"
    "j6AwiBtCJSPDeCfQWqLEgBLYyRIAAgSAIIkSgDExUiQAIgJkigBEBEjQQIgJkiiBEBEjEQJgJgYCRIAMUESJQAiYiRKAMTESJQAiImRKAEQEyNRAiA"
    "mRsIEQEyIRAmAqBgJEwAxIRImAKJCJE4AIrRyfpAAovNpL8se5xYIdh91AAAAAElFTkSuQmCC";

Json generalSettingsDemoFile(TestBackend &backend, const QString &name, const QByteArray &bytes, const char *type)
{
    backend.seed(QStringLiteral("shop-file-uploads"), {{"id", name.toStdString()},
                                                       {"content_type", type},
                                                       {"size", bytes.size()},
                                                       {"data_base64", bytes.toBase64().toStdString()}});
    return QString(backend.baseUrl() + QStringLiteral("/shop-file-uploads/") + name).toStdString();
}

} // namespace

MORVANTIS_DEMO_SEEDER(general_settings, [](TestBackend &backend, const DemoSignIn &signIn) {
    const int shop = signIn.shopNumber;
    const Json logoUrl = generalSettingsDemoFile(backend, QStringLiteral("demo-logo.png"),
                                                 QByteArray::fromBase64(generalSettingsDemoLogo), "image/png");
    const Json letterheadUrl = generalSettingsDemoFile(
        backend, QStringLiteral("demo-briefpapier.pdf"),
        TestBackend::minimalPdf(QStringLiteral("Handyklinik Mitte - Torstrasse 112 - 10119 Berlin")),
        "application/pdf");
    const Json termsUrl = generalSettingsDemoFile(
        backend, QStringLiteral("demo-agb.pdf"),
        TestBackend::minimalPdf(QStringLiteral("Allgemeine Geschaeftsbedingungen")), "application/pdf");
    backend.updateRecord(
        QStringLiteral("shops"), QString::number(shop),
        {{"shop_number_circles",
          {{"shop_number", shop},
           {"customer_number", 20006},
           {"supplier_number", 70001},
           {"job_number", 120004},
           {"invoice_number", 1200001},
           {"bought_device_number", 1}}},
         {"tax_rates", Json::array({{{"tax_id", "tax-19"}, {"tax_rate", 19.0}},
                                    {{"tax_id", "tax-7"}, {"tax_rate", 7.0}},
                                    {{"tax_id", "tax-0"}, {"tax_rate", 0.0}}})},
         {"shop_files",
          {{"shop_number", shop},
           {"logo", "demo-logo.png"},
           {"logo_url", logoUrl},
           {"pdf", "demo-briefpapier.pdf"},
           {"pdf_url", letterheadUrl}}},
         {"shop_additional_pdfs", Json::array({{{"shop_additional_pdf_id", "pdf-agb"},
                                                {"shop_number", shop},
                                                {"file_name", "demo-agb.pdf"},
                                                {"file_url", termsUrl},
                                                {"display_name", "AGB"}}})},
         {"shop_notices",
          Json::array(
              {{{"shop_notice_id", "notice-1"},
                {"shop_number", shop},
                {"group_ids", Json::array()},
                {"message", "Für Datenverlust übernehmen wir keine Haftung. Bitte sichern Sie Ihre Daten vor "
                            "der Reparatur."},
                {"error_based", false}},
               {{"shop_notice_id", "notice-2"},
                {"shop_number", shop},
                {"group_ids", Json::array({"1", "3"})},
                {"message", "Nach einem Displaytausch kann eine Meldung in den Einstellungen angezeigt werden."},
                {"error_based", false}},
               {{"shop_notice_id", "notice-3"},
                {"shop_number", shop},
                {"group_ids", Json::array({"4"})},
                {"message", "Bei Wasserschäden können weitere Defekte auftreten."},
                {"error_based", true}}})}});
})
