/*
 * Seeds shop 7, signs in and gives the tests the repository together with shortcuts to the
 * requests the backend received. Tests act through `repository`, wait with waitForStatus and then
 * read lastSave() or the counts, which all look at shop 7 only.
 */
#pragma once

// A shop on the test backend for the general settings pages: details, rates, notices, a further PDF,
// and the real shop repository on the shared client.

#include <memory>

#include <QTest>

#include "core/local_cache.h"
#include "shop_repository/api_shop_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/shop_records.h"
#include "support/started_requests.h"

// Starts from the shared shop record and overwrites what these pages show. The ids and values,
// such as t19, n1, p1 and the job offset 250, are compared by the tests, so a change here needs
// one there.
inline Json generalSettingsShopRecord(int number)
{
    Json shop = shopRecord(number, QStringLiteral("Handy Klinik"));
    shop["url"] = "https://handy-klinik.de";
    shop["show_imei_label"] = true;
    shop["shop_details"] = {
        {"shop_number", number},      {"first_time", false},         {"kiosk_pin", 1234},
        {"show_repeat_time", false},  {"repeat_color", "#ff2196f3"}, {"enable_maintenance", false},
        {"use_storage_places", true}, {"use_billing_status", false}, {"reduced_color", false},
        {"label_style", 1},           {"job_offset", 250},           {"default_to_public_history", false}};
    shop["tax_rates"] = Json::array({{{"tax_id", "t19"}, {"tax_rate", 19.0}}, {{"tax_id", "t7"}, {"tax_rate", 7.5}}});
    shop["shop_notices"] = Json::array({{{"shop_notice_id", "n1"},
                                         {"shop_number", number},
                                         {"group_ids", Json::array({"1", "2", "3"})},
                                         {"message", "Display-Hinweis"},
                                         {"error_based", false}},
                                        {{"shop_notice_id", "n2"},
                                         {"shop_number", number},
                                         {"group_ids", Json::array({"4"})},
                                         {"message", "Wasser"},
                                         {"error_based", true}}});
    shop["shop_additional_pdfs"] = Json::array({{{"shop_additional_pdf_id", "p1"},
                                                 {"shop_number", number},
                                                 {"file_name", "agb-alt.pdf"},
                                                 {"file_url", nullptr},
                                                 {"display_name", "AGB"}}});
    return shop;
}

class GeneralSettingsFixture {
public:
    // m_env is already built by its member initialiser when this body runs. The cache is not part
    // of the fixture, so it is emptied first; otherwise a shop from an earlier test could still be
    // in it.
    GeneralSettingsFixture()
    {
        cache().clear();
        m_env->backend().seed(QStringLiteral("shops"), generalSettingsShopRecord(7));
        m_env->signIn();
        repository = std::make_shared<ApiShopRepository>(m_env->api());
    }

    TestBackend &backend() { return m_env->backend(); }
    ApiTestEnvironment &env() { return *m_env; }
    // Fetches through the repository and blocks until the answer is there.
    Shop currentShop() { return await(repository->getCurrentStore()); }
    // The body of the newest shop save.
    Json lastSave() { return backend().requests("PUT", QStringLiteral("/shops/7")).last().json(); }
    // Counts what has arrived, so a save just started may not be included yet.
    int saves() { return backend().requestCount("PUT", QStringLiteral("/shops/7")); }
    // Shop saves the program started, known at once (see startedRequests).
    int savesStarted() { return startedRequests(*m_env, QStringLiteral("put"), QStringLiteral("/shops/7")); }

    std::shared_ptr<ApiShopRepository> repository;

private:
    std::unique_ptr<ApiTestEnvironment> m_env = std::make_unique<ApiTestEnvironment>();
};

// Waits for `holder` to reach `status`; a failure names the holder's message.
template <typename Holder, typename Status> void waitForStatus(Holder &holder, Status status)
{
    // Passes at once if the status is already there, so a second save ending in the same status
    // needs another condition, such as a state count. Gives up after 10 seconds.
    QTRY_VERIFY2_WITH_TIMEOUT(holder.state().status == status,
                              qPrintable(holder.state().message.value_or(QStringLiteral("no message"))), 10000);
}
