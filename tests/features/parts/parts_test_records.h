/*
 * Builds the JSON records the parts tests seed into the backend or turn into models. The records
 * nest: a piece embeds a whole product record and, if given, a delivery note record, and repeats
 * their numbers beside them. Tests change single keys of the returned JSON for cases the
 * parameters do not cover.
 */
#pragma once

#include <string>

#include <QList>
#include <QString>

#include "part_repository/entities/part_entity.h"
#include "part_repository/models/part.h"
#include "support/fakes/recording_file_opener.h"
#include "support/test_backend.h"

// Wire records of products and pieces as the backend stores them, and an opener that records files.

inline Json partsTestPartJson(const std::string &number, const std::string &name, int available = 3, bool serial = true,
                              bool hidden = false, bool favorite = false)
{
    // part_status follows from the stock alone: 1 piece gives 0 and no piece gives 2. warn_at
    // plays no part, so a test that wants another status sets it afterwards.
    return {{"devices", Json::array()},
            {"part_number", number},
            {"name", name},
            {"description", ""},
            {"is_favorite", favorite},
            {"storage", "Regal B"},
            {"quality", "Premium"},
            {"price_b2c_gross", 49.9},
            {"price_b2b_net", 41.93},
            {"tax", {{"tax_id", "tax-19"}, {"tax_rate", 19.0}}},
            {"warn_at", 2},
            {"service", false},
            {"use_fractions", false},
            {"use_serial", serial},
            {"available_count", available},
            {"part_status", available > 0 ? 0 : 2},
            {"color", nullptr},
            {"hide_empty", hidden},
            {"sku", nullptr}};
}

// Goes through the entity as a wire record does, so the model gets the same conversions.
inline Part partsTestPart(const Json &json)
{
    return Part::fromEntity(PartEntity::fromJson(json));
}

inline Json partsTestNoteJson(const std::string &number, const std::optional<QString> &pdfUrl = std::nullopt)
{
    // Both PDF keys are filled or both are null, depending on pdfUrl.
    return {{"part_delivery_note_number", number},
            {"supplier", "Ersatzteil Nord GmbH"},
            {"ordered_on", "2025-05-02T08:00:00.000Z"},
            {"delivered_on", "2025-05-05T09:00:00.000Z"},
            {"pdf_file", pdfUrl ? Json("scan.pdf") : Json(nullptr)},
            {"pdf_file_url", pdfUrl ? Json(pdfUrl->toStdString()) : Json(nullptr)}};
}

inline Json partsTestPieceJson(const std::string &shortId, const Json &part, const Json &note = Json(),
                               bool used = false, const Json &job = Json(), const Json &invoice = Json())
{
    // The product record must contain part_number. Without a note the default is a null Json, so
    // its number is read only from an object and is null otherwise.
    return {{"used", used},
            {"purchase_price", 20.5},
            {"short", shortId},
            {"part", part},
            {"part_number", part["part_number"]},
            {"delivery_note", note},
            {"delivery_note_number", note.is_object() ? note["part_delivery_note_number"] : Json()},
            {"job_number", job},
            {"invoice_number", invoice}};
}
