#pragma once

#include <chrono>
#include <memory>

#include <QColor>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "app/app_services.h"
#include "app/routes.h"
#include "core/utils/pending_work.h"

class DesktopCloseFilter;
class QDialog;
class LoadingOverlay;
class NoticeArea;
class PageStack;
class UnsavedChangesCloseGuard;
namespace store {
struct StoreState;
}

// The colours and mode of the program's look for a shop state.
struct ThemeChoice {
    QColor primary;
    QColor secondary;
    bool dark = false;

    bool operator==(const ThemeChoice &) const = default;
};

// The shop's two colours (the program's own without a shop); while the shop loads in dark mode the
// primary colour is white.
ThemeChoice themeChoice(const store::StoreState &state);

// The application frame: the window with the page of the router's location and the pages pushed
// above it, coloured by the shop state.
class AppView : public QWidget {
    Q_OBJECT

public:
    AppView(AppServices services, const QString &startLocation, QWidget *parent = nullptr);
    ~AppView() override;

    Router &router() { return m_router; }
    PageStack *pages() const { return m_pages; }
    // The strip below the pages that holds the window's notices.
    NoticeArea *notices() const { return m_notices; }
    QWidget *routePage() const;

    // How long the window waits, once its pages closed, for what closing them started while no card
    // terminal works: a terminal's command ends by its own protocol limits and is waited for whole.
    static constexpr std::chrono::seconds closingLimit{10};
    // How long the close waits for answers before it tells what is not answered and offers to end anyway.
    static constexpr std::chrono::seconds answerPatience{15};
    // Tests shorten the patience instead of waiting it out.
    void setAnswerPatience(std::chrono::milliseconds patience) { m_answerPatience = patience; }

protected:
    // Closing the window ends the program, once nothing the worker did is left running or would be lost.
    // First the holders settle what closing them would lose (a till books the receipt its charged card
    // pays whole), and a holder that still would lose something keeps the window open, saying why. Then every
    // write sent to the backend and not yet answered: the pages stay as they are meanwhile, and when a
    // write fails the window stays open and says so, with what was typed still on screen. Then the
    // holders of every page close, as leaving the page does, and the window goes once what that started
    // has ended (a till cancels its open transaction and logs off from its card terminal). "Morvantis
    // wird beendet …" says what is waited for; a terminal command that was running when the close began
    // is told the worker with how it ended before the window goes.
    void closeEvent(QCloseEvent *event) override;

private:
    void showLocation(const QString &location);
    void applyTheme();

    // The stages of ending the program; each waiting stage refuses further closes.
    enum class Ending { no, writes, closing, telling, done };
    // Keeps the window open, saying why, when writes failed or a holder would lose what the worker did by
    // closing; false when nothing stands in the way.
    bool refusedEnding(const QStringList &failures);
    // Closes the pages' holders and waits for what that started; false when nothing runs.
    bool closePages();
    void noteEnded(const PendingEntry &entry);
    // Goes on with the ending once the work waited for is over; called a turn after each change, so
    // that work that follows other work in the same coroutine has started by then.
    void checkEnding();
    void showEnding();
    void tellTerminalOutcomes();
    void endNow();
    // What the ending waits for in `stage` (writes: the writes alone), without what the worker gave up on.
    QList<PendingEntry> waitedFor(Ending stage) const;
    // Offers to end without the answers the close still waits for, naming what is not answered.
    void offerEndingAnyway();
    void closeEndingQuestion();
    // Closing left the backend holding what the worker did (a sale not cancelled): the window stays with
    // working pages and says so.
    void keepAfterFailedClosing();

    AppServices m_services;
    Router m_router;
    PageStack *m_pages = nullptr;
    NoticeArea *m_notices = nullptr;
    UnsavedChangesCloseGuard *m_closeGuard = nullptr;
    Ending m_ending = Ending::no;
    LoadingOverlay *m_endingOverlay = nullptr;
    QList<PendingEntry> m_failedWrites;
    // Terminal commands running when the pages closed, and how those that ended meanwhile ended.
    QList<quint64> m_terminalAtClose;
    QStringList m_terminalOutcomes;
    // Restarted while a terminal works; when it runs out, closing work that is left is cut.
    QTimer m_closingTimer;
    // Runs while the close waits for answers; when it runs out, the worker is offered to end anyway.
    QTimer m_patienceTimer;
    std::chrono::milliseconds m_answerPatience = answerPatience;
    QPointer<QDialog> m_endingQuestion;
    // Work the worker chose to end without.
    QList<quint64> m_abandoned;
    // What closing the pages could not do.
    QStringList m_closingFailures;
    bool m_checkQueued = false;
    std::unique_ptr<DesktopCloseFilter> m_desktopClose;
};
