/*
 * Lists workers under their branches, each with the running contract and the hours of the week.
 * Everything is built once in the constructor from the values passed in, so new data needs a new
 * panel. The constructor groups and sorts the workers and adds a row from workerRow for each,
 * which in turn takes the hours from weekLines if the overview has an entry for the worker. Along
 * with the widgets m_texts collects the same content as plain text in display order, and itemTexts
 * returns it.
 */
#include "features/scheduled_work/screens/available_workers_panel.h"

#include <algorithm>

#include <QLabel>
#include <QScrollArea>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"
#include "features/scheduled_work/blocs/week_hours.h"
#include "features/scheduled_work/blocs/work_time_texts.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"

namespace scheduled_work {

namespace {

QString panelName(const User &user)
{
    return QString(user.firstName + u' ' + user.lastName).trimmed();
}

// `scale` is relative to the label's default font. An invalid `color` leaves the text in its
// normal colour.
QLabel *panelLabel(const QString &text, qreal scale, bool bold, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    QFont font = label->font();
    font = scaledFont(font, scale, font.weight());
    font.setBold(bold);
    label->setFont(font);
    if (color.isValid()) {
        setTextColor(label, color);
    }
    return label;
}

// The text is escaped, so characters such as < or & show as typed and are not read as markup.
// `color` goes in as it is and has to be a valid CSS colour.
QString panelSpan(const QString &text, const QString &color, bool bold)
{
    return QStringLiteral("<span style=\"color:%1;%2\">%3</span>")
        .arg(color, bold ? QStringLiteral("font-weight:bold;") : QString(), text.toHtmlEscaped());
}

} // namespace

// `shifts`, `overview`, `weekEnd` and `now` are moved into members first, so the body has to read
// m_overview and not the emptied parameter.
AvailableWorkersPanel::AvailableWorkersPanel(QList<User> workers, QList<ScheduledWork> shifts,
                                             std::optional<std::map<QString, TrackedTimeOverviewEntry>> overview,
                                             std::map<int, QString> branchNames, QDateTime weekEnd, QDateTime now,
                                             QWidget *parent)
    : QWidget(parent)
    , m_shifts(std::move(shifts))
    , m_overview(std::move(overview))
    , m_weekEnd(std::move(weekEnd))
    , m_now(std::move(now))
{
    setObjectName(QStringLiteral("availableWorkersPanel"));
    setFixedWidth(300);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panelLabel(QStringLiteral("Verfügbare Mitarbeiter"), 1.2, true, {}));
    layout->addWidget(
        panelLabel(QStringLiteral("Konditionen der aktuell laufenden Verträge."), 0.9, false, themeColors().muted));
    auto *scroll = framelessScrollArea(nullptr, QStringLiteral("workersScrollArea"));
    auto *content = new QWidget();
    m_list = new QVBoxLayout(content);
    m_list->setContentsMargins(0, 8, 8, 8);
    m_list->setSpacing(0);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // Groups by branch: the user's, else the overview row's; none last.
    std::map<std::optional<int>, QList<User>> groups;
    for (const User &user : workers) {
        std::optional<int> branch = user.branchNumber;
        if (!branch && m_overview) {
            const auto it = m_overview->find(user.email);
            if (it != m_overview->end())
                branch = it->second.branchNumber;
        }
        groups[branch].append(user);
    }
    // The map sorts the empty key before the numbers. Workers of branches 3, none and 1 are
    // grouped as none, 1, 3, and taking the empty key out and appending it gives 1, 3, none.
    QList<std::optional<int>> order;
    for (const auto &[branch, members] : groups) {
        if (branch)
            order.append(branch);
    }
    // If no worker has a branch, the panel is a plain list without a lone "Ohne Filiale" header.
    const bool headers = !order.isEmpty();
    if (groups.count(std::nullopt))
        order.append(std::nullopt);
    bool first = true;
    for (const std::optional<int> &branch : order) {
        QList<User> members = groups[branch];
        // Upper and lower case are treated alike, and workers with equal names keep the order they
        // came in.
        std::stable_sort(members.begin(), members.end(),
                         [](const User &a, const User &b) { return panelName(a).toLower() < panelName(b).toLower(); });
        if (headers) {
            QString text = QStringLiteral("Ohne Filiale");
            if (branch) {
                const auto it = branchNames.find(*branch);
                text = it != branchNames.end() ? it->second : QStringLiteral("Filiale ") + QString::number(*branch);
            }
            if (!first)
                m_list->addSpacing(4);
            QLabel *header = panelLabel(text.toUpper(), 0.85, true, themeColors().muted);
            header->setObjectName(QStringLiteral("branchHeaderLabel"));
            // Starts from the header's current font, so that the scaling and bold set by
            // panelLabel are kept and only the letter spacing is added.
            QFont font = header->font();
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
            header->setFont(font);
            header->setWordWrap(false);
            m_list->addWidget(header);
            m_list->addSpacing(8);
            // One entry per header and one per worker, so the entries follow the panel from top to
            // bottom.
            m_texts << text.toUpper();
            first = false;
        }
        for (const User &user : members) {
            if (!first)
                m_list->addSpacing(12);
            m_list->addWidget(workerRow(user));
            first = false;
        }
    }
    // Keeps a short list at the top of the scroll area.
    m_list->addStretch();
}

