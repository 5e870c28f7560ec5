#include "components/custom_text_field.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValidator>

#include "components/discard_widget.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/bloc/text_controller.h"
#include "core/logging/logger.h"
#include "core/utils/german_number.h"
#include "core/utils/next_emission.h"

Q_LOGGING_CATEGORY(textFieldConsole, "morvantis.textfield", QtInfoMsg)

namespace {

constexpr int suggestionRowHeight = 26;
constexpr int listMaxHeight = 200;

// Drops every character outside the allowed set, typed or pasted, instead of refusing the whole input.
class CharacterFilter : public QValidator {
public:
    CharacterFilter(QRegularExpression allowed, QObject *parent)
        : QValidator(parent)
        , m_allowed(std::move(allowed))
    {
    }

    State validate(QString &input, int &position) const override
    {
        QString kept;
        kept.reserve(input.size());
        int newPosition = position;
        for (int i = 0; i < input.size(); ++i) {
            if (m_allowed.match(input.at(i)).hasMatch())
                kept.append(input.at(i));
            else if (i < position)
                --newPosition;
        }
        input = kept;
        position = qMax(0, newPosition);
        return Acceptable;
    }

private:
    QRegularExpression m_allowed;
};

QString allowedCharacters(CustomKeyboardType type)
{
    switch (type) {
    case CustomKeyboardType::integer:
        return QStringLiteral("[0-9]");
    case CustomKeyboardType::decimal:
        // None: a dropped character changes the number ("1e3" would read as 13), so a number keeps what
        // was typed and its check refuses what is no number.
        return {};
    case CustomKeyboardType::time:
        return QStringLiteral("[0-9:]");
    default:
        return {};
    }
}

// "07:30" and "23:59"; "24:00" stays readable as the end of a day. "7:30" and "25:00" are not times.
bool isTime(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    return (hours < 24 && minutes < 60) || (hours == 24 && minutes == 0);
}

// The labels above the box: "Label:" with the counter and the required mark, then the description.
struct FieldLabels {
    QLabel *text = nullptr;
    QLabel *counter = nullptr;
    QLabel *required = nullptr;
    QLabel *description = nullptr;
};

FieldLabels addFieldLabels(QVBoxLayout *outer, QWidget *field, const CustomTextField::Options &options)
{
    FieldLabels labels;
    outer->addSpacing(options.topSpacing);
    if (!options.label.isEmpty()) {
        auto *labelRow = new QHBoxLayout;
        labelRow->setSpacing(0);
        labels.text = new QLabel(options.label + QStringLiteral(":"), field);
        labels.text->setObjectName(QStringLiteral("labelText"));
        if (options.style)
            labels.text->setFont(options.style->font(field->font()));
        labelRow->addWidget(labels.text);
        if (options.maxLength) {
            labels.counter = new QLabel(field);
            labels.counter->setObjectName(QStringLiteral("counterLabel"));
            labelRow->addWidget(labels.counter);
        }
        if (options.required) {
            labels.required = new QLabel(QStringLiteral(" *"), field);
            labels.required->setObjectName(QStringLiteral("requiredMark"));
            labelRow->addWidget(labels.required);
        }
        labelRow->addStretch();
        outer->addLayout(labelRow);
    }
    if (!options.description.isEmpty()) {
        labels.description = new QLabel(options.description, field);
        labels.description->setObjectName(QStringLiteral("descriptionLabel"));
        labels.description->setWordWrap(true);
        outer->addWidget(labels.description);
    }
    outer->addSpacing(5);
    return labels;
}

// A frameless scroll area in the field's box (the chips, the suggestions) that never takes the focus
// and lets the box's fill show through.
QScrollArea *fieldBoxScroll(QWidget *box, const QString &name, Qt::Orientation scrolled)
{
    auto *scroll = new QScrollArea(box);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    if (scrolled == Qt::Horizontal) {
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// The "create" offer under the box; hidden until a search finds nothing to choose.
QPushButton *addCreateOfferButton(QVBoxLayout *outer, QWidget *field, const std::function<void()> &create)
{
    auto *offer = new QPushButton(field);
    offer->setObjectName(QStringLiteral("createOfferButton"));
    offer->setFlat(true);
    offer->setCursor(Qt::PointingHandCursor);
    offer->setFocusPolicy(Qt::TabFocus);
    offer->hide();
    QObject::connect(offer, &QPushButton::clicked, field, [offer, create] {
        offer->hide();
        create();
    });
    auto *offerRow = new QHBoxLayout;
    offerRow->setContentsMargins(12, 2, 0, 0);
    offerRow->addWidget(offer);
    offerRow->addStretch();
    outer->addLayout(offerRow);
    return offer;
}

} // namespace

// The rounded box around the input, the chips and the suggestion list.
class FieldBox : public QFrame {
public:
    explicit FieldBox(QWidget *parent)
        : QFrame(parent)
    {
    }

    void setFill(const QColor &fill)
    {
        m_fill = fill;
        update();
    }
    QColor fill() const { return m_fill.isValid() ? m_fill : panelColor(); }

    void setFocused(bool focused)
    {
        m_focused = focused;
        update();
    }
    void setInvalid(bool invalid)
    {
        m_invalid = invalid;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor background = fill();
        if (!isEnabled())
            background = Theme::mix(background, themeColors().background, 0.4);
        painter.setBrush(background);
        QColor border = Qt::transparent;
        if (m_invalid)
            border = themeColors().error;
        else if (m_focused && isEnabled())
            border = themeColors().primary;
        painter.setPen(border.alpha() ? QPen(border, 1.5) : Qt::NoPen);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    }

private:
    QColor m_fill;
    bool m_focused = false;
    bool m_invalid = false;
};

// One row of the suggestion list. It never takes the focus, so choosing a row keeps the input focused.
class SuggestionRow : public QWidget {
public:
    SuggestionRow(int index, QWidget *parent)
        : QWidget(parent)
        , m_index(index)
    {
        setObjectName(QStringLiteral("suggestionRow"));
        setFixedHeight(suggestionRowHeight);
        setFocusPolicy(Qt::NoFocus);
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

    int index() const { return m_index; }
    void setHighlighted(bool highlighted, const QColor &fill)
    {
        setProperty("highlighted", highlighted);
        m_fill = highlighted ? fill : QColor(Qt::transparent);
        update();
    }

    std::function<void()> onPointer;
    std::function<void(int)> onPress;
    // With the row, or -1 for a release away from it.
    std::function<void(int)> onRelease;

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_fill.alpha())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(-8, 0, 8, 0), 6, 6);
    }
    void enterEvent(QEnterEvent *event) override
    {
        if (onPointer)
            onPointer();
        QWidget::enterEvent(event);
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (onPointer)
            onPointer();
        QWidget::mouseMoveEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        if (event->button() == Qt::LeftButton && onPress)
            onPress(m_index);
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && onRelease)
            onRelease(rect().contains(event->position().toPoint()) ? m_index : -1);
    }

