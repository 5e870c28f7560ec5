#include "offer_components/email_template_component.h"

#include <QLabel>
#include <QVBoxLayout>

#include "components/custom_list_tile.h"
#include "components/custom_text_field.h"
#include "components/style.h"
#include "offer_components/toggle_switch.h"

namespace {

CustomTextField *multilineField(const QString &label, const QString &description, int maxLength,
                                std::optional<int> maxHeight = std::nullopt, bool required = false)
{
    CustomTextField::Options options;
    options.label = label;
    options.keyboardType = CustomKeyboardType::multiline;
    options.description = description;
    options.maxLength = maxLength;
    options.maxHeight = maxHeight;
    options.required = required;
    return new CustomTextField(options);
}

} // namespace

EmailTemplateComponent::EmailTemplateComponent(EmailTemplateOptions options,
                                               std::shared_ptr<CustomEmailSwitch> settings, QWidget *parent)
    : QWidget(parent)
    , m_options(std::move(options))
    , m_settings(std::move(settings))
{
    setObjectName(QStringLiteral("emailTemplateComponent"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addSpacing(40);
    auto *title = new QLabel(m_options.title + u':', this);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(scaledFont(title->font(), 1.2, 700));
    layout->addWidget(title);
    layout->addSpacing(15);

    m_switch = new ToggleSwitch;
    m_switch->setObjectName(QStringLiteral("extendedSwitch"));
    const QString label = m_options.label;
    auto *tile = new CustomListTile(
        {.icon = IconKind::add,
         .title = QStringLiteral("Erweiterte ") + label + QStringLiteral(" E-Mails"),
         .heading = QStringLiteral("Erweiterte ") + label + QStringLiteral(" E-Mails: "),
         .description = QStringLiteral("Mit den erweiterten ") + label +
                        QStringLiteral(" E-Mails kann das E-Mail Template komplett angepasst werden. Dabei werden von "
                                       "Morvantis keine Bausteine hinzugefügt."),
         .trailingIsSwitch = true},
        m_switch, this);
    tile->setObjectName(QStringLiteral("extendedTile"));
    layout->addWidget(tile);
    // The switch shows the state's value: a tap asks for the change and waits for the state to say so.
    connect(m_switch, &ToggleSwitch::clicked, this, [this] {
        m_switch->setChecked(m_extended);
        m_settings->setCustomEmailEnable(!m_extended, m_options.category);
    });
    connect(tile, &CustomListTile::tapped, this,
            [this] { m_settings->setCustomEmailEnable(!m_extended, m_options.category); });

    m_inputs = new QVBoxLayout;
    m_inputs->setContentsMargins(0, 0, 0, 0);
    m_inputs->setSpacing(0);
    layout->addLayout(m_inputs);
    showMode();
}

void EmailTemplateComponent::setCustomEmailEnable(qint64 mask)
{
    const bool extended = (mask >> emailCategoryIndex(m_options.category)) & 1;
    if (extended == m_extended)
        return;
    m_extended = extended;
    showMode();
}

void EmailTemplateComponent::keepTexts()
{
    if (m_subject)
        m_subjectText = m_subject->text();
    if (m_extendedBody)
        m_extendedBodyText = m_extendedBody->text();
    if (m_plain)
        m_plainText = m_plain->text();
}

void EmailTemplateComponent::showMode()
{
    m_switch->setChecked(m_extended);
    keepTexts();
    delete m_subject;
    delete m_extendedBody;
    delete m_plain;
    m_subject = m_extendedBody = m_plain = nullptr;

    const QString label = m_options.label;
    const QString available = QStringLiteral("Verfügbare Platzhalter: ") + m_options.placeholders;
    if (m_extended) {
        m_subject = multilineField(label + QStringLiteral(" E-Mail Betreff"), available, 100);
        m_subject->setObjectName(QStringLiteral("subjectField"));
        m_subject->setText(m_subjectText);
        m_extendedBody = multilineField(label + QStringLiteral(" E-Mail (Erweitert)"),
                                        available + QStringLiteral(", ") + m_options.extendedPlaceholders, 10000, 200);
        m_extendedBody->setObjectName(QStringLiteral("extendedBodyField"));
        m_extendedBody->setText(m_extendedBodyText);
        m_inputs->addWidget(m_subject);
        m_inputs->addWidget(m_extendedBody);
    } else if (m_options.withPlainText) {
        m_plain = multilineField(label + QStringLiteral(" E-Mail"), available, 1000, std::nullopt, true);
        m_plain->setObjectName(QStringLiteral("plainField"));
        m_plain->setText(m_plainText);
        m_inputs->addWidget(m_plain);
    }
}

void EmailTemplateComponent::setTexts(const QString &subject, const QString &extendedBody, const QString &plain)
{
    m_subjectText = subject;
    m_extendedBodyText = extendedBody;
    m_plainText = plain;
    if (m_subject)
        m_subject->setText(subject);
    if (m_extendedBody)
        m_extendedBody->setText(extendedBody);
    if (m_plain)
        m_plain->setText(plain);
}

QString EmailTemplateComponent::subjectText() const
{
    return m_subject ? m_subject->text() : m_subjectText;
}

QString EmailTemplateComponent::extendedBodyText() const
{
    return m_extendedBody ? m_extendedBody->text() : m_extendedBodyText;
}

QString EmailTemplateComponent::plainText() const
{
    return m_plain ? m_plain->text() : m_plainText;
}
