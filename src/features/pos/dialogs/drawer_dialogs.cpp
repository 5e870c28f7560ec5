#include "features/pos/dialogs/drawer_dialogs.h"

#include <algorithm>
#include <array>
#include <utility>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/field_table.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "features/pos/blocs/pos_bloc.h"
#include "features/pos/blocs/till_amounts.h"
#include "features/pos/blocs/till_screen_logic.h"
#include "features/pos/screens/pos_ui.h"

namespace pos {

namespace pos_drawer_dialogs {

QVBoxLayout *drawerFrame(QWidget *owner, int width, const QString &heading, const QString &explanation,
                         const std::function<void()> &onClose)
{
    QLabel *explanationLabel = nullptr;
    QVBoxLayout *layout = pos_ui::explainedDialogColumn(owner, width, heading, explanation, onClose, &explanationLabel);
    explanationLabel->setObjectName(QStringLiteral("explanationLabel"));
    return layout;
}

// A grey title over a bold value.
QWidget *infoBox(const QString &title, QLabel **value, QWidget *parent)
{
    auto *box = new pos_ui::Panel(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 8, 12, 8);
    auto *titleLabel = pos_ui::mutedLabel(title, box);
    titleLabel->setWordWrap(false);
    layout->addWidget(titleLabel);
    auto *valueLabel = new QLabel(box);
    QFont font = box->font();
    font.setPixelSize(16);
    font.setBold(true);
    valueLabel->setFont(font);
    layout->addWidget(valueLabel);
    *value = valueLabel;
    return box;
}

// A reason in the drop-down: its name in bold (with a green euro sign when it moves cash) and its
// description in grey below, at most three lines.
class DrawerReasonDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QList<DrawerEventType> &types = drawerEventTypes();
        if (index.row() < 0 || index.row() >= types.size())
            return QStyledItemDelegate::paint(painter, option, index);
        const DrawerEventType &type = types.at(index.row());
        painter->save();
        if (option.state & QStyle::State_Selected || option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, themeColors().hover);
        const QRect inner = option.rect.adjusted(10, 6, -10, -6);
        QFont bold = option.font;
        bold.setBold(true);
        painter->setFont(bold);
        painter->setPen(themeColors().onSurface);
        const QFontMetrics boldMetrics(bold);
        const QString name = drawerReasonText(type);
        painter->drawText(inner.topLeft() + QPoint(0, boldMetrics.ascent()), name);
        if (type.movesCash) {
            const QPoint at(inner.left() + boldMetrics.horizontalAdvance(name) + 6, inner.top());
            painter->drawPixmap(at, kitPixmap(IconKind::euro, pos_ui::green, boldMetrics.height(),
                                              painter->device()->devicePixelRatioF()));
        }
        QFont small = option.font;
        small.setPixelSize(std::max(10, option.font.pixelSize() > 0 ? option.font.pixelSize() - 2 : 12));
        painter->setFont(small);
        painter->setPen(themeColors().muted);
        const QFontMetrics smallMetrics(small);
        const QRect text(inner.left(), inner.top() + boldMetrics.height() + 2, inner.width(),
                         smallMetrics.height() * 3);
        painter->drawText(text, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, type.description);
        painter->restore();
    }

    // Every row has room for three lines of description: the drop-down's rows are all one height.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        QFont small = option.font;
        small.setPixelSize(std::max(10, option.font.pixelSize() > 0 ? option.font.pixelSize() - 2 : 12));
        const int width = std::max(200, option.rect.width());
        return {width, QFontMetrics(option.font).height() + 3 * QFontMetrics(small).height() + 16};
    }
};

// The drawer's amounts are the till's: none beyond what a receipt or the fiscal unit can hold. Text
// that is no amount is the field's own check.
std::optional<QString> drawerAmountBeyondLimit(const QString &text)
{
    const std::optional<double> amount = parseGermanAmount(text);
    if (!amount)
        return std::nullopt;
    const std::optional<qint64> cents = till_amounts::checkedCents(*amount);
    if (cents && till_amounts::withinLimit(*cents))
        return std::nullopt;
    return till_amounts::amountLimitMessage();
}

} // namespace pos_drawer_dialogs

