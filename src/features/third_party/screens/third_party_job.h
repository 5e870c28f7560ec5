#pragma once

#include <QWidget>

class LoadingOverlay;

namespace third_party {

class ThirdPartyBloc;

// The job page of an outside workshop. It shows only the busy overlay: no job is loaded or shown
// until the workshop's PIN is checked against the job's external access PIN first.
class ThirdPartyJob : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of the holder.
    explicit ThirdPartyJob(ThirdPartyBloc *bloc, QWidget *parent = nullptr);

    ThirdPartyBloc *bloc() const { return m_bloc; }
    LoadingOverlay *overlay() const { return m_overlay; }

private:
    void onState();

    ThirdPartyBloc *m_bloc;
    LoadingOverlay *m_overlay = nullptr;
};

// The page of "/frontend/worker/store/:store/:jobNumber/:pin" with a new holder, already asked to load
// the job. The PIN is not handed in: nothing here may use it before it is checked.
QWidget *buildThirdPartyJobPage(const QString &store, const QString &jobNumber);

} // namespace third_party
