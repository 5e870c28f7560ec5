#pragma once

// The home screen's lookups and version memory for pages tested or drawn without a backend behind them:
// no job behind any return card, and this program's own version remembered, so no release notes show.

#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "navigation/home/home_bloc.h"
#include "navigation/home/home_lookups.h"

class NoHomeLookups : public home::HomeLookups {
public:
    QCoro::Task<std::optional<QString>> jobNumberByReturnCard(const QString &) override { co_return std::nullopt; }
};

class RememberedVersion : public home::VersionMemory {
public:
    QCoro::Task<QString> lastVersionNumber() override { co_return QStringLiteral("3.12.0"); }
    QCoro::Task<void> rememberVersionNumber(const QString &) override { co_return; }
};