private:
    int m_index;
    QColor m_fill = Qt::transparent;
};

// Watches presses anywhere in the program while the field has the focus, to notice a tap outside it.
class TapOutsideWatcher : public QObject {
public:
    TapOutsideWatcher(CustomTextField *field, std::function<void()> onTapOutside)
        : QObject(field)
        , m_field(field)
        , m_onTapOutside(std::move(onTapOutside))
    {
    }

    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        if (active)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }

    ~TapOutsideWatcher() override { setActive(false); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType())
            return false;
        // A press that nobody accepts travels up to the parents and passes here once per parent.
        const auto *press = static_cast<QMouseEvent *>(event);
        if (press->timestamp() == m_lastTimestamp)
            return false;
        m_lastTimestamp = press->timestamp();
        auto *widget = static_cast<QWidget *>(watched);
        if (widget != m_field && !m_field->isAncestorOf(widget))
            m_onTapOutside();
        return false;
    }

private:
    CustomTextField *m_field;
    std::function<void()> m_onTapOutside;
    bool m_active = false;
    quint64 m_lastTimestamp = 0;
};

CustomTextField::CustomTextField(Options options, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_tapWatcher = new TapOutsideWatcher(this, [this] { handleTapOutside(); });
    // One search once typing pauses, not one per key.
    m_searchTimer = new QTimer(this);
    m_searchTimer->setSingleShot(true);
    m_searchTimer->setInterval(qMax(0, m_options.searchDelayMs));
    connect(m_searchTimer, &QTimer::timeout, this,
            [this] { feed({.kind = SuggestionInteraction::Event::Kind::paused}); });
    m_interaction.hasCreateRow = bool(m_options.onCreate);
    m_interaction.hasNoneRow = m_options.allowNone;
    m_interaction.fillOnSelect = m_options.fillOnSelect;
    m_interaction.holds = m_options.holds;
    m_interaction.typedStands = m_options.typedStands;
    // A field that decides what it holds forgets its list when left, as one with a focus-lost action.
    m_interaction.keepsListUnfocused = !m_options.onFocusLost && m_options.holds == SuggestionInteraction::Holds::text;
    buildLayout();
    setFieldEnabled(m_options.enabled);
    if (!m_options.objectName.isEmpty())
        setObjectName(m_options.objectName);
    if (m_options.controller)
        bindController(m_options.controller);
}

void CustomTextField::bindController(TextController *controller)
{
    setText(controller->text());
    connect(controller, &TextController::textChanged, this, [this](const QString &text) {
        if (this->text() != text)
            setText(text);
    });
    connect(this, &CustomTextField::changed, controller, [this, controller] { controller->setText(text()); });
}

CustomTextField::~CustomTextField() = default;

void CustomTextField::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    if (m_options.showLabel) {
        const FieldLabels labels = addFieldLabels(outer, this, m_options);
        m_labelText = labels.text;
        m_counterLabel = labels.counter;
        m_requiredMark = labels.required;
        m_descriptionLabel = labels.description;
    }

    m_inputLine = new QHBoxLayout;
    m_inputLine->setContentsMargins(0, 0, 0, 0);
    m_inputLine->setSpacing(20);
    m_box = new FieldBox(this);
    m_box->setObjectName(QStringLiteral("fieldBox"));
    m_box->setFill(m_options.backgroundColor);
    m_box->setAttribute(Qt::WA_Hover);
    m_box->installEventFilter(this);
    if (m_options.width)
        m_box->setFixedWidth(*m_options.width);
    m_inputLine->addWidget(m_box, m_options.width ? 0 : 1);
    if (m_options.width)
        m_inputLine->addStretch();
    outer->addLayout(m_inputLine);

    auto *boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(20, 0, 20, 0);
    boxLayout->setSpacing(0);

    m_boxLayout = boxLayout;
    // The chips' and the suggestions' scroll areas (each with its viewport and scroll bars, styled under
    // the application's style sheet) are made only for a field that can show them: most fields never do.
    if (m_options.multiSelect)
        buildChipArea();

    m_inputRow = new QHBoxLayout;
    m_inputRow->setContentsMargins(0, 0, 0, 0);
    m_inputRow->setSpacing(10);
    if (m_options.icon) {
        m_iconLabel = new QLabel(m_box);
        m_iconLabel->setObjectName(QStringLiteral("inputIcon"));
        m_inputRow->addWidget(m_iconLabel);
    }
    buildInput();
    boxLayout->addLayout(m_inputRow);

    if (m_options.suggestions)
        buildSuggestionArea();

    if (m_options.onCreate) {
        m_createOffer = addCreateOfferButton(outer, this, [this] {
            if (m_options.onCreate)
                m_options.onCreate();
        });
    }

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    m_errorLabel->setWordWrap(true);
    QFont small;
    small.setPixelSize(12);
    m_errorLabel->setFont(small);
    m_errorLabel->setContentsMargins(20, 4, 0, 0);
    m_errorLabel->hide();
    outer->addWidget(m_errorLabel);

    if (m_options.style)
        inputWidget()->setFont(m_options.style->font(font()));
    applyInputStyle();
    updateLabelRow();
}

// Above the input line, shown while the field holds chips.
void CustomTextField::buildChipArea()
{
    m_chipScroll = fieldBoxScroll(m_box, QStringLiteral("chipScroll"), Qt::Horizontal);
    m_chipRow = new QWidget;
    m_chipRow->setObjectName(QStringLiteral("scrollContents"));
    auto *chipLayout = new QHBoxLayout(m_chipRow);
    chipLayout->setContentsMargins(0, 10, 0, 0);
    chipLayout->setSpacing(8);
    m_chipScroll->setWidget(m_chipRow);
    m_chipScroll->hide();
    m_boxLayout->insertWidget(0, m_chipScroll);
}

// Under the input line, shown while the source's answer has rows.
void CustomTextField::buildSuggestionArea()
{
    m_suggestionScroll = fieldBoxScroll(m_box, QStringLiteral("suggestionList"), Qt::Vertical);
    m_suggestionScroll->setAttribute(Qt::WA_Hover);
    m_suggestionScroll->installEventFilter(this);
    m_suggestionContainer = new QWidget;
    m_suggestionContainer->setObjectName(QStringLiteral("scrollContents"));
    m_suggestionLayout = new QVBoxLayout(m_suggestionContainer);
    m_suggestionLayout->setContentsMargins(0, 0, 0, 10);
    m_suggestionLayout->setSpacing(0);
    m_suggestionScroll->setWidget(m_suggestionContainer);
    m_suggestionScroll->hide();
    m_boxLayout->addWidget(m_suggestionScroll);

    // A press on a row walks up to the first widget that takes the focus on a click: the page's scroll
    // area, which would take the focus from the input and close the list before the release chooses
    // the row. With the input as the list's focus proxy the walk stops at the list.
    m_suggestionScroll->setFocusProxy(inputWidget());
}

