#include "features/jobs/dialogs/external_kva_dialog.h"

#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QUrl>

#include "components/container_icon_button.h"
#include "components/dialog_service.h"
#include "components/flush_bar.h"
#include "components/hover_price_box.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "features/jobs/blocs/add_job_bloc.h"

namespace jobs {

namespace externalkva {

// A line that opens a mail or phone link when tapped, if the desktop can open it.
QLabel *contactLine(const QString &text, const QUrl &url, const std::shared_ptr<DialogService> &dialogs,
                    const QString &name, QWidget *parent)
{
    auto *label = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(text.toHtmlEscaped()), parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::RichText);
    QObject::connect(label, &QLabel::linkActivated, label, [dialogs, url] {
        if (dialogs)
            dialogs->openUrl(url);
    });
    return label;
}

} // namespace externalkva

ExternalKVADialog::ExternalKVADialog(KvaDialogContext context, ExternalKVA estimate, QWidget *parent)
    : JobDialogBody(QStringLiteral("Third Party Kostenvoranschlag"),
                    QStringLiteral("Die Werkstatt, der Sie das Gerät gesendet haben, hat einen Kostenvoranschlag "
                                   "erstellt und bittet um eine Rückmeldung."),
                    600, parent)
    , m_context(std::move(context))
    , m_estimate(std::move(estimate))
{
    setObjectName(QStringLiteral("externalKvaDialog"));
    const ThemeColors &colors = themeColors();
    content()->addWidget(boldLabel(QStringLiteral("Reparaturpreis:"), this));
    auto *priceRow = new QHBoxLayout;
    auto *price = priceBox(m_estimate.kvaPrice, {}, this);
    price->setObjectName(QStringLiteral("externalKvaPriceBox"));
    priceRow->addWidget(price);
    auto *note = new QLabel(QStringLiteral("(Der Preis ist als ") +
                                (m_estimate.kvaNet ? QStringLiteral("Netto") : QStringLiteral("Brutto")) +
                                QStringLiteral("preis zu verstehen)"),
                            this);
    note->setObjectName(QStringLiteral("externalKvaPriceNote"));
    priceRow->addWidget(note);
    priceRow->addStretch();
    content()->addLayout(priceRow);

    auto *descriptionRow = new QHBoxLayout;
    descriptionRow->addWidget(boldLabel(QStringLiteral("Beschreibung:"), this));
    auto *copy = new QToolButton(this);
    copy->setObjectName(QStringLiteral("copyDescriptionButton"));
    copy->setAutoRaise(true);
    copy->setToolTip(QStringLiteral("Beschreibung kopieren"));
    copy->setIcon(lineDrawingIcon(
        R"(<rect x="9" y="9" width="11" height="11" rx="2"/><path d="M5 15V5a2 2 0 0 1 2-2h10"/>)", colors.muted));
    copy->setIconSize(QSize(16, 16));
    connect(copy, &QToolButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_estimate.kvaDescription);
        generateCustomFlushBar(this, QStringLiteral("Die Beschreibung wurde in die Zwischenablage kopiert"),
                               QStringLiteral("Kopiert"))
            ->show();
    });
    descriptionRow->addWidget(copy);
    descriptionRow->addStretch();
    content()->addLayout(descriptionRow);
    auto *description = new QLabel(m_estimate.kvaDescription, this);
    description->setObjectName(QStringLiteral("externalKvaDescription"));
    description->setWordWrap(true);
    description->setTextFormat(Qt::PlainText);
    content()->addWidget(description);

    content()->addWidget(boldLabel(QStringLiteral("Kontakt:"), this));
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(m_estimate.email);
    content()->addWidget(externalkva::contactLine(QStringLiteral("E-Mail: ") + m_estimate.email, mail,
                                                  m_context.dialogs, QStringLiteral("externalKvaEmailLink"), this));
    if (m_estimate.telephone && !m_estimate.telephone->isEmpty()) {
        QUrl phone;
        phone.setScheme(QStringLiteral("tel"));
        phone.setPath(*m_estimate.telephone);
        content()->addWidget(externalkva::contactLine(QStringLiteral("Telefon: ") + *m_estimate.telephone, phone,
                                                      m_context.dialogs, QStringLiteral("externalKvaPhoneLink"), this));
    }

    addAnswerButtons();
}

// Accepting or declining goes to the job's holder and closes the dialog; deciding later only closes it.
void ExternalKVADialog::addAnswerButtons()
{
    const ThemeColors &colors = themeColors();
    const auto answer = [this](bool accepted) {
        if (m_context.bloc)
            m_context.bloc->add(RespondToThirdPartyKva{accepted, m_context.shop});
        Q_EMIT finished();
    };
    // White on `background`; it answers `accepted`.
    const auto answerButton = [this, answer](const QString &text, IconKind icon, const QColor &background,
                                             const QString &name, bool accepted) {
        auto *button = new ContainerIconButton({.text = text,
                                                .icon = icon,
                                                .background = background,
                                                .foreground = QColor(Qt::white),
                                                .small = true,
                                                .expand = true},
                                               this);
        button->setObjectName(name);
        connect(button, &QAbstractButton::clicked, this, [answer, accepted] { answer(accepted); });
        return button;
    };
    auto *accept = answerButton(QStringLiteral("KVA akzeptieren"), IconKind::build, colors.success,
                                QStringLiteral("acceptExternalKvaButton"), true);
    auto *decline = answerButton(QStringLiteral("KVA ablehnen"), IconKind::cancel, colors.error,
                                 QStringLiteral("declineExternalKvaButton"), false);
    auto *later = new ContainerIconButton(
        {.text = QStringLiteral("Später entscheiden"),
         .tooltip = QStringLiteral("Der Kostenvoranschlag wird beim nächsten\nÖffnen des Auftrags wieder angezeigt"),
         .icon = IconKind::calendar,
         .background = colors.panel,
         .foreground = colors.onSurface,
         .small = true,
         .expand = true},
        this);
    later->setObjectName(QStringLiteral("decideLaterButton"));
    connect(later, &QAbstractButton::clicked, this, &ExternalKVADialog::finished);
    content()->addSpacing(15);
    content()->addWidget(accept);
    content()->addWidget(decline);
    content()->addWidget(later);
}

QCoro::Task<bool> showExternalKVADialog(QWidget *from, KvaDialogContext context)
{
    if (!context.bloc || !context.bloc->state().externalKva)
        co_return false;
    auto *body = new ExternalKVADialog(context, *context.bloc->state().externalKva);
    co_await showJobDialogUntil(from, body, &ExternalKVADialog::finished);
    co_return false;
}

} // namespace jobs
