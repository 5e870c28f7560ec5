#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>

// What kind of work the program waits for before it ends.
enum class PendingKind {
    // A request that changes something at the backend, sent and not yet answered: its failure keeps the
    // window open, because what the worker typed is not stored yet.
    write,
    // What closing a page began (a till cancelling its open transaction).
    closing,
    // A card terminal's command or connection: it ends by the terminal's own protocol limits.
    terminal,
};

struct PendingEntry {
    quint64 id = 0;
    PendingKind kind = PendingKind::write;
    // For the worker: "Auftrag wird gespeichert".
    QString what;
    // Set once it ended: how (a terminal's "Tagesabschluss abgeschlossen"), and whether it failed.
    QString outcome = {};
    bool failed = false;

    bool operator==(const PendingEntry &) const = default;
};

// Work the program has started and must see to its end before it ends, in the whole program. Whoever
// starts such work holds a ticket for it; the window's close reads what is still running and hears of
// each end.
class PendingWork : public QObject {
    Q_OBJECT

public:
    static PendingWork &instance();

    // Ends its entry when it goes (a coroutine frame that ends or is destroyed); move-only.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket &&other) noexcept;
        Ticket &operator=(Ticket &&other) noexcept;
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;
        ~Ticket();

        // How the work ended, reported when the ticket ends; a later call replaces an earlier one.
        void setOutcome(const QString &outcome, bool failed = false);
        void end();

    private:
        friend class PendingWork;
        explicit Ticket(quint64 id)
            : m_id(id)
        {
        }
        quint64 m_id = 0;
    };

    [[nodiscard]] Ticket begin(PendingKind kind, const QString &what);

    QList<PendingEntry> running() const { return m_running; }
    int count() const { return int(m_running.size()); }
    int count(PendingKind kind) const;

Q_SIGNALS:
    void started(const PendingEntry &entry);
    void ended(const PendingEntry &entry);

private:
    PendingWork() = default;
    void finish(quint64 id);
    PendingEntry *find(quint64 id);

    QList<PendingEntry> m_running;
    quint64 m_nextId = 1;
};
