#pragma once

#include <memory>

#include <QString>
#include <QWidget>

#include "shop_repository/models/email_template.h"

class CustomTextField;
class QVBoxLayout;
class ToggleSwitch;

// The e-mail text settings' side: SetCustomEmailEnable of its state holder. It answers with the new
// mask through `EmailTemplateComponent::setCustomEmailEnable`.
class CustomEmailSwitch {
public:
    virtual ~CustomEmailSwitch() = default;
    virtual void setCustomEmailEnable(bool enabled, EmailCategory category) = 0;
};

struct EmailTemplateOptions {
    QString title{};
    // The word before "E-Mail" in captions: "Auftrags", "KVA", "Rechnungs".
    QString label{};
    EmailCategory category = EmailCategory::job;
    QString placeholders{};
    QString extendedPlaceholders{};
    // Whether the built-in template's text can be edited here.
    bool withPlainText = false;
};

// The settings block of one kind of shop mail: a switch between the built-in template and a fully own
// ("extended") one, and the inputs for either. Only the inputs of the current mode exist, so a form
// check sees just those; the texts of the other mode are kept and come back with their inputs.
class EmailTemplateComponent : public QWidget {
    Q_OBJECT

public:
    EmailTemplateComponent(EmailTemplateOptions options, std::shared_ptr<CustomEmailSwitch> settings,
                           QWidget *parent = nullptr);

    // The mask of the settings state: bit (category index) set means the extended template.
    void setCustomEmailEnable(qint64 mask);
    bool isExtended() const { return m_extended; }

    // The inputs of the current mode; null while the other mode is shown. The plain input exists only
    // for a block built with the built-in template's text.
    CustomTextField *subjectField() const { return m_subject; }
    CustomTextField *extendedBodyField() const { return m_extendedBody; }
    CustomTextField *plainField() const { return m_plain; }

    void setTexts(const QString &subject, const QString &extendedBody, const QString &plain);
    QString subjectText() const;
    QString extendedBodyText() const;
    QString plainText() const;

private:
    void showMode();
    void keepTexts();

    EmailTemplateOptions m_options;
    std::shared_ptr<CustomEmailSwitch> m_settings;
    bool m_extended = false;
    ToggleSwitch *m_switch = nullptr;
    QVBoxLayout *m_inputs = nullptr;
    QString m_subjectText;
    QString m_extendedBodyText;
    QString m_plainText;
    CustomTextField *m_subject = nullptr;
    CustomTextField *m_extendedBody = nullptr;
    CustomTextField *m_plain = nullptr;
};
