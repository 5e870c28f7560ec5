#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <variant>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QTimer>

#include "core/bloc/bloc_base.h"
#include "features/pos/blocs/pos_event.h"
#include "features/pos/blocs/pos_state.h"
#include "features/pos/blocs/zvt_service.h"
#include "shop_repository/models/shop.h"

class BoughtDeviceRepository;
class CashRegisterRepository;
class PartRepository;
class PrinterProbe;

// What the till needs of its surroundings besides the backend, replaceable in tests.
struct PosBlocEnvironment {
    // Makes the card-terminal client; empty: the workstation has no terminal client.
    ZvtServiceFactory zvtServiceFactory = {};
    // The TCP probe of the receipt printer; empty: the real one.
    std::shared_ptr<PrinterProbe> printerProbe = {};
    std::function<QDateTime()> clock = [] {
        return QDateTime::currentDateTime();
    };
    std::chrono::milliseconds printerProbeInterval = std::chrono::seconds(30);
    std::chrono::milliseconds printerProbeLimit = std::chrono::seconds(2);
    // A sign-in still running after this long counts as failed.
    std::chrono::milliseconds signInTimeLimit = std::chrono::seconds(30);
};

// The till's state holder: sign-in, drawer session, card terminal and printer probe, the cart and the
// catalogue. The only place that talks to the till's backend, terminal and printer.
//
// Positions are added one at a time in arrival order, so lines added in quick succession share one
// fiscal transaction. Closing cancels an open transaction before it closes the terminal connection;
// both run after `close()` returned, holding nothing of the till.
class PosBloc : public Bloc<PosState> {
    Q_OBJECT

public:
    PosBloc(std::shared_ptr<BoughtDeviceRepository> boughtDevices, std::shared_ptr<CashRegisterRepository> cashRegister,
            std::shared_ptr<PartRepository> parts, Shop shop, PosBlocEnvironment environment = {},
            QObject *parent = nullptr);
    ~PosBloc() override;

    static inline const QString signInTimeoutMessage = QStringLiteral("Die Anmeldung der Kasse hat zu lange gedauert.");

    const Shop &shop() const { return m_shop; }

    void add(const ConsumeUiEvent &event);
    void add(const PosLogin &event);
    void add(const OpenSession &event);
    void add(const ConnectZvt &event);
    void add(const CheckPrinterAvailability &event);
    void add(const PosLoadParts &event);
    void add(const ChangePosTab &event);
    void add(const PosLoadBoughtDevices &event);
    void add(const PosNumpadAction &event);
    void add(const StartAnnulation &event);
    void add(const AddReceiptPosition &event);
    void add(const EditReceiptPosition &event);
    void add(const RemoveReceiptPosition &event);
    void add(const ToggleFavorite &event);
    void add(const ScannerInput &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onPosLogin(quint64 attempt);
    void signInTimedOut(quint64 attempt);
    QCoro::Task<void> onOpenSession(double openingCash);
    QCoro::Task<void> onConnectZvt();
    void terminalConnectionLost(const std::weak_ptr<ZvtService> &service);
    QCoro::Task<void> onCheckPrinterAvailability();
    void startPrinterProbe();
    QCoro::Task<void> onLoadParts(std::optional<QString> query);
    QCoro::Task<void> onLoadBoughtDevices(QString query);
    QCoro::Task<void> onStartAnnulation(QString receiptNumber);
    void enqueueCartChange(std::variant<AddReceiptPosition, RemoveReceiptPosition> change);
    QCoro::Task<void> drainCartChanges();
    QCoro::Task<void> onAddReceiptPosition(AddReceiptPosition event);
    QCoro::Task<void> onRemoveReceiptPosition(RemoveReceiptPosition event);
    QCoro::Task<void> onToggleFavorite(Part part);
    QCoro::Task<void> onScannerInput(QString code);
    void emitError(const QString &message);

    std::shared_ptr<BoughtDeviceRepository> m_boughtDevices;
    std::shared_ptr<CashRegisterRepository> m_cashRegister;
    std::shared_ptr<PartRepository> m_parts;
    Shop m_shop;
    PosBlocEnvironment m_environment;
    QTimer m_printerProbeTimer;

    quint64 m_signInAttempt = 0; // the running sign-in; a late answer of an older one is dropped
    quint64 m_signInFinished = 0;
    quint64 m_partsRequest = 0; // newest parts page asked for
    quint64 m_boughtDevicesRequest = 0;
    // Adding and removing lines open and cancel the cart's transaction, so they run one at a time in
    // arrival order: a change never sees a transaction that another change is still opening or
    // cancelling.
    std::deque<std::variant<AddReceiptPosition, RemoveReceiptPosition>> m_cartChanges;
    bool m_changingCart = false;
};