using namespace pos_drawer_dialogs;

QString drawerReasonText(const DrawerEventType &type)
{
    // The backend knows this reason by its misspelt name, which is sent unchanged; people read it right.
    if (type.name == QStringLiteral("Auzahlung"))
        return QStringLiteral("Auszahlung");
    return type.name;
}

CashDrawerOpeningDialog::CashDrawerOpeningDialog(PosBloc &bloc, double suggestedAmount, QWidget *parent)
    : TillFormDialog(bloc, parent)
{
    setObjectName(QStringLiteral("cashDrawerOpeningDialog"));
    QString explanation =
        QStringLiteral("Geben Sie hier den Bargeldbestand an, mit dem der neue Tag geöffnet werden soll.");
    if (suggestedAmount != 0)
        explanation += QStringLiteral(" Standardmäßig wird der Betrag des letzten Tagesabschlusses verwendet.");
    QVBoxLayout *layout =
        drawerFrame(this, 450, QStringLiteral("Bargeldbestand:"), explanation, [this] { Q_EMIT finished(); });
    m_table->add(layout, {{.label = QStringLiteral("Bargeldbestand"),
                           .objectName = QStringLiteral("openingCashField"),
                           .keep = &m_amount,
                           .keyboardType = CustomKeyboardType::decimal,
                           .amount = true,
                           .required = true,
                           .validator = [this] {
                               return drawerAmountBeyondLimit(m_amount->text());
                           }}});
    setFirstField(m_amount);
    if (suggestedAmount != 0)
        m_amount->setText(QString::number(suggestedAmount, 'f', 2).replace(u'.', u','));
    auto *save = new ContainerIconButton({.text = QStringLiteral("Speichern")}, this);
    save->setObjectName(QStringLiteral("saveButton"));
    layout->addWidget(save, 0, Qt::AlignRight);
    connect(save, &ContainerIconButton::clicked, this, [this] { this->save(); });
    connect(m_amount, &CustomTextField::submitted, this, [this] { this->save(); });
}

void CashDrawerOpeningDialog::save()
{
    if (!m_bloc || !m_table->validate())
        return;
    const std::optional<double> amount = parseGermanAmount(m_amount->text());
    if (!amount)
        return;
    m_bloc->add(OpenSession{*amount});
    Q_EMIT finished();
}

