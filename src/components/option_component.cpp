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
    const std::optional<double> value = parseGermanNumber(text);
    return value ? formatDecimal(*value) : text;
}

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
    row->addWidget(m_description, 2);

    m_price = new CustomTextField({.keyboardType = CustomKeyboardType::decimal,
                                   .allowNegative = true,
                                   .enabled = editable,
                                   .hintText = QStringLiteral("Preis"),
                                   .showLabel = false},
                                  this);
    m_price->setObjectName(QStringLiteral("optionPriceField"));
    m_price->setText(option.price);
    row->addWidget(m_price, 1);

    m_regularPrice = new CustomTextField({.keyboardType = CustomKeyboardType::decimal,
                                          .allowNegative = true,
                                          .enabled = editable,
                                          .hintText = QStringLiteral("Regulärer Preis"),
                                          .showLabel = false},
                                         this);
    m_regularPrice->setObjectName(QStringLiteral("optionRegularPriceField"));
    m_regularPrice->setText(option.regularPrice);
    m_regularPrice->setToolTip(QStringLiteral("Preis wenn die Option außerhalb\ndieses KVAs gebucht wird (optional)"));
    row->addWidget(m_regularPrice, 1);

    connect(m_price, &CustomTextField::finished, this,
            [this] { m_price->setText(reformatAmountText(m_price->text())); });
    connect(m_regularPrice, &CustomTextField::finished, this, [this] {
        if (!m_regularPrice->text().isEmpty())
            m_regularPrice->setText(reformatAmountText(m_regularPrice->text()));
    });

    if (editable) {
        m_deleteButton = new QToolButton(this);
        m_deleteButton->setObjectName(QStringLiteral("deleteOptionButton"));
        m_deleteButton->setAutoRaise(true);
        m_deleteButton->setCursor(Qt::PointingHandCursor);
        m_deleteButton->setIconSize(QSize(24, 24));
        m_deleteButton->setToolTip(QStringLiteral("Option löschen"));
        connect(m_deleteButton, &QToolButton::clicked, this, &OptionComponent::deleteRequested);
        row->addWidget(m_deleteButton, 0, Qt::AlignVCenter);
    } else {
        m_selectedIcon = new QLabel(this);
        m_selectedIcon->setObjectName(QStringLiteral("optionSelectedIcon"));
        m_selectedIcon->setToolTip(option.selected ? QStringLiteral("Option vom\nKunden ausgewählt")
                                                   : QStringLiteral("Option vom Kunden\nnicht ausgewählt"));
        row->addWidget(m_selectedIcon, 0, Qt::AlignVCenter);
    }
    restyle();
}

OptionComponent::Option OptionComponent::option() const
{
    return {m_description->text(), m_price->text(), m_regularPrice->text(), m_selected};
}

void OptionComponent::restyle()
{
    const ThemeColors &c = themeColors();
    if (m_deleteButton)
        m_deleteButton->setIcon(kitIcon(IconKind::deleteForever, c.error));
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