void CustomTextField::buildInput()
{
    const QString hint = m_options.labelAsHint ? m_options.label : m_options.hintText;
    if (m_options.keyboardType == CustomKeyboardType::multiline) {
        m_textEdit = new QPlainTextEdit(m_box);
        m_textEdit->setObjectName(QStringLiteral("inputEdit"));
        m_textEdit->setFrameShape(QFrame::NoFrame);
        m_textEdit->setPlaceholderText(hint);
        m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_textEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_textEdit->setTabChangesFocus(true);
        m_textEdit->viewport()->setAutoFillBackground(false);
        m_textEdit->installEventFilter(this);
        m_textEdit->viewport()->installEventFilter(this);
        connect(m_textEdit->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
                [this] { updateMultilineHeight(); });
        connect(m_textEdit, &QPlainTextEdit::textChanged, this, [this] {
            updateLabelRow();
            updateMultilineHeight();
            if (!m_settingText)
                onUserEdit();
        });
        m_inputRow->addWidget(m_textEdit, 1);
        updateMultilineHeight();
        return;
    }

    m_lineEdit = new QLineEdit(m_box);
    m_lineEdit->setObjectName(QStringLiteral("inputEdit"));
    // Its look is the application style sheet's rule for field inputs: a style sheet of its own is
    // parsed and gives the input a style object of its own in every field.
    m_lineEdit->setProperty("fieldInput", m_options.isDense ? QStringLiteral("dense") : QStringLiteral("regular"));
    m_lineEdit->setFrame(false);
    m_lineEdit->setPlaceholderText(hint);
    m_lineEdit->installEventFilter(this);
    if (const QString allowed = allowedCharacters(m_options.keyboardType); !allowed.isEmpty())
        m_lineEdit->setValidator(new CharacterFilter(QRegularExpression(allowed), m_lineEdit));
    if (m_options.obscureText)
        m_lineEdit->setEchoMode(QLineEdit::Password);
    if (m_options.minHeight > 0)
        m_lineEdit->setMinimumHeight(m_options.minHeight);
    if (m_options.maxHeight)
        m_lineEdit->setMaximumHeight(*m_options.maxHeight);
    connect(m_lineEdit, &QLineEdit::textEdited, this, [this] { onUserEdit(); });
    connect(m_lineEdit, &QLineEdit::textChanged, this, [this] { updateLabelRow(); });
    connect(m_lineEdit, &QLineEdit::returnPressed, this, [this] { onReturnPressed(); });
    m_inputRow->addWidget(m_lineEdit, 1);

    if (m_options.obscureText && m_options.revealToggle) {
        m_revealButton = new QToolButton(m_box);
        m_revealButton->setObjectName(QStringLiteral("revealButton"));
        m_revealButton->setCursor(Qt::PointingHandCursor);
        m_revealButton->setAutoRaise(true);
        m_revealButton->setFocusPolicy(Qt::NoFocus);
        m_revealButton->setToolTip(QStringLiteral("Anzeigen"));
        connect(m_revealButton, &QToolButton::clicked, this, [this] { setObscureText(!m_options.obscureText); });
        m_inputRow->addWidget(m_revealButton);
    }
}

void CustomTextField::applyInputStyle()
{
    const ThemeColors &c = themeColors();
    if (m_textEdit) {
        const int vertical = m_options.isDense ? 6 : 11;
        const QString sheet = QStringLiteral("background: transparent; border: none; color: %1; "
                                             "selection-background-color: %2; selection-color: %3; padding: %4px 0;")
                                  .arg(c.onSurface.name(), c.primary.name(), c.onPrimary.name())
                                  .arg(vertical);
        m_textEdit->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(sheet));
        updateMultilineHeight();
    }
    if (m_iconLabel && m_options.icon)
        m_iconLabel->setPixmap(kitPixmap(*m_options.icon, c.primary, 20, devicePixelRatioF()));
    if (m_revealButton)
        m_revealButton->setIcon(
            kitIcon(m_options.obscureText ? IconKind::visibility : IconKind::visibilityOff, c.muted));
    // The labels take their colours from their palettes: a style sheet each would be parsed, and give
    // each label a style object of its own, in every field.
    if (m_descriptionLabel)
        setTextColor(m_descriptionLabel, c.muted);
    if (m_requiredMark)
        setTextColor(m_requiredMark, c.error);
    setTextColor(m_errorLabel, c.error);
    if (m_createOffer)
        m_createOffer->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; "
                                                    "padding: 2px 8px; text-align: left; }")
                                         .arg(c.primary.name()));
    updateLabelRow();
    updateChips();
    if (!m_rows.isEmpty())
        updateHighlight();
}

void CustomTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        applyInputStyle();
    QWidget::changeEvent(event);
}

