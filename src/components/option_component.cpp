/*
 * Builds a row of three text fields that ends in a delete button or a selection icon, depending on
 * whether it is editable. The texts enter through the constructor and option() reads them back
 * from the fields, which hold the only current copy. Amounts are rewritten when a field reports
 * that editing finished. restyle() draws the coloured icons, once at construction and again on
 * each palette change.
 */
#include "components/option_component.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_number.h"

QString reformatAmountText(const QString &text)
{
    // No value means the text could not be read, which stays distinct from a typed 0: the 0 is
    // formatted, the unreadable text is returned unchanged.
    const std::optional<double> value = parseGermanNumber(text);
    return value ? formatDecimal(*value) : text;
}

namespace {

// A price of the option: decimal, negative allowed, its hint as its only label; a typed amount is
// rewritten in the German form when editing ends.
CustomTextField *optionAmountField(const QString &hint, const QString &name, const QString &text, bool editable,
                                   QWidget *parent)
{
    auto *field = new CustomTextField({.keyboardType = CustomKeyboardType::decimal,
                                       .amount = true,
                                       .allowNegative = true,
                                       .enabled = editable,
                                       .hintText = hint,
                                       .showLabel = false},
                                      parent);
    field->setObjectName(name);
    field->setText(text);
    // The row is the context object, so the connection ends with it; the field is its child and
    // goes at the same time.
    QObject::connect(field, &CustomTextField::finished, parent, [field] {
        // An emptied field stays empty, as a price may be left out.
        if (!field->text().isEmpty())
            field->setText(reformatAmountText(field->text()));
    });
    return field;
}

} // namespace

OptionComponent::OptionComponent(const Option &option, bool editable, QWidget *parent)
    : QWidget(parent)
    , m_editable(editable)
    , m_selected(option.selected)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);

    m_description = new CustomTextField({.keyboardType = CustomKeyboardType::multiline,
                                         .enabled = editable,
                                         .hintText = QStringLiteral("Optionsbeschreibung"),
                                         .showLabel = false,
                                         .maxLength = 200},
                                        this);
    m_description->setObjectName(QStringLiteral("optionDescriptionField"));
    m_description->setText(option.description);
    // The stretch factors 2, 1 and 1 aim at half of the shared width for the description and a
    // quarter for each price.
    row->addWidget(m_description, 2);

    m_price =
        optionAmountField(QStringLiteral("Preis"), QStringLiteral("optionPriceField"), option.price, editable, this);
    row->addWidget(m_price, 1);

    m_regularPrice = optionAmountField(QStringLiteral("Regulärer Preis"), QStringLiteral("optionRegularPriceField"),
                                       option.regularPrice, editable, this);
    m_regularPrice->setToolTip(QStringLiteral("Preis wenn die Option außerhalb\ndieses KVAs gebucht wird (optional)"));
    row->addWidget(m_regularPrice, 1);

    // Exactly one of the two end widgets is created; the other pointer stays null, which restyle()
    // relies on to tell them apart.
    if (editable) {
        m_deleteButton = new QToolButton(this);
        m_deleteButton->setObjectName(QStringLiteral("deleteOptionButton"));
        m_deleteButton->setAutoRaise(true);
        m_deleteButton->setCursor(Qt::PointingHandCursor);
        m_deleteButton->setIconSize(QSize(24, 24));
        m_deleteButton->setToolTip(QStringLiteral("Option löschen"));
        // The row does not remove itself: it passes the click on, and whoever receives
        // deleteRequested decides what happens.
        connect(m_deleteButton, &QToolButton::clicked, this, &OptionComponent::deleteRequested);
        row->addWidget(m_deleteButton, 0, Qt::AlignVCenter);
    } else {
        m_selectedIcon = new QLabel(this);
        m_selectedIcon->setObjectName(QStringLiteral("optionSelectedIcon"));
        // The tooltip can be set once here because the selection does not change during the row's
        // lifetime.
        m_selectedIcon->setToolTip(option.selected ? QStringLiteral("Option vom\nKunden ausgewählt")
                                                   : QStringLiteral("Option vom Kunden\nnicht ausgewählt"));
        row->addWidget(m_selectedIcon, 0, Qt::AlignVCenter);
    }
    // Comes last because it fills in the icon of whichever end widget was just created.
    restyle();
}

OptionComponent::Option OptionComponent::option() const
{
    // The texts are returned as they stand in the fields, without a number check. The selection is
    // the one given at construction, so an editable row hands it back too, although it does not
    // show it.
    return {m_description->text(), m_price->text(), m_regularPrice->text(), m_selected};
}

void OptionComponent::restyle()
{
    const ThemeColors &c = themeColors();
    if (m_deleteButton)
        m_deleteButton->setIcon(kitIcon(IconKind::deleteForever, c.error));
    // The pixmap is drawn for the current device pixel ratio and has its colour baked in, so a new
    // colour needs a new pixmap.
    if (m_selectedIcon)
        m_selectedIcon->setPixmap(kitPixmap(m_selected ? IconKind::checkBox : IconKind::checkBoxBlank,
                                            m_selected ? c.success : c.muted, 24, devicePixelRatioF()));
}

void OptionComponent::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}
