#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QtGlobal>

#include "shop_repository/models/available_version.h"
#include "shop_repository/models/checklist_item.h"
#include "shop_repository/models/email_template.h"
#include "shop_repository/models/extra_field.h"
#include "shop_repository/models/number_circles.h"
#include "shop_repository/models/public_calendar_time_slot.h"
#include "shop_repository/models/shop_additional_pdf.h"
#include "shop_repository/models/shop_details.h"
#include "shop_repository/models/shop_email_settings.h"
#include "shop_repository/models/shop_files.h"
#include "shop_repository/models/shop_notice.h"
#include "shop_repository/models/shop_smtp.h"
#include "shop_repository/models/tax.h"

struct ShopEntity;

// The fields that the model and its wire entity share, in the record's order.
struct ShopFields {
    int shopNumber = 0; // the tenant; never written into the record itself
    QString name;
    QString street;
    QString plz;
    QString city;
    QString telephoneNumber;
    QString email;
    std::optional<QString> url;
    quint32 primaryColor = 0xff000000; // ARGB
    quint32 secondaryColor = 0xff000000;
    bool showImeiLabel = false; // label the serial number "IMEI / Seriennummer"
    bool vatFree = false;
    QString vatNumber; // the tax number; empty when none
    bool advancedKva = false;
    double kvaCost = 0; // euros charged when a cost estimate is declined
    bool enableExternalKiosk = false;
    bool enableCustomerFrontend = false; // carried, not edited; always written as true
    bool enablePublicCalendar = false;
    bool showPrices = false;
    bool forcePinKiosk = false;
    bool enableNoPin = false;
    int kvaStyle = 2; // 2: repair or return; 1: repair, return or dispose
    QString kvaFooter;
    QString invoiceText; // may hold {rechnungsnummer}, {anrede}, {vorname}, {nachname}
    std::optional<ShopDetails> shopDetails;
    std::optional<ShopFiles> shopFiles;
    std::optional<NumberCircles> numberCircles;
    std::optional<ShopEmailSettings> emailSettings;
    std::optional<ShopSmtp> shopSmtp;
    QList<EmailTemplate> emailTemplates;
    QList<ShopNotice> notices;
    QList<ShopAdditionalPdf> additionalPdfs;
    QList<ChecklistItem> checklistItems;
    QList<ExtraField> extraFields;
    QList<Tax> taxRates; // 19 first, the others ascending
    QList<PublicCalendarTimeSlot> publicCalendarTimeSlots;

    bool operator==(const ShopFields &) const = default;
};

// The named, optional arguments of Shop::copyWith; a field that is not given keeps its value.
// `shopSmtp` alone tells "not given" (keep) from an explicit none (the copy has no mail server).
struct ShopChanges {
    std::optional<QString> name = std::nullopt;
    std::optional<QString> street = std::nullopt;
    std::optional<QString> plz = std::nullopt;
    std::optional<QString> city = std::nullopt;
    std::optional<QString> telephoneNumber = std::nullopt;
    std::optional<QString> email = std::nullopt;
    std::optional<QString> url = std::nullopt;
    std::optional<quint32> primaryColor = std::nullopt;
    std::optional<quint32> secondaryColor = std::nullopt;
    std::optional<bool> showImeiLabel = std::nullopt;
    std::optional<bool> vatFree = std::nullopt;
    std::optional<QString> vatNumber = std::nullopt;
    std::optional<bool> advancedKva = std::nullopt;
    std::optional<double> kvaCost = std::nullopt;
    std::optional<bool> enableExternalKiosk = std::nullopt;
    std::optional<bool> enablePublicCalendar = std::nullopt;
    std::optional<bool> showPrices = std::nullopt;
    std::optional<bool> forcePinKiosk = std::nullopt;
    std::optional<bool> enableNoPin = std::nullopt;
    std::optional<int> kvaStyle = std::nullopt;
    std::optional<QString> kvaFooter = std::nullopt;
    std::optional<QString> invoiceText = std::nullopt;
    std::optional<ShopDetails> shopDetails = std::nullopt;
    std::optional<ShopFiles> shopFiles = std::nullopt;
    std::optional<NumberCircles> numberCircles = std::nullopt;
    std::optional<ShopEmailSettings> emailSettings = std::nullopt;
    std::optional<std::optional<ShopSmtp>> shopSmtp = std::nullopt;
    std::optional<QList<EmailTemplate>> emailTemplates = std::nullopt;
    std::optional<QList<ShopNotice>> notices = std::nullopt;
    std::optional<QList<ShopAdditionalPdf>> additionalPdfs = std::nullopt;
    std::optional<QList<ChecklistItem>> checklistItems = std::nullopt;
    std::optional<QList<ExtraField>> extraFields = std::nullopt;
    std::optional<QList<Tax>> taxRates = std::nullopt;
    std::optional<QList<PublicCalendarTimeSlot>> publicCalendarTimeSlots = std::nullopt;
};

// The shop record: identity and every shop-wide setting. Settings pages change it through copyWith
// and save the whole record.
struct Shop : ShopFields {
    static Shop fromEntity(const ShopEntity &entity);
    ShopEntity toEntity() const;

    // Shop number and the customer front-end switch are always kept.
    Shop copyWith(const ShopChanges &changes) const;

    bool operator==(const Shop &) const = default;
};

Q_DECLARE_METATYPE(Shop)