void CustomTextField::updateMultilineHeight()
{
    if (!m_textEdit)
        return;
    // The field grows with its text, without a line limit, inside the caller's height limits.
    const QFontMetrics metrics(m_textEdit->font());
    const int padding = m_options.isDense ? 12 : 22;
    const int lines = qMax(1, qRound(m_textEdit->document()->documentLayout()->documentSize().height()));
    int height =
        lines * metrics.lineSpacing() + padding + 2 * static_cast<int>(m_textEdit->document()->documentMargin());
    height = qMax(height, m_options.minHeight);
    if (m_options.maxHeight) {
        height = qMin(height, *m_options.maxHeight);
        m_textEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    m_textEdit->setFixedHeight(height);
}

int CustomTextField::characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

void CustomTextField::updateLabelRow()
{
    if (!m_counterLabel || !m_options.maxLength)
        return;
    const int count = characterCount(text());
    m_counterLabel->setText(QStringLiteral(" (%1 / %2)").arg(count).arg(*m_options.maxLength));
    const bool tooLong = count > *m_options.maxLength;
    m_counterLabel->setProperty("tooLong", tooLong);
    setTextColor(m_counterLabel, tooLong ? themeColors().error : themeColors().onSurface);
}

QString CustomTextField::text() const
{
    return m_textEdit ? m_textEdit->toPlainText() : m_lineEdit->text();
}

void CustomTextField::setText(const QString &text)
{
    setTextSilently(text);
}

void CustomTextField::setTextSilently(const QString &text)
{
    m_settingText = true;
    if (m_textEdit) {
        m_textEdit->setPlainText(text);
    } else {
        m_lineEdit->setText(text);
        // Qt leaves the cursor, and with it the view, at the end of a text it is given: a stored
        // customer longer than the field would show its address rather than its name.
        m_showsStartOfGivenText = !m_lineEdit->hasFocus();
        if (m_showsStartOfGivenText)
            m_lineEdit->setCursorPosition(0);
    }
    m_settingText = false;
    if (m_options.suggestions)
        feed({.kind = SuggestionInteraction::Event::Kind::given, .text = text});
    updateLabelRow();
    recheck();
}

void CustomTextField::setSelectedValue(const std::optional<SuggestionItem> &value)
{
    m_selectedValue = value;
    if (value && m_createOffer)
        m_createOffer->hide();
    recheck();
    updateUnchosenMark();
}

void CustomTextField::setObscureText(bool obscure)
{
    m_options.obscureText = obscure;
    if (m_lineEdit)
        m_lineEdit->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    if (m_revealButton) {
        m_revealButton->setToolTip(obscure ? QStringLiteral("Anzeigen") : QStringLiteral("Verbergen"));
        m_revealButton->setIcon(kitIcon(obscure ? IconKind::visibility : IconKind::visibilityOff, themeColors().muted));
    }
}

void CustomTextField::setHintText(const QString &hint)
{
    m_options.hintText = hint;
    const QString shown = m_options.labelAsHint ? m_options.label : hint;
    if (m_lineEdit)
        m_lineEdit->setPlaceholderText(shown);
    if (m_textEdit)
        m_textEdit->setPlaceholderText(shown);
}

void CustomTextField::setFieldEnabled(bool enabled)
{
    m_options.enabled = enabled;
    // A disabled field still shows its text for reading; only input and chips stop reacting.
    if (m_lineEdit)
        m_lineEdit->setEnabled(enabled);
    if (m_textEdit)
        m_textEdit->setReadOnly(!enabled);
    if (m_textEdit)
        m_textEdit->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    m_box->setEnabled(enabled);
    updateChips();
}

void CustomTextField::setBoxColor(const QColor &color)
{
    m_options.backgroundColor = color;
    m_box->setFill(color);
    if (!m_rows.isEmpty())
        updateHighlight();
}

void CustomTextField::setSuffix(QWidget *suffix)
{
    if (m_suffix)
        m_suffix->deleteLater();
    m_suffix = suffix;
    if (suffix)
        m_inputRow->addWidget(suffix);
}

void CustomTextField::setLeading(QWidget *leading)
{
    if (m_leading)
        m_leading->deleteLater();
    m_leading = leading;
    if (leading)
        m_inputLine->insertWidget(0, leading);
}

void CustomTextField::setTooltipWidget(QWidget *tooltip)
{
    if (m_tooltip)
        m_tooltip->deleteLater();
    m_tooltip = tooltip;
    if (tooltip) {
        const int boxIndex = m_inputLine->indexOf(m_box);
        m_inputLine->insertWidget(boxIndex + 1, tooltip);
    }
}

QWidget *CustomTextField::inputWidget() const
{
    return m_textEdit ? static_cast<QWidget *>(m_textEdit) : m_lineEdit;
}

void CustomTextField::focusInput(Qt::FocusReason reason)
{
    inputWidget()->setFocus(reason);
}

bool CustomTextField::inputHasFocus() const
{
    return m_interaction.focused;
}

void CustomTextField::setChips(const QList<SuggestionItem> &chips)
{
    m_chips = chips;
    updateChips();
    recheck();
}

void CustomTextField::updateChips()
{
    if (!m_chipRow) {
        if (m_chips.isEmpty())
            return;
        buildChipArea();
    }
    auto *layout = static_cast<QHBoxLayout *>(m_chipRow->layout());
    while (QLayoutItem *item = layout->takeAt(0)) {
        discardWidget(item->widget());
        delete item;
    }
    m_chipScroll->setVisible(!m_chips.isEmpty());
    if (m_chips.isEmpty())
        return;
    const ThemeColors &c = themeColors();
    int tallest = 0;
    for (const SuggestionItem &chip : std::as_const(m_chips)) {
        auto *box = new ShadowBox(m_chipRow);
        box->setObjectName(QStringLiteral("chip"));
        box->setFill(Theme::instance().isDark() ? c.surface : shadowBoxFill());
        box->setPadding(10, 4);
        box->setCursor(m_options.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        auto *text = new QLabel(m_options.chipLabel ? m_options.chipLabel(chip) : chip.text, box);
        text->setObjectName(QStringLiteral("chipText"));
        row->addWidget(text);
        if (m_options.trailingBuilder) {
            if (QWidget *trailing = m_options.trailingBuilder(chip)) {
                trailing->setParent(box);
                row->addWidget(trailing);
            }
        }
        auto *remove = new QToolButton(box);
        remove->setObjectName(QStringLiteral("chipDeleteButton"));
        remove->setAutoRaise(true);
        remove->setFocusPolicy(Qt::NoFocus);
        remove->setIcon(kitIcon(IconKind::deleteForever, m_options.enabled ? c.error : c.muted));
        remove->setIconSize(QSize(18, 18));
        remove->setEnabled(m_options.enabled);
        row->addWidget(remove);
        // The caller removes the chip when told that it was chosen.
        connect(remove, &QToolButton::clicked, this, [this, chip] {
            if (!m_options.enabled)
                return;
            const QStringList before = chipTexts();
            Q_EMIT selected(chip);
            // Removed while the field is not being edited, the click is the whole visit: no leaving comes
            // to tell the form. While it is, leaving compares the chips as it compares the text.
            if (!m_interaction.focused && !m_interaction.choosing() && chipTexts() != before)
                Q_EMIT userChanged();
        });
        layout->addWidget(box);
        tallest = qMax(tallest, box->sizeHint().height());
    }
    layout->addStretch();
    // Measured from the chips themselves: the row's layout counts only widgets already shown, and the
    // chips just made are shown a turn later, which left the row a flat bar without its chips.
    const QMargins margins = layout->contentsMargins();
    m_chipScroll->setFixedHeight(margins.top() + tallest + margins.bottom() + 4);
}

bool CustomTextField::eventFilter(QObject *watched, QEvent *event)
{
    const bool onInput = watched == m_lineEdit || watched == m_textEdit;
    if (m_options.suggestions) {
        switch (event->type()) {
        case QEvent::HoverMove:
        case QEvent::MouseMove:
        case QEvent::HoverEnter:
        case QEvent::Enter:
        case QEvent::Leave:
            // Content that appears under a resting pointer (the list opening, its rows changing) is
            // sent hover events as well: the state tells a pointer that moved from one that rests.
            feedPointer();
            break;
        case QEvent::MouseButtonPress:
            feed({.kind = SuggestionInteraction::Event::Kind::pressed, .row = -1});
            break;
        default:
            break;
        }
    }

    if (watched == m_suggestionScroll) {
        if (event->type() == QEvent::Enter)
            Q_EMIT suggestionsHover(true);
        else if (event->type() == QEvent::Leave)
            Q_EMIT suggestionsHover(false);
        return false;
    }

    if (!onInput)
        return false;

    // Tab leaves the field as it is shown.
    const bool leavingKey =
        event->type() == QEvent::KeyPress && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab ||
                                              static_cast<QKeyEvent *>(event)->key() == Qt::Key_Backtab);
    if (m_showsStartOfGivenText && !leavingKey &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::KeyPress)) {
        m_showsStartOfGivenText = false;
        // A click puts the cursor where it lands; focus from the keyboard or the program, or a key,
        // continues the text at its end, unless the program has since selected or moved in the text.
        const bool untouched = m_lineEdit->cursorPosition() == 0 && !m_lineEdit->hasSelectedText();
        if (untouched &&
            (event->type() == QEvent::KeyPress || static_cast<QFocusEvent *>(event)->reason() != Qt::MouseFocusReason))
            m_lineEdit->end(false);
    }

    using Kind = SuggestionInteraction::Event::Kind;
    if (event->type() == QEvent::FocusIn) {
        handleFocusChange(true, SuggestionInteraction::Leave::other);
    } else if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // A window losing activation or a popup keeps the field's focus in its own window.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            if (reason == Qt::MouseFocusReason)
                handleTapOutside();
            const SuggestionInteraction::Leave leave =
                reason == Qt::TabFocusReason       ? SuggestionInteraction::Leave::tab
                : reason == Qt::BacktabFocusReason ? SuggestionInteraction::Leave::backtab
                : reason == Qt::MouseFocusReason   ? SuggestionInteraction::Leave::click
                                                   : SuggestionInteraction::Leave::other;
            handleFocusChange(false, leave);
        }
    } else if (event->type() == QEvent::ShortcutOverride && m_options.suggestions &&
               static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape && m_interaction.takesEscape()) {
        // Escape closes the open list first; only a second Escape reaches the page or dialog.
        event->accept();
        return true;
    } else if (event->type() == QEvent::KeyPress && m_options.suggestions) {
        const auto *key = static_cast<QKeyEvent *>(event);
        std::optional<Kind> kind;
        switch (key->key()) {
        case Qt::Key_Escape:
            kind = Kind::escape;
            break;
        case Qt::Key_Up:
            kind = Kind::arrowUp;
            // The cursor goes to the end of the text, whatever the list does.
            if (m_lineEdit)
                m_lineEdit->end(false);
            else
                m_textEdit->moveCursor(QTextCursor::End);
            break;
        case Qt::Key_Down:
            kind = Kind::arrowDown;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            kind = Kind::enter;
            break;
        default:
            break;
        }
        if (!kind)
            return false;
        // Enter still reaches the input afterwards: editing completes, then submission.
        const bool consumed = feed({.kind = *kind, .pointer = QCursor::pos()});
        return consumed && *kind != Kind::enter;
    }
    return false;
}