QStringList AvailableWorkersPanel::itemTexts() const
{
    return m_texts;
}

// Without a running contract the row ends after the notice, with neither hours nor an overtime
// line. Each text added to the row also goes into `lines`, which becomes a single entry of m_texts
// with line breaks; a new label needs both.
QWidget *AvailableWorkersPanel::workerRow(const User &user)
{
    auto *row = new QWidget();
    row->setObjectName(QStringLiteral("workerRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(ScheduledWorkParts::workerAvatar(user, 16), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(panelLabel(panelName(user), 1.0, true, {}));
    QStringList lines{panelName(user)};
    const std::optional<WorkContract> contract = runningContract(user.workContracts);
    if (!contract) {
        texts->addWidget(panelLabel(QStringLiteral("Kein aktiver Vertrag"), 0.9, false, themeColors().muted));
        lines << QStringLiteral("Kein aktiver Vertrag");
    } else {
        // Without an overview this is only a placeholder iterator. It must not be compared or
        // read, so the condition below tests m_overview first.
        const auto entry =
            m_overview ? m_overview->find(user.email) : std::map<QString, TrackedTimeOverviewEntry>::iterator();
        if (m_overview && entry != m_overview->end()) {
            QWidget *week = weekLines(entry->second);
            texts->addWidget(week);
            // Reads the texts back from the finished labels. The balance label holds HTML, and the
            // conversion strips its tags, so "Saldo" and its value arrive as plain text.
            for (QLabel *label : week->findChildren<QLabel *>())
                lines << QTextDocumentFragment::fromHtml(label->text()).toPlainText();
        } else {
            // Fallback for a worker without an overview entry: the hours planned in the shifts are
            // set against the contract, ending for example in "von 40 Std./Woche".
            const QString planned = plannedHoursText(m_shifts, contract->userEmail) + QStringLiteral(" von ") +
                                    QString::number(contract->hoursPerWeek) + QStringLiteral(" Std./Woche");
            texts->addWidget(panelLabel(planned, 0.9, false, {}));
            lines << planned;
        }
        const QString overtime =
            contract->allowOvertime ? QStringLiteral("Überstunden erlaubt") : QStringLiteral("Keine Überstunden");
        texts->addWidget(panelLabel(overtime, 0.9, false, themeColors().muted));
        lines << overtime;
    }
    line->addLayout(texts, 1);
    m_texts << lines.join(u'\n');
    return row;
}

QWidget *AvailableWorkersPanel::weekLines(const TrackedTimeOverviewEntry &entry)
{
    // Combines the tracked hours of the summary with the shifts planned ahead. m_now and m_weekEnd
    // are the values given to the constructor, so the figures do not move on while the panel is
    // open.
    const WorkerWeekHours hours =
        WorkerWeekHours::from(entry.summary, plannedHoursAhead(m_shifts, entry.userEmail, m_now, m_weekEnd));
    const double remaining = hours.remaining();
    auto *box = new QWidget();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    const QColor grey = themeColors().muted;
    QLabel *first =
        panelLabel(QStringLiteral("Woche: ") + formatHours(hours.worked) + QStringLiteral(" gearbeitet · ") +
                       formatHours(hours.plannedAhead) + QStringLiteral(" geplant · Soll ") + formatHours(hours.target),
                   0.9, false, grey);
    first->setObjectName(QStringLiteral("weekHoursLabel"));
    layout->addWidget(first);
    // Rounded for the choice of colour only; the label formats the exact balance. So -0.04 counts
    // as zero and is grey, 0.06 counts as 0.1 and is green.
    const double balance = std::round(hours.balance * 10) / 10;
    const QString balanceColor = balance > 0   ? QStringLiteral("#4CAF50")
                                 : balance < 0 ? QStringLiteral("#F44336")
                                               : grey.name();
    QString note;
    // With 3 hours remaining the note asks to plan them, with -2.5 the sign is turned and 2.5 is
    // shown as over the target, and exactly 0 reads "Soll erreicht".
    if (remaining > 0)
        note = panelSpan(QStringLiteral("noch einplanen: ") + formatHours(remaining), grey.name(), false);
    else if (remaining < 0)
        note = panelSpan(formatHours(-remaining, true) + QStringLiteral(" über Soll"), QStringLiteral("#FF9800"), true);
    else
        note = panelSpan(QStringLiteral("Soll erreicht"), QStringLiteral("#4CAF50"), true);
    // A single label with spans, not one label per part, so that the differently coloured pieces
    // wrap together as one line of text.
    auto *second = new QLabel(panelSpan(QStringLiteral("Saldo "), grey.name(), false) +
                              panelSpan(formatHours(hours.balance, true), balanceColor, true) +
                              panelSpan(QStringLiteral(" · "), grey.name(), false) + note);
    second->setObjectName(QStringLiteral("balanceLabel"));
    second->setTextFormat(Qt::RichText);
    second->setWordWrap(true);
    // Scaled by 0.9 like the line above, done here because this label is not made by panelLabel.
    QFont font = second->font();
    font = scaledFont(font, 0.9, font.weight());
    second->setFont(font);
    layout->addWidget(second);
    return box;
}

} // namespace scheduled_work
