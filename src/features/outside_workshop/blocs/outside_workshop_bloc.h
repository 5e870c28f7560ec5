#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QDateTime>

#include "core/bloc/bloc_base.h"
#include "features/outside_workshop/blocs/outside_workshop_events.h"
#include "features/outside_workshop/blocs/outside_workshop_state.h"

class ExternalJobRepository;

namespace outside_workshop {

// The state holder of an outside workshop's job page. The job is loaded with the workshop's PIN, which
// the backend checks against the job's external access PIN before it shows anything; the workshop's
// status choice and its own history entries are kept on the page until they are saved together.
class OutsideWorkshopBloc : public Bloc<OutsideWorkshopState> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    OutsideWorkshopBloc(QString store, std::shared_ptr<ExternalJobRepository> repository, Clock clock = {},
                        QObject *parent = nullptr);

    // The texts on the sign-in page for a job the workshop may not see.
    static inline const QString wrongPinMessage = QStringLiteral("Die Auftragsnummer oder die PIN ist nicht korrekt.");
    static inline const QString accessClosedMessage =
        QStringLiteral("Dieser Auftrag ist für Werkstätten nicht (mehr) freigegeben. Bitte wenden Sie sich an den "
                       "Sender.");

    void add(const outside_workshop::LoadOutsideWorkshopJob &event);
    void add(const outside_workshop::ChangeStatus &event);
    void add(const outside_workshop::AddHistoryEntry &event);
    void add(const outside_workshop::EditHistoryEntry &event);
    void add(const outside_workshop::RemoveHistoryEntry &event);
    void add(const outside_workshop::CreateOutsideWorkshopKva &event);
    void add(const outside_workshop::SaveOutsideWorkshopJob &event);

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onSave();
    void showJob(const Job &job, const QList<Status> &statuses, OutsideWorkshopStatus status);
    void fail(const std::exception &error, const QString &sentence, const QString &otherwise);
    // The workshop's own history entries after one of them was added, changed or removed.
    void showHistory(QList<JobHistory> history);
    JobHistory externalEntry(const QDateTime &date, const QString &creator, const QString &message) const;

    std::shared_ptr<ExternalJobRepository> m_repository;
    Clock m_clock;
    QString m_jobNumber;
    QString m_pin; // never logged or shown
};

} // namespace outside_workshop