bool CustomTextField::feed(SuggestionInteraction::Event event)
{
    using Report = SuggestionInteraction::Effects::Report;
    const SuggestionInteraction before = m_interaction;
    SuggestionInteraction::Step step = SuggestionInteraction::reduce(m_interaction, event);
    m_interaction = std::move(step.state);
    const SuggestionInteraction::Effects &effects = step.effects;

    if (effects.closeList) {
        m_searchTimer->stop();
        hideSuggestions();
    }
    if (effects.report == Report::row && effects.show) {
        // What leaving took is shown before the page is told: it stores what the field shows.
        setTextSilently(*effects.show);
        if (m_lineEdit)
            m_lineEdit->setCursorPosition(0);
    }
    if (effects.report != Report::none)
        reportFocusLoss(effects);
    if (effects.searchLater)
        m_searchTimer->start();
    if (effects.search) {
        m_searchTimer->stop();
        requestSuggestions(*effects.search);
    }
    if (before.choosing() && !m_interaction.choosing()) {
        Q_EMIT settled();
        // Back in the field before the answer came: it is not left yet.
        if (!m_interaction.focused)
            noteLeft();
    }
    if (!effects.closeList && m_interaction.listShown() && (!before.listShown() || before.rows != m_interaction.rows))
        renderSuggestions();
    else if (before.highlighted() != m_interaction.highlighted())
        updateHighlight();
    if (effects.scroll)
        scrollToRow(m_interaction.highlighted());
    if (effects.create) {
        if (m_options.onCreate)
            m_options.onCreate();
    } else if (effects.choose) {
        if (effects.show) {
            setTextSilently(*effects.show);
            if (m_lineEdit) {
                m_lineEdit->deselect();
                // A long record (a customer with its address) shows its number and name; typing goes on
                // at the end.
                m_lineEdit->setCursorPosition(0);
                m_showsStartOfGivenText = true;
            }
        }
        emitChoice(*effects.choose);
    }
    return effects.consumed;
}

void CustomTextField::feedPointer()
{
    feed({.kind = SuggestionInteraction::Event::Kind::pointer, .row = rowUnderPointer(), .pointer = QCursor::pos()});
}

int CustomTextField::rowUnderPointer() const
{
    // Where the pointer is now, not where an event says: a hover entering carries no position.
    if (!m_suggestionScroll || !m_suggestionScroll->isVisible())
        return -1;
    const QPoint at = QCursor::pos();
    if (!m_suggestionScroll->viewport()->rect().contains(m_suggestionScroll->viewport()->mapFromGlobal(at)))
        return -1;
    for (const SuggestionRow *row : std::as_const(m_rows)) {
        if (row->isVisible() && row->rect().contains(row->mapFromGlobal(at)))
            return row->index();
    }
    return -1;
}

void CustomTextField::onUserEdit()
{
    if (m_createOffer)
        m_createOffer->hide();
    if (m_options.suggestions) {
        // The answer of the earlier text is gone; what leaving reports waits for the new one.
        m_lastResult.reset();
        ++m_requestSerial;
        feed({.kind = SuggestionInteraction::Event::Kind::edited, .text = text(), .pointer = QCursor::pos()});
    }
    Q_EMIT changed();
    if (!m_options.suggestions)
        Q_EMIT userChanged();
    if (m_error) {
        showError(runChecks(false));
        m_errorFromChecks = true;
    }
}

void CustomTextField::onReturnPressed()
{
    Q_EMIT finished();
    Q_EMIT submitted();
}