DrawerEventDialog::DrawerEventDialog(PosBloc &bloc, PosUser user, QWidget *parent)
    : TillFormDialog(bloc, parent)
    , m_user(std::move(user))
{
    setObjectName(QStringLiteral("drawerEventDialog"));
    QVBoxLayout *layout = drawerFrame(
        this, 500, QStringLiteral("Kassenschublade öffnen"),
        QStringLiteral("Die deutsche KassenSichV. gibt vor, dass eine Kassenschublade nur unter Angabe einer "
                       "Begründung manuell geöffnet werden darf. Geben Sie daher im Folgenden einen Grund und eine "
                       "Beschreibung für die Öffnung ein."),
        [this] { Q_EMIT finished(); });
    layout->addWidget(new QLabel(QStringLiteral("Grund:"), this));
    m_reasons = new QComboBox(this);
    m_reasons->setObjectName(QStringLiteral("reasonCombo"));
    m_reasons->setPlaceholderText(QStringLiteral("Grund auswählen"));
    for (const DrawerEventType &type : drawerEventTypes()) {
        const QString shown = drawerReasonText(type);
        if (type.movesCash)
            m_reasons->addItem(kitIcon(IconKind::euro, pos_ui::green), shown);
        else
            m_reasons->addItem(shown);
        if (type.movesCash)
            m_reasons->setItemData(m_reasons->count() - 1,
                                   QStringLiteral("Es muss im Nachfolgenden ein\nbewegter Betrag angegeben werden"),
                                   Qt::ToolTipRole);
    }
    m_reasons->setItemDelegate(new DrawerReasonDelegate(m_reasons));
    m_reasons->setCurrentIndex(0);
    layout->addWidget(m_reasons);
    connect(m_reasons, &QComboBox::activated, this, [this](int index) { chooseReason(index); });

    m_table->add(layout,
                 {{.label = QStringLiteral("Beschreibung"),
                   .objectName = QStringLiteral("descriptionField"),
                   .keep = &m_description,
                   .description = QStringLiteral("Beschreiben Sie den Grund hier etwas genauer.")},
                  {.label = QStringLiteral("Betragsänderung"),
                   .objectName = QStringLiteral("amountField"),
                   .keep = &m_amount,
                   .keyboardType = CustomKeyboardType::decimal,
                   .amount = true,
                   .allowNegative = true,
                   .required = true,
                   .description = QStringLiteral("Geben Sie an, wie sich der Betrag verändert. Wenn Sie Geld entnehmen "
                                                 "wollen, müssen Sie einen negativen Betrag angeben."),
                   .validator = [this] {
                       return drawerAmountBeyondLimit(m_amount->text());
                   }}});
    connect(m_description, &CustomTextField::submitted, this, [this] {
        if (reason().movesCash)
            open();
    });
    connect(m_amount, &CustomTextField::changed, this, [this] { render(); });
    connect(m_amount, &CustomTextField::submitted, this, [this] { open(); });

    m_warning = new pos_ui::Panel(this);
    auto *warningLayout = new QHBoxLayout(m_warning);
    auto *warningIcon = new QLabel(m_warning);
    warningIcon->setPixmap(kitPixmap(IconKind::warning, pos_ui::red, 22, devicePixelRatioF()));
    warningLayout->addWidget(warningIcon);
    m_warningText = new QLabel(m_warning);
    m_warningText->setObjectName(QStringLiteral("signWarningLabel"));
    m_warningText->setWordWrap(true);
    pos_ui::setTextColor(m_warningText, pos_ui::red);
    warningLayout->addWidget(m_warningText, 1);
    layout->addWidget(m_warning);

    pos_ui::addActionRow(
        layout, this, QStringLiteral("Öffnen"), QStringLiteral("openButton"), [this] { open(); },
        [this] { Q_EMIT finished(); });
    render();
}

const DrawerEventType &DrawerEventDialog::reason() const
{
    return drawerEventTypes().at(m_reason);
}

void DrawerEventDialog::chooseReason(int index)
{
    if (index < 0 || index >= drawerEventTypes().size())
        return;
    m_reason = index;
    m_reasons->setCurrentIndex(index);
    render();
    m_description->focusInput();
}

void DrawerEventDialog::render()
{
    const DrawerEventType &type = reason();
    m_amount->setVisible(type.movesCash);
    const QString text = m_amount->text().trimmed();
    QString warning;
    if (type.movesCash && type.withdrawal && !text.startsWith(u'-'))
        warning = QStringLiteral("Um eine Entnahme von Geld zu signalisieren, muss ein negativer Betrag angegeben "
                                 "werden.");
    else if (type.movesCash && !type.withdrawal && text.startsWith(u'-'))
        warning = QStringLiteral("Um eine Einnahme von Geld zu signalisieren, muss ein positiver Betrag angegeben "
                                 "werden.");
    m_warningText->setText(warning);
    m_warning->setVisible(!warning.isEmpty());
}

void DrawerEventDialog::open()
{
    if (!m_bloc)
        return;
    const DrawerEventType type = reason();
    double amount = 0;
    if (type.movesCash) {
        // The amount is asked for only while it is shown, for a reason that moves cash.
        if (!m_table->validate(this))
            return;
        const QString text = m_amount->text().trimmed();
        amount = parseGermanAmount(text).value_or(0);
        const bool fits = type.withdrawal ? text.startsWith(u'-') : !text.startsWith(u'-');
        if (roundToCents(amount) == 0 || !fits) {
            generateCustomFlushBar(this, QStringLiteral("Die angegebene Betragsänderung ist ungültig."),
                                   QStringLiteral("Fehler"), true)
                ->show();
            return;
        }
    }
    m_bloc->add(OpenDrawer{type, m_description->text(), amount, m_user.fullName()});
    Q_EMIT finished();
}

