#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QMetaObject>

#include "core/bloc/bloc_base.h"
#include "features/authentication/blocs/partner_event.h"
#include "features/authentication/blocs/partner_state.h"

class PartnerRepository;
class TopicStream;
struct TopicMessage;

namespace authentication {

// The shop's partner connections for the pages of a signed-in session.
//
// At most one topic listener is held; each new one replaces the old. After a started sign-in the
// status stays loading until the backend reports the new connection on the topic (the user completes
// the sign-in in the browser); that first message subscribes again and loads, later ones only load.
// When the browser could not open the sign-in page, the waiting state carries its address.
class PartnerBloc : public Bloc<PartnerState> {
public:
    explicit PartnerBloc(std::shared_ptr<PartnerRepository> partnerRepository, QObject *parent = nullptr);
    ~PartnerBloc() override;

    void add(const PartnerSubscribe &event);
    void add(const LoadPartnerConnections &event);
    void add(const AddRemovePartner &event);
    void add(const StartLogin &event);
    void add(const RemovePartner &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onSubscribe();
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onStartLogin(PartnerConfiguration partner);
    QCoro::Task<void> onRemove(PartnerConfiguration partner);
    void listen(TopicStream *stream, bool afterSignIn);
    void stopListening();

    std::shared_ptr<PartnerRepository> m_partnerRepository;
    QMetaObject::Connection m_listener;
    // The newest load; an older answer arriving later is dropped.
    quint64 m_loadRequest = 0;
};

// The Lexware Office host of `partner`'s connection; none without a holder or a connection.
std::optional<QString> lexwareOfficeHostOf(const PartnerBloc *partner);
// Whether `partner` holds a connection to Lexware Office; false without a holder.
bool lexwareOfficeConnected(const PartnerBloc *partner);

} // namespace authentication