void CustomTextField::handleTapOutside()
{
    // One press may arrive both as a focus change and through the watcher; it counts once.
    if (m_tapOutsidePending)
        return;
    m_tapOutsidePending = true;
    QMetaObject::invokeMethod(
        this, [this] { m_tapOutsidePending = false; }, Qt::QueuedConnection);
    feed({.kind = SuggestionInteraction::Event::Kind::tappedOutside});
    if (m_options.finishOnTapOutside) {
        qCDebug(textFieldConsole) << "onFinsished";
        Q_EMIT finished();
    }
}

void CustomTextField::handleFocusChange(bool gained, SuggestionInteraction::Leave leave)
{
    m_box->setFocused(gained);
    m_tapWatcher->setActive(gained);
    // Back before the answer to the last leaving came: the field still compares with what it had then.
    if (gained && !m_interaction.choosing()) {
        m_textAtFocus = text();
        m_chipsAtFocus = chipTexts();
    }
    if (gained && m_createOffer)
        m_createOffer->hide();
    if (gained)
        updateUnchosenMark();
    if (!m_options.suggestions) {
        // Without a list there is nothing to take: leaving is only reported, however the field is left.
        m_interaction.focused = gained;
        if (!gained && m_options.onFocusLost)
            m_options.onFocusLost(std::nullopt, -1);
        return;
    }
    using Kind = SuggestionInteraction::Event::Kind;
    if (gained) {
        if (!m_interaction.keepsListUnfocused)
            m_lastResult.reset();
        feed({.kind = Kind::focusGained, .pointer = QCursor::pos()});
        if (m_lineEdit && !m_interaction.keepsListUnfocused) {
            // Deferred: the click that focused the field would otherwise clear the selection again.
            QMetaObject::invokeMethod(
                m_lineEdit,
                [edit = QPointer<QLineEdit>(m_lineEdit)] {
                    if (edit)
                        edit->selectAll();
                },
                Qt::QueuedConnection);
        }
        return;
    }
    feed({.kind = Kind::left, .leave = leave});
    // What leaving took is shown and reported by now, unless an answer still decides it.
    if (!m_interaction.choosing())
        noteLeft();
    if (!m_interaction.keepsListUnfocused)
        m_lastResult.reset();
    Q_EMIT suggestionsHover(false);
    if (m_createOffer) {
        // After the page took what the field reported: a selection made from it hides the offer.
        QMetaObject::invokeMethod(
            this, [this] { updateCreateOffer(); }, Qt::QueuedConnection);
    }
}

void CustomTextField::reportFocusLoss(const SuggestionInteraction::Effects &effects)
{
    using Report = SuggestionInteraction::Effects::Report;
    if (m_options.onFocusLost) {
        switch (effects.report) {
        case Report::none:
        case Report::onAnswer:
            // The answer on its way reports once it comes.
            break;
        case Report::nothing:
            // Passed through without typing or moving in the list: as if no list had loaded, so that
            // leaving takes nothing nobody typed or chose.
            m_options.onFocusLost(std::nullopt, -1);
            break;
        case Report::row:
            // An answer, even an empty one, tells the page that leaving decided: -1 took no row.
            m_options.onFocusLost(m_lastResult.value_or(SuggestionResult{}), effects.reportRow);
            break;
        }
    }
    if (effects.report == Report::row) {
        m_unchosenNotFound = !m_lastResult || m_lastResult->records.isEmpty();
        updateCreateOffer();
        updateUnchosenMark();
    }
}

void CustomTextField::updateUnchosenMark()
{
    // A record field that took none for its text says so, until the text changes or a record is chosen;
    // a save checks it as it checks the rest.
    if (m_interaction.unchosen && !m_interaction.focused && !m_selectedValue) {
        showError(unchosenMessage());
        m_errorFromChecks = true;
    } else if (m_error && *m_error == unchosenMessage()) {
        showError(std::nullopt);
    }
}

QString CustomTextField::unchosenMessage() const
{
    return labelNoun().noneNominative() + QStringLiteral(" ausgewählt");
}

bool CustomTextField::editedSinceFocus() const
{
    return m_interaction.focused && (text() != m_textAtFocus || chipTexts() != m_chipsAtFocus);
}

QStringList CustomTextField::chipTexts() const
{
    QStringList texts;
    for (const SuggestionItem &chip : m_chips)
        texts << chip.text;
    return texts;
}

void CustomTextField::noteLeft()
{
    if (text() == m_textAtFocus && chipTexts() == m_chipsAtFocus)
        return;
    // Compared from here on with what it holds now: leaving again without a change is none.
    m_textAtFocus = text();
    m_chipsAtFocus = chipTexts();
    Q_EMIT userChanged();
}

bool CustomTextField::unchosen() const
{
    return m_interaction.unchosen && !m_selectedValue;
}

void CustomTextField::updateCreateOffer()
{
    if (!m_createOffer)
        return;
    const QString typed = text().trimmed();
    // "Not found" only once the answer to the text came and found none: never while it is on its way.
    const bool offer =
        !m_interaction.focused && !m_interaction.choosing() && !typed.isEmpty() && !m_selectedValue &&
        m_options.enabled && !m_options.multiSelect &&
        (m_interaction.holds != SuggestionInteraction::Holds::record || (m_interaction.unchosen && m_unchosenNotFound));
    if (offer)
        m_createOffer->setText(
            QStringLiteral("„%1“ nicht gefunden: %2 erstellen").arg(typed, labelNoun().nominative()));
    m_createOffer->setVisible(offer);
}

namespace {

QCoro::Task<SuggestionResult> askSource(std::function<QCoro::Task<SuggestionResult>(QString)> source, QString text)
{
    try {
        // Named, not `co_return co_await`: GCC 12 destroys temporaries of such an expression twice.
        SuggestionResult result = co_await source(text);
        co_return result;
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Laden der Vorschläge: ") + QString::fromUtf8(error.what()),
                       QString::fromUtf8(error.what()), currentStackTrace());
        co_return SuggestionResult{};
    }
}

QCoro::Task<bool> runDelete(std::function<QCoro::Task<void>(SuggestionItem)> remove, SuggestionItem item)
{
    try {
        co_await remove(item);
        co_return true;
    } catch (const std::exception &error) {
        logger().error(QStringLiteral("Fehler beim Löschen des Vorschlags: ") + QString::fromUtf8(error.what()),
                       QString::fromUtf8(error.what()), currentStackTrace());
        co_return false;
    }
}

QStringList textsOf(const SuggestionResult &result)
{
    QStringList texts;
    texts.reserve(result.records.size());
    for (const SuggestionItem &item : result.records)
        texts.append(item.text);
    return texts;
}

} // namespace

