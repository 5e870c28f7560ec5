/*
 * Builds the small widgets from which the dialogs for tracked times put together their lists:
 * coloured chips, icon-and-text rows, cards and messages that fill the list's place. The functions
 * keep no state between calls. The widgets made here have no parent yet, so the caller has to put
 * them into a layout or delete them. Theme colours are read once while a widget is built, so a
 * changed theme shows only after building it again.
 */
#include "features/scheduled_work/dialogs/time_record_parts.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>

#include "components/container_icon_button.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "core/utils/enum_texts.h"
#include "core/utils/enum_values.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"

namespace scheduled_work {

namespace TimeRecordParts {

QColor orange()
{
    return QColor(0xFF, 0x98, 0x00);
}
QColor green()
{
    return QColor(0x4C, 0xAF, 0x50);
}
QColor redAccent()
{
    return QColor(0xFF, 0x52, 0x52);
}
QColor grey()
{
    return QColor(0x9E, 0x9E, 0x9E);
}

QWidget *chip(const QString &text, const QColor &color)
{
    auto *label = new QLabel(text);
    label->setObjectName(QStringLiteral("chipLabel"));
    QColor fill = color;
    fill.setAlphaF(0.15);
    // The alpha is written as 38 out of 255, since 15 % of 255 is 38.25. For orange() the sheet
    // reads color #ff9800 on rgba(255,152,0,38).
    label->setStyleSheet(QStringLiteral("QLabel { color: %1; background: rgba(%2,%3,%4,38); border-radius: 6px;"
                                        " padding: 2px 8px; font-weight: bold; }")
                             .arg(color.name())
                             .arg(color.red())
                             .arg(color.green())
                             .arg(color.blue()));
    // Maximum keeps the chip at the width of its text when the row around it has room to spare, so
    // the tinted background does not stretch into a bar.
    label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return label;
}

// Only GPS and terminal records carry the branch in their label; for the other methods a given
// branch is ignored. A branch number missing from `names` still shows as "Filiale" plus the
// number, so an empty map works too. A new VerificationMethod needs a text here and an icon in
// timeRecordMethodIcon.
QString methodLabel(VerificationMethod method, std::optional<int> branch, const std::map<int, QString> &names)
{
    static constexpr std::array texts{"NFC-Tag", "GPS", "Manuell", "Terminal"};
    QString base = enumText(method, texts);
    if ((method == VerificationMethod::gps || method == VerificationMethod::terminal) && branch) {
        const auto it = names.find(*branch);
        base += QStringLiteral(" · ") +
                (it != names.end() ? it->second : QStringLiteral("Filiale ") + QString::number(*branch));
    }
    return base;
}

namespace {

IconKind timeRecordMethodIcon(VerificationMethod method)
{
    static constexpr std::array icons{IconKind::network, IconKind::store, IconKind::edit, IconKind::inventory};
    return enumValue(method, icons, IconKind::inventory);
}

// `color` tints the icon in both cases, but the text takes it only when `bold` is set. The right
// margin of 8 keeps two such items apart in the same row.
QWidget *timeRecordIconText(IconKind icon, const QColor &color, const QString &text, bool bold = false)
{
    auto *box = new QWidget();
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(4);
    auto *iconLabel = new QLabel();
    iconLabel->setPixmap(kitPixmap(icon, color, 16));
    auto *textLabel = new QLabel(text);
    textLabel->setObjectName(QStringLiteral("itemLabel"));
    if (bold) {
        makeBold(textLabel);
        textLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    }
    row->addWidget(iconLabel);
    row->addWidget(textLabel);
    return box;
}

} // namespace

QWidget *verificationRow(const TrackedTime &time, const std::map<int, QString> &names)
{
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("verificationRow"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    const QString first = methodLabel(time.verificationMethodStart, time.startBranchNumber, names);
    row->addWidget(timeRecordIconText(timeRecordMethodIcon(time.verificationMethodStart), themeColors().muted, first));
    if (time.verificationMethodEnd) {
        const QString second = methodLabel(*time.verificationMethodEnd, time.endBranchNumber, names);
        // The labels are compared, not the methods. GPS at branch 3 and then at branch 4 gives two
        // items, while NFC at both ends gives one even if the branch numbers differ, because that
        // label leaves the branch out.
        if (second != first)
            row->addWidget(
                timeRecordIconText(timeRecordMethodIcon(*time.verificationMethodEnd), themeColors().muted, second));
    }
    row->addStretch();
    return box;
}

// Callers have to test the result before adding it, since a record without pause and deduction
// gives null and not an empty row.
QWidget *pauseRow(const TrackedTime &time, const QString &breakSuffix, const QString &exceededTooltip)
{
    // An exceeded pause shows even at 0 minutes. With 45 minutes taken and 30 allowed the item
    // reads "Pause 45 / 30 Min."; without a stored limit the second number is 0.
    const bool showPause = time.pauseMinutes >= 1 || time.pauseExceeded;
    const bool showBreak = time.deductedBreakMinutes > 0;
    if (!showPause && !showBreak)
        return nullptr;
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("pauseRow"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    if (showPause) {
        if (time.pauseExceeded) {
            QWidget *item = timeRecordIconText(
                IconKind::warning, redAccent(),
                QStringLiteral("Pause %1 / %2 Min.").arg(time.pauseMinutes).arg(time.maxPauseMinutes.value_or(0)),
                true);
            item->setToolTip(exceededTooltip);
            row->addWidget(item);
        } else {
            row->addWidget(timeRecordIconText(IconKind::receipt, themeColors().muted,
                                              QStringLiteral("Pause %1 Min.").arg(time.pauseMinutes)));
        }
    }
    if (showBreak) {
        // The plus sign joins the deduction to the pause before it. Standing alone, the text
        // starts with the number.
        auto *label = new QLabel((showPause ? QStringLiteral("+ ") : QString()) +
                                 QString::number(time.deductedBreakMinutes) + breakSuffix);
        label->setObjectName(QStringLiteral("legalBreakLabel"));
        row->addWidget(label);
    }
    row->addStretch();
    return box;
}

QWidget *messageElement(IconKind icon, const QString &text, QAbstractButton *button)
{
    auto *box = new QWidget();
    box->setObjectName(QStringLiteral("messageElement"));
    auto *column = new QVBoxLayout(box);
    // This stretch and the equal one at the end hold the content in the vertical middle, whatever
    // height the box is given.
    column->addStretch();
    auto *iconLabel = new QLabel();
    iconLabel->setPixmap(kitPixmap(icon, grey(), 56));
    column->addWidget(iconLabel, 0, Qt::AlignHCenter);
    auto *textLabel = new QLabel(text);
    textLabel->setObjectName(QStringLiteral("messageLabel"));
    textLabel->setAlignment(Qt::AlignCenter);
    textLabel->setWordWrap(true);
    column->addWidget(textLabel);
    // The layout makes the button a child of the box, which from then on deletes it.
    if (button)
        column->addWidget(button, 0, Qt::AlignHCenter);
    column->addStretch();
    return box;
}

QWidget *failureElement(const std::optional<QString> &message, std::function<void()> retry)
{
    auto *button = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Erneut versuchen"), .icon = IconKind::update});
    button->setObjectName(QStringLiteral("retryButton"));
    // The button is also the context object, so the connection ends with it. Whatever `retry`
    // captures has to live at least as long as the button.
    QObject::connect(button, &QAbstractButton::clicked, button, std::move(retry));
    return messageElement(IconKind::warning,
                          message.value_or(QStringLiteral("Es ist ein unbekannter Fehler aufgetreten")), button);
}

QScrollArea *cardList(const QString &objectName, const QList<QWidget *> &cards)
{
    auto *scroll = framelessScrollArea(nullptr, objectName);
    auto *list = new QWidget();
    auto *column = new QVBoxLayout(list);
    column->setSpacing(10);
    for (QWidget *card : cards)
        column->addWidget(card);
    // Takes up the height a short list leaves over; otherwise the cards would share it among
    // themselves.
    column->addStretch();
    scroll->setWidget(list);
    return scroll;
}

// `row` is an output only: its old value is overwritten, and the returned frame owns the new
// layout.
QFrame *card(const QString &objectName, QHBoxLayout *&row)
{
    auto *frame = new QFrame();
    frame->setObjectName(objectName);
    // The rule is tied to the object name because QLabel is a QFrame too: a plain QFrame rule
    // would give the labels inside the card the same background and corners.
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 8px; }")
                             .arg(objectName, themeColors().panel.name()));
    row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    return frame;
}

QWidget *avatar(const std::optional<User> &user, int radius)
{
    return ScheduledWorkParts::workerAvatar(user, radius);
}

} // namespace TimeRecordParts

} // namespace scheduled_work