DenominationPicture::DenominationPicture(qint64 cents, QWidget *parent)
    : QWidget(parent)
    , m_cents(cents)
{
    setObjectName(QStringLiteral("denomination%1Picture").arg(cents));
    setFixedSize(sizeHint());
}

QSize DenominationPicture::sizeHint() const
{
    return m_cents >= 500 ? QSize(80, 45) : QSize(80, 45);
}

void DenominationPicture::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool note = m_cents >= 500;
    // Each note in its colour, the euro coins gold, the 50 to 10 cent coins brass, the rest copper.
    static constexpr std::array<std::pair<int, QRgb>, 12> fills{{{50000, 0xFFC9A6D6},
                                                                 {20000, 0xFFF0D37A},
                                                                 {10000, 0xFF9FD49A},
                                                                 {5000, 0xFFF2B36B},
                                                                 {2000, 0xFF8FB4E3},
                                                                 {1000, 0xFFE8948F},
                                                                 {500, 0xFFBFBFBF},
                                                                 {200, 0xFFE6D27A},
                                                                 {100, 0xFFE6D27A},
                                                                 {50, 0xFFE8C65A},
                                                                 {20, 0xFFE8C65A},
                                                                 {10, 0xFFE8C65A}}};
    const auto found =
        std::find_if(fills.begin(), fills.end(), [this](const auto &fill) { return fill.first == m_cents; });
    const QColor fill = QColor::fromRgb(found != fills.end() ? found->second : 0xFFC98A5A);
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
    painter.setBrush(fill);
    const QString value = till_screen::denominationLabel(m_cents);
    QFont valueFont = scaledFont(font(), note ? 1.1 : 0.85, QFont::Bold);
    QRect valueRect = rect();
    if (note) {
        painter.drawRoundedRect(QRectF(1, 1, width() - 2, height() - 2), 6, 6);
        // The cashier counts by the value: the emblem keeps to the note's left edge, and the value takes
        // the rest whole, in a smaller type where a wide font would not fit ("500 €" read "00 €" once the
        // emblem lay under its first digit).
        constexpr int margin = 5;
        constexpr int emblem = 14;
        painter.setBrush(QColor(255, 255, 255, 150));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QRectF(margin, (height() - emblem) / 2.0, emblem, emblem));
        valueRect = rect().adjusted(margin + emblem + 3, 0, -margin, 0);
        while (QFontMetrics(valueFont).horizontalAdvance(value) > valueRect.width() && valueFont.pixelSize() > 8)
            valueFont.setPixelSize(valueFont.pixelSize() - 1);
    } else {
        const qreal diameter = height() - 2;
        painter.drawEllipse(QRectF((width() - diameter) / 2, 1, diameter, diameter));
    }
    painter.setPen(QColor(0x22, 0x22, 0x22));
    painter.setFont(valueFont);
    painter.drawText(valueRect, note ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignCenter, value);
}