void CustomTextField::requestSuggestions(const QString &query)
{
    if (!m_options.suggestions)
        return;
    // Nothing is shown until the answer of the newest request arrives; an older answer that arrives
    // later is dropped, so quick typing never shows the rows of an earlier text.
    hideSuggestions();
    const quint64 serial = ++m_requestSerial;
    QCoro::connect(askSource(m_options.suggestions, query), this, [this, serial, query](SuggestionResult result) {
        // Quick typing never shows the rows of an earlier text; an answer after the field was left is the
        // interaction's to judge.
        if (serial != m_requestSerial || (!m_interaction.focused && !m_interaction.choosing()))
            return;
        // The chosen record comes first, once: further down the answer it moves up rather than showing twice.
        if (query.isEmpty() && m_selectedValue &&
            (result.records.isEmpty() || result.records.first().text != m_selectedValue->text)) {
            result.records.removeIf([&](const SuggestionItem &item) { return item.text == m_selectedValue->text; });
            result.records.prepend(*m_selectedValue);
        }
        m_lastResult = std::move(result);
        feed({.kind = SuggestionInteraction::Event::Kind::listLoaded,
              .query = query,
              .rows = textsOf(*m_lastResult),
              .pointer = QCursor::pos()});
        if (!m_interaction.focused && !m_interaction.keepsListUnfocused)
            m_lastResult.reset();
        if (m_interaction.listShown() && m_rows.isEmpty())
            renderSuggestions();
    });
}

void CustomTextField::hideSuggestions()
{
    for (SuggestionRow *row : std::as_const(m_rows))
        discardWidget(row);
    m_rows.clear();
    if (m_suggestionScroll)
        m_suggestionScroll->hide();
}

void CustomTextField::renderSuggestions()
{
    for (SuggestionRow *row : std::as_const(m_rows))
        discardWidget(row);
    m_rows.clear();
    while (QLayoutItem *item = m_suggestionLayout->takeAt(0))
        delete item;

    const int count = m_lastResult ? m_interaction.rowCount() : 0;
    if (count == 0) {
        m_suggestionScroll->hide();
        return;
    }

    const ThemeColors &c = themeColors();
    const int recordCount = static_cast<int>(m_lastResult->records.size());
    for (int i = 0; i < count; ++i) {
        auto *row = new SuggestionRow(i, m_suggestionContainer);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        if (i < recordCount) {
            const SuggestionItem &item = m_lastResult->records.at(i);
            row->setProperty("rowKind", QStringLiteral("record"));
            QWidget *content = m_options.suggestionBuilder ? m_options.suggestionBuilder(item) : nullptr;
            if (content) {
                content->setParent(row);
                layout->addWidget(content, 1);
            } else {
                auto *label = new QLabel(row);
                label->setObjectName(QStringLiteral("suggestionText"));
                label->setText(label->fontMetrics().elidedText(item.text, Qt::ElideRight, 10000));
                label->setToolTip(item.text);
                label->setMinimumWidth(10);
                label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                layout->addWidget(label, 1);
            }
            if (m_options.onDeleteSuggestion) {
                auto *remove = new QToolButton(row);
                remove->setObjectName(QStringLiteral("deleteSuggestionButton"));
                remove->setAutoRaise(true);
                remove->setFocusPolicy(Qt::NoFocus);
                remove->setIcon(kitIcon(IconKind::deleteForever, c.error));
                remove->setIconSize(QSize(18, 18));
                remove->setFixedSize(24, 24);
                connect(remove, &QToolButton::clicked, this, [this, item] { deleteSuggestion(item); });
                layout->addWidget(remove);
            }
            if (m_options.trailingBuilder) {
                if (QWidget *trailing = m_options.trailingBuilder(item)) {
                    trailing->setParent(row);
                    layout->addStretch();
                    layout->addWidget(trailing);
                }
            }
        } else {
            const bool isCreate = m_options.onCreate && i == recordCount;
            row->setProperty("rowKind", isCreate ? QStringLiteral("create") : QStringLiteral("none"));
            auto *label = new QLabel(
                isCreate ? labelNoun().nominative() + QStringLiteral(" erstellen") : labelNoun().noneNominative(), row);
            label->setObjectName(QStringLiteral("suggestionText"));
            if (isCreate) {
                auto *icon = new QLabel(row);
                icon->setPixmap(kitPixmap(IconKind::add, c.primary, 16, devicePixelRatioF()));
                layout->addWidget(icon);
                label->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(c.primary.name()));
            } else {
                label->setStyleSheet(QStringLiteral("color: %1;").arg(c.muted.name()));
            }
            layout->addWidget(label, 1);
        }
        row->onPointer = [this] {
            feedPointer();
        };
        row->onPress = [this](int index) {
            feed({.kind = SuggestionInteraction::Event::Kind::pressed, .row = index});
        };
        row->onRelease = [this](int index) {
            feed({.kind = SuggestionInteraction::Event::Kind::released, .row = index});
        };
        m_suggestionLayout->addWidget(row);
        m_rows.append(row);
    }
    m_suggestionScroll->setFixedHeight(qMin(listMaxHeight, count * suggestionRowHeight + 10));
    m_suggestionScroll->show();
    updateHighlight();
}

void CustomTextField::updateHighlight()
{
    const int highlighted = m_interaction.highlighted();
    const QColor fill = Theme::darken(m_box->fill(), 0.95);
    // In dark mode darkening a dark box is barely visible; lift it instead.
    const QColor shown = Theme::instance().isDark() ? Theme::mix(m_box->fill(), Qt::white, 0.08) : fill;
    for (SuggestionRow *row : std::as_const(m_rows))
        row->setHighlighted(row->index() == highlighted, shown);
}

