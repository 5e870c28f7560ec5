#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct UploadListItem;

// The backup and upload format: compact UTF-8 JSON {"meta": {...}, "data": {kind: [records]}}.

// {"meta": {"version": 1, "shop_number", "timestamp", "entities"}, "data": ...} of `items` in list
// order; an item whose name repeats an earlier one replaces that one's records in its place.
// `nowUtc` becomes the timestamp.
QByteArray generateBackupBytes(const QList<UploadListItem> &items, int shopNumber, const QDateTime &nowUtc);

// "2026-12-13T16:50:37.123Z".
QString backupTimestamp(const QDateTime &time);

// The name a backup downloaded at local time `localTime` is saved under: backup_2026-12-13_17-50-37.rep.
QString backupFileName(const QDateTime &localTime);

// The lower-case hexadecimal SHA-256 digest of `bytes`: the "hash" of a CSV import's meta block.
QString sha256Hex(const QByteArray &bytes);
