#include "core/utils/pending_work.h"

#include <algorithm>
#include <utility>

PendingWork &PendingWork::instance()
{
    static PendingWork work;
    return work;
}

PendingWork::Ticket::Ticket(Ticket &&other) noexcept
    : m_id(std::exchange(other.m_id, 0))
{
}

PendingWork::Ticket &PendingWork::Ticket::operator=(Ticket &&other) noexcept
{
    if (this != &other) {
        end();
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

PendingWork::Ticket::~Ticket()
{
    end();
}

void PendingWork::Ticket::setOutcome(const QString &outcome, bool failed)
{
    if (PendingEntry *entry = instance().find(m_id)) {
        entry->outcome = outcome;
        entry->failed = failed;
    }
}

void PendingWork::Ticket::end()
{
    if (m_id != 0)
        instance().finish(std::exchange(m_id, 0));
}

PendingWork::Ticket PendingWork::begin(PendingKind kind, const QString &what)
{
    const PendingEntry entry{.id = m_nextId++, .kind = kind, .what = what};
    m_running.append(entry);
    Q_EMIT started(entry);
    return Ticket(entry.id);
}

int PendingWork::count(PendingKind kind) const
{
    return int(std::count_if(m_running.cbegin(), m_running.cend(),
                             [kind](const PendingEntry &entry) { return entry.kind == kind; }));
}

PendingEntry *PendingWork::find(quint64 id)
{
    for (PendingEntry &entry : m_running) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

void PendingWork::finish(quint64 id)
{
    for (qsizetype at = 0; at < m_running.size(); ++at) {
        if (m_running.at(at).id == id) {
            const PendingEntry entry = m_running.takeAt(at);
            Q_EMIT ended(entry);
            return;
        }
    }
}