void CustomTextField::scrollToRow(int index)
{
    QScrollBar *bar = m_suggestionScroll->verticalScrollBar();
    auto *animation = new QPropertyAnimation(bar, "value", this);
    animation->setDuration(100);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setEndValue(qBound(bar->minimum(), (index - 1) * 25, bar->maximum()));
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void CustomTextField::emitChoice(int index)
{
    std::optional<SuggestionItem> item;
    if (m_lastResult && index < m_lastResult->records.size())
        item = m_lastResult->records.at(index);
    Q_EMIT selected(item);
}

void CustomTextField::deleteSuggestion(const SuggestionItem &item)
{
    QCoro::connect(runDelete(m_options.onDeleteSuggestion, item), this, [this](bool) {
        Q_EMIT changed();
        feed({.kind = SuggestionInteraction::Event::Kind::reload, .pointer = QCursor::pos()});
    });
}

GermanNoun CustomTextField::labelNoun() const
{
    GermanNoun noun = m_options.noun;
    if (noun.singular.isEmpty())
        noun.singular = m_options.label;
    return noun;
}

std::optional<QString> CustomTextField::runChecks(bool moveFocus)
{
    const QString value = text();
    const auto focusAnd = [&](const QString &message) -> std::optional<QString> {
        if (moveFocus)
            focusInput(Qt::OtherFocusReason);
        return message;
    };

    if (m_options.multiSelect && m_options.required) {
        if (m_chips.isEmpty())
            return QStringLiteral("Es muss mindestens ") + labelNoun().indefiniteNominative() +
                   QStringLiteral(" ausgewählt werden");
        return std::nullopt;
    }
    if (m_options.suggestions && m_interaction.unchosen && !m_selectedValue && !m_interaction.focused)
        return unchosenMessage();
    if (m_options.suggestions && m_options.required && !m_options.allowFreeText) {
        if (!m_selectedValue)
            return QStringLiteral("Es muss ") + labelNoun().indefiniteNominative() +
                   QStringLiteral(" ausgewählt werden");
        if (!m_options.validator)
            return std::nullopt;
    }
    if (!value.isEmpty()) {
        switch (m_options.keyboardType) {
        case CustomKeyboardType::email: {
            static const QRegularExpression email(QStringLiteral("^[a-zA-Z0-9+_.-]+@[a-zA-Z0-9.-]+.[a-z]"));
            if (!email.match(value).hasMatch())
                return focusAnd(QStringLiteral("Bitte gültige E-Mail eingeben"));
            break;
        }
        case CustomKeyboardType::password: {
            static const QRegularExpression password(QStringLiteral("^.{8,}$"));
            if (!password.match(value).hasMatch())
                return focusAnd(QStringLiteral("Bitte ein gültiges Passwort mit mind. 8 Zeichen eingeben"));
            break;
        }
        case CustomKeyboardType::phone: {
            static const QRegularExpression phone(QStringLiteral("^[0-9+#\\- ]+$"));
            if (!phone.match(value).hasMatch())
                return focusAnd(QStringLiteral("Bitte eine gültige Telefonnummer eingeben"));
            break;
        }
        case CustomKeyboardType::decimal:
            if (!parseGermanNumber(value))
                return focusAnd(QStringLiteral("Bitte eine gültige Dezimalzahl eingeben"));
            if (!m_options.allowNegative && *parseGermanNumber(value) < 0)
                return focusAnd(QStringLiteral("Bitte keinen negativen Wert eingeben"));
            if (m_options.amount && !parseGermanAmount(value))
                return focusAnd(QStringLiteral("Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben"));
            break;
        case CustomKeyboardType::time:
            if (!isTime(value))
                return focusAnd(QStringLiteral("Bitte eine gültige Uhrzeit eingeben (HH:MM)"));
            break;
        case CustomKeyboardType::text:
        case CustomKeyboardType::multiline:
            if (m_options.maxLength && characterCount(value) > *m_options.maxLength)
                return focusAnd(QStringLiteral("Der eingegebene Text ist zu lang"));
            break;
        case CustomKeyboardType::integer:
            break;
        }
    } else if (m_options.required) {
        return focusAnd(m_options.label + QStringLiteral(" kann nicht leer sein"));
    }
    if (m_options.validator)
        return m_options.validator();
    return std::nullopt;
}

void CustomTextField::showError(const std::optional<QString> &message)
{
    m_error = message;
    m_errorLabel->setText(message.value_or(QString()));
    m_errorLabel->setVisible(message.has_value());
    m_box->setInvalid(message.has_value());
}

std::optional<QString> CustomTextField::validate()
{
    const std::optional<QString> message = runChecks(true);
    showError(message);
    m_errorFromChecks = true;
    return message;
}

bool CustomTextField::isValid()
{
    return !runChecks(false).has_value();
}

void CustomTextField::showMessage(const std::optional<QString> &message)
{
    showError(message);
    m_errorFromChecks = false;
}

void CustomTextField::recheck()
{
    // A failed check's message goes once the field passes, however it came to pass: a record chosen, a
    // chip added, a text put in. A caller's own message stays until the user types or the caller clears
    // it.
    if (m_error && m_errorFromChecks)
        showError(runChecks(false));
}

void CustomTextField::revealAndFocus()
{
    // Innermost first, so that an outer area scrolls to the inner one's new position.
    for (QWidget *parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(parent))
            area->ensureWidgetVisible(this, 20, 40);
    }
    focusInput(Qt::OtherFocusReason);
}

QString CustomTextField::errorText() const
{
    return m_error.value_or(QString());
}

bool validateFields(const QList<CustomTextField *> &fields)
{
    CustomTextField *firstInvalid = nullptr;
    for (CustomTextField *field : fields) {
        if (field->validate() && !firstInvalid)
            firstInvalid = field;
    }
    if (firstInvalid)
        firstInvalid->revealAndFocus();
    return !firstInvalid;
}

bool fieldsChoosing(QWidget *form)
{
    const QList<CustomTextField *> fields = form ? form->findChildren<CustomTextField *>() : QList<CustomTextField *>();
    return std::any_of(fields.cbegin(), fields.cend(), [](const CustomTextField *field) { return field->choosing(); });
}

bool fieldsEditing(const QWidget *form)
{
    const QList<CustomTextField *> fields = form ? form->findChildren<CustomTextField *>() : QList<CustomTextField *>();
    return std::any_of(fields.cbegin(), fields.cend(), [](const CustomTextField *field) {
        return field->options().suggestions && field->editedSinceFocus();
    });
}

QCoro::Task<bool> fieldsSettled(QPointer<QWidget> form)
{
    while (form) {
        CustomTextField *choosing = nullptr;
        for (CustomTextField *field : form->findChildren<CustomTextField *>()) {
            if (field->choosing()) {
                choosing = field;
                break;
            }
        }
        if (!choosing)
            co_return true;
        // A field destroyed meanwhile ends its wait as well.
        QPointer<CustomTextField> waited(choosing);
        bool ended = false;
        QTimer done;
        done.setSingleShot(true);
        const auto end = [&done, &ended] {
            ended = true;
            done.start(0);
        };
        QObject::connect(choosing, &CustomTextField::settled, &done, end);
        QObject::connect(choosing, &QObject::destroyed, &done, end);
        co_await untilHeard(done, ended);
        // The worker went back into the field before its answer came: the field is theirs again.
        if (waited && waited->inputHasFocus())
            co_return false;
    }
    co_return false;
}

bool validateForm(QWidget *form)
{
    return validateFields(form->findChildren<CustomTextField *>());
}

void holdScrollingOverSuggestions(CustomTextField *field)
{
    QObject::connect(field, &CustomTextField::suggestionsHover, field, [field](bool inside) {
        for (QWidget *parent = field->parentWidget(); parent; parent = parent->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(parent)) {
                scroll->verticalScrollBar()->setEnabled(!inside);
                scroll->setVerticalScrollBarPolicy(inside ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
                return;
            }
        }
    });
}