DailyClosingDialog::DailyClosingDialog(PosBloc &bloc, double openingCash, double expectedCash, PosUser user,
                                       QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_expected(expectedCash)
    , m_user(std::move(user))
{
    setObjectName(QStringLiteral("dailyClosingDialog"));
    setMinimumWidth(560);
    setMaximumWidth(800);
    QVBoxLayout *layout =
        pos_ui::explainedDialogColumn(this, 0, QStringLiteral("Tagesabschluss"),
                                      QStringLiteral("Geben Sie die Anzahl der Scheine und Münzen ein."), {});
    auto *boxes = new QHBoxLayout;
    QLabel *opening = nullptr;
    QLabel *expected = nullptr;
    boxes->addWidget(infoBox(QStringLiteral("Startbetrag"), &opening, this));
    boxes->addWidget(infoBox(QStringLiteral("Erwarteter Endbestand"), &expected, this));
    boxes->addWidget(infoBox(QStringLiteral("Gezählter Betrag"), &m_countedLabel, this));
    opening->setText(formatAmount(openingCash));
    expected->setText(formatAmount(expectedCash));
    m_countedLabel->setObjectName(QStringLiteral("countedLabel"));
    layout->addLayout(boxes);
    layout->addWidget(pos_ui::headingLabel(QStringLiteral("Geldscheine & Münzen"), this));

    m_grid = new QWidget(this);
    new QGridLayout(m_grid);
    for (const qint64 cents : till_screen::denominationCents()) {
        auto *cell = new QWidget(m_grid);
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(0, 0, 0, 0);
        cellLayout->addWidget(new DenominationPicture(cents, cell));
        CustomTextField *count =
            makeField({.objectName = QStringLiteral("count") + QString::number(cents) + QStringLiteral("Field"),
                       .keyboardType = CustomKeyboardType::integer,
                       .topSpacing = 0,
                       .hintText = QStringLiteral("0"),
                       .showLabel = false},
                      cell);
        connect(count, &CustomTextField::changed, this, [this] { recount(); });
        cellLayout->addWidget(count, 1);
        m_counts << count;
        m_cells << cell;
    }
    layout->addWidget(m_grid);
    placeCells();

    QLabel *dummy = nullptr;
    layout->addWidget(infoBox(QStringLiteral("Differenz"), &dummy, this));
    m_differenceLabel = dummy;
    m_differenceLabel->setObjectName(QStringLiteral("differenceLabel"));
    m_reason = makeField({.label = QStringLiteral("Grund für Differenz"),
                          .objectName = QStringLiteral("reasonField"),
                          .description = QStringLiteral("Bitte Grund eingeben...")},
                         this);
    layout->addWidget(m_reason);

    pos_ui::addActionRow(
        layout, this, QStringLiteral("Abschließen"), QStringLiteral("closeDayButton"), [this] { close(); },
        [this] { Q_EMIT finished(std::nullopt); });
    recount();
}

void DailyClosingDialog::recount()
{
    QList<QString> counts;
    for (const CustomTextField *field : std::as_const(m_counts))
        counts << field->text();
    m_counted = till_screen::countedCents(counts);
    m_countedLabel->setText(formatAmount(till_amounts::toEuros(m_counted)));
    const double difference = till_amounts::toEuros(m_counted) - m_expected;
    m_differenceLabel->setText(QString::number(difference, 'f', 2).replace(u'.', u',') + QStringLiteral(" €"));
    pos_ui::setTextColor(m_differenceLabel, difference == 0 ? pos_ui::green : pos_ui::red);
    m_reason->setVisible(till_screen::differenceNeedsReason(difference));
}

void DailyClosingDialog::close()
{
    if (!m_bloc)
        return;
    const double counted = till_amounts::toEuros(m_counted);
    const bool needsReason = till_screen::differenceNeedsReason(counted - m_expected);
    if (needsReason && m_reason->text().trimmed().isEmpty()) {
        FlushBar *bar = generateCustomFlushBar(
            this, QStringLiteral("Bitte geben Sie einen Grund für die Differenz an."), QString(), false);
        bar->setObjectName(QStringLiteral("reasonMissingBar"));
        bar->show();
        QTimer::singleShot(4000, bar, [bar] { bar->dismiss(); });
        return;
    }
    m_bloc->add(CreateDailyClosing{counted, needsReason ? std::optional<QString>(m_reason->text()) : std::nullopt,
                                   m_user.lastName});
    Q_EMIT finished(DailyClosingResult{});
}

void DailyClosingDialog::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeCells();
}

void DailyClosingDialog::placeCells()
{
    const int columns = m_grid->width() > 700 ? 3 : 2;
    if (columns == m_columns)
        return;
    m_columns = columns;
    auto *grid = static_cast<QGridLayout *>(m_grid->layout());
    for (QWidget *cell : std::as_const(m_cells))
        grid->removeWidget(cell);
    for (int i = 0; i < m_cells.size(); ++i)
        grid->addWidget(m_cells.at(i), i / columns, i % columns);
}

} // namespace pos
