#include "features/third_party/screens/third_party_job.h"

#include "components/flush_bar.h"
#include "components/loading_overlay.h"
#include "features/third_party/blocs/third_party_bloc.h"

namespace third_party {

ThirdPartyJob::ThirdPartyJob(ThirdPartyBloc *bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("thirdPartyJobPage"));
    m_bloc->setParent(this);
    m_overlay = new LoadingOverlay(this);
    m_overlay->setObjectName(QStringLiteral("loadingOverlay"));
    connect(m_bloc, &BlocBase::stateChanged, this, &ThirdPartyJob::onState);
}

void ThirdPartyJob::onState()
{
    const ThirdPartyState &state = m_bloc->state();
    if (state.status == ThirdPartyStatus::error)
        generateCustomFlushBar(this, state.message.value_or(QStringLiteral("Ein unbekannter Fehler ist aufgetreten")),
                               QStringLiteral("Fehler"), true)
            ->show();
    else if (state.status == ThirdPartyStatus::saved)
        generateCustomFlushBar(this, QStringLiteral("Die Änderungen wurden erfolgreich gespeichert"),
                               QStringLiteral("Gespeichert"))
            ->show();
}

QWidget *buildThirdPartyJobPage(const QString &store, const QString &jobNumber)
{
    auto *bloc = new ThirdPartyBloc(store);
    auto *page = new ThirdPartyJob(bloc);
    bloc->add(third_party::LoadThirdPartyJob{jobNumber});
    return page;
}

} // namespace third_party
