#pragma once

#include <functional>

#include <QDateTime>

#include "core/bloc/bloc_base.h"
#include "features/third_party/blocs/third_party_events.h"
#include "features/third_party/blocs/third_party_state.h"

namespace third_party {

// The state holder of an outside workshop's job page. Loading and saving only mark the page busy: no
// job is requested until the workshop's PIN can be checked against the job's external access PIN
// before anything of the job is shown. The history edits change the page's state only.
class ThirdPartyBloc : public Bloc<ThirdPartyState> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit ThirdPartyBloc(QString store, Clock clock = {}, QObject *parent = nullptr);

    void add(const third_party::LoadThirdPartyJob &event);
    void add(const third_party::ChangeStatus &event);
    void add(const third_party::AddHistoryEntry &event);
    void add(const third_party::EditHistoryEntry &event);
    void add(const third_party::RemoveHistoryEntry &event);
    void add(const third_party::CreateThirdPartyKva &event);
    void add(const third_party::SaveThirdPartyJob &event);

private:
    JobHistory externalEntry(const QDateTime &date, const QString &creator, const QString &message) const;

    Clock m_clock;
};

} // namespace third_party
