#pragma once

// An in-memory bought-device repository: records its calls (CallScript), can fail or stall them, pages
// the stored purchases as the backend does, and stores what is created or changed.

#include <QList>

#include "bought_device_repository/bought_device_repository.h"
#include "core/topics/topic_stream.h"
#include "support/call_script.h"

class FakeBoughtDeviceRepository : public BoughtDeviceRepository {
public:
    CallScript script;
    TopicStream stream;
    QList<BoughtDevice> devices;
    struct Query {
        QString search;
        int offset = 0;
        bool showSold = false;
    };
    QList<Query> queries;
    struct Export {
        BoughtDeviceExportFilter filter;
        std::optional<QDateTime> start;
        std::optional<QDateTime> end;
    };
    QList<Export> exports;
    QList<BoughtDevice> created;
    QList<std::pair<BoughtDevice, BoughtDevice>> updated;
    int nextId = 1;
    QString pdfPath = QStringLiteral("/tmp/credit.pdf"); // what the document calls answer

    QCoro::Task<std::pair<qint64, QList<BoughtDevice>>> queryBoughtDevices(QString searchText, int offset,
                                                                           bool showSold) override
    {
        queries << Query{searchText, offset, showSold};
        co_await script.step(QStringLiteral("queryBoughtDevices ") + searchText);
        co_return std::pair<qint64, QList<BoughtDevice>>{devices.size(), devices.mid(offset, 25)};
    }
    QCoro::Task<BoughtDevice> getBoughtDeviceById(QString id) override
    {
        co_await script.step(QStringLiteral("getBoughtDeviceById ") + id);
        for (const BoughtDevice &device : devices)
            if (device.boughtDeviceId == id)
                co_return device;
        co_return BoughtDevice();
    }
    QCoro::Task<BoughtDevice> createBoughtDevice(BoughtDevice device) override
    {
        co_await script.step(QStringLiteral("createBoughtDevice"));
        created << device;
        device.boughtDeviceId = QStringLiteral("bd-%1").arg(nextId++);
        device.number = QStringLiteral("%1-25").arg(nextId - 1);
        devices << device;
        co_return device;
    }
    QCoro::Task<BoughtDevice> updateBoughtDevice(BoughtDevice stored, BoughtDevice changed) override
    {
        co_await script.step(QStringLiteral("updateBoughtDevice ") + stored.boughtDeviceId);
        updated << std::pair{stored, changed};
        changed.boughtDeviceId = stored.boughtDeviceId;
        if (changed.soldDevice && changed.soldDevice->soldDeviceId.isEmpty()) {
            SoldDevice sale = *changed.soldDevice;
            sale.soldDeviceId = QStringLiteral("sale-1");
            changed.soldDevice = sale;
        }
        co_return changed;
    }
    QCoro::Task<void> deleteBoughtDevice(BoughtDevice device) override
    {
        co_await script.step(QStringLiteral("deleteBoughtDevice ") + device.boughtDeviceId);
    }
    QCoro::Task<BoughtDevice> reactivateBoughtDevice(QString id) override
    {
        co_await script.step(QStringLiteral("reactivateBoughtDevice ") + id);
        for (BoughtDevice device : devices) {
            if (device.boughtDeviceId == id) {
                device.soldDevice.reset();
                co_return device;
            }
        }
        co_return BoughtDevice();
    }
    QCoro::Task<BoughtDevice> resolveBoughtDeviceNumber(QString number) override
    {
        co_await script.step(QStringLiteral("resolveBoughtDeviceNumber ") + number);
        co_return devices.value(0);
    }
    QCoro::Task<void> sendCreditNote(QString id) override
    {
        co_await script.step(QStringLiteral("sendCreditNote ") + id);
    }
    QCoro::Task<QString> getLabelPdf(QString id) override
    {
        co_await script.step(QStringLiteral("getLabelPdf ") + id);
        co_return pdfPath;
    }
    QCoro::Task<QString> getCreditNotePdf(QString id, bool letterhead) override
    {
        co_await script.step(QStringLiteral("getCreditNotePdf ") + id +
                             (letterhead ? QStringLiteral(" true") : QStringLiteral(" false")));
        co_return pdfPath;
    }
    QCoro::Task<void> downloadCsv(BoughtDeviceExportFilter filter, std::optional<QDateTime> start,
                                  std::optional<QDateTime> end) override
    {
        exports << Export{filter, start, end};
        co_await script.step(QStringLiteral("downloadCsv"));
    }
    TopicStream *boughtDevice() override { return &stream; }
    QCoro::Task<void> cancelSubscription() override { co_await script.step(QStringLiteral("cancelSubscription")); }
};
