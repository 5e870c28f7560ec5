#include "features/outside_workshop/screens/outside_workshop_login.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"

namespace outside_workshop {

namespace outside_workshop_login {

QString segment(const QString &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

} // namespace outside_workshop_login

OutsideWorkshopLogin::OutsideWorkshopLogin(QString store, std::optional<QString> errorMessage, QWidget *parent)
    : QWidget(parent)
    , m_store(std::move(store))
    , m_errorMessage(std::move(errorMessage))
{
    setObjectName(QStringLiteral("thirdPartyLoginPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->addStretch(1);
    auto *column = new QWidget(this);
    column->setMaximumWidth(700);
    column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *heading = new QLabel(QStringLiteral("Willkommen"), column);
    heading->setObjectName(QStringLiteral("welcomeLabel"));
    heading->setAlignment(Qt::AlignCenter);
    heading->setFont(TextStyle{40, 700}.font(heading->font()));
    layout->addWidget(heading);
    layout->addSpacing(20);
    auto *hint = m_hint =
        new QLabel(QStringLiteral("Sie finden die geforderten Daten auf dem Lieferschein, der dem Paket "
                                  "beiliegt.\nSollten Sie die Daten nicht finden, kontaktieren Sie bitte den "
                                  "Sender."),
                   column);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    layout->addSpacing(20);

    CustomTextField::Options jobOptions;
    jobOptions.label = QStringLiteral("Auftragsnummer");
    jobOptions.required = true;
    jobOptions.labelAsHint = true;
    m_jobNumber = new CustomTextField(jobOptions, column);
    m_jobNumber->setObjectName(QStringLiteral("jobNumberField"));
    layout->addWidget(m_jobNumber);

    CustomTextField::Options pinOptions;
    pinOptions.label = QStringLiteral("PIN");
    pinOptions.keyboardType = CustomKeyboardType::integer;
    pinOptions.required = true;
    pinOptions.labelAsHint = true;
    pinOptions.obscureText = true;
    pinOptions.finishOnTapOutside = false;
    m_pin = new CustomTextField(pinOptions, column);
    m_pin->setObjectName(QStringLiteral("pinField"));
    connect(m_pin, &CustomTextField::submitted, this, &OutsideWorkshopLogin::leadOn);
    // The crossed-out eye while the PIN is hidden, the open eye while it shows.
    m_eye = new QToolButton(m_pin);
    m_eye->setObjectName(QStringLiteral("pinVisibilityButton"));
    m_eye->setAutoRaise(true);
    m_eye->setCursor(Qt::PointingHandCursor);
    connect(m_eye, &QToolButton::clicked, this, [this] {
        m_pin->setObscureText(!m_pin->obscureText());
        restyle();
    });
    m_pin->setSuffix(m_eye);
    layout->addWidget(m_pin);
    layout->addSpacing(40);

    auto *show = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Anzeigen")}, column);
    show->setObjectName(QStringLiteral("showButton"));
    connect(show, &QAbstractButton::clicked, this, &OutsideWorkshopLogin::leadOn);
    layout->addWidget(show, 0, Qt::AlignHCenter);

    // Centred, as wide as the window allows up to 700.
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);
    restyle();
}

void OutsideWorkshopLogin::restyle()
{
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    m_eye->setIcon(kitIcon(m_pin->obscureText() ? IconKind::visibilityOff : IconKind::visibility, themeColors().muted));
    m_eye->setToolTip(m_pin->obscureText() ? QStringLiteral("PIN anzeigen") : QStringLiteral("PIN verbergen"));
}

void OutsideWorkshopLogin::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_eye)
        restyle();
}

QString OutsideWorkshopLogin::jobLocation(const QString &store, const QString &jobNumber, const QString &pin)
{
    using outside_workshop_login::segment;
    return QStringLiteral("/frontend/worker/store/") + segment(store) + u'/' + segment(jobNumber) + u'/' + segment(pin);
}

void OutsideWorkshopLogin::leadOn()
{
    Q_EMIT leadTo(jobLocation(m_store, m_jobNumber->text(), m_pin->text()));
}

void OutsideWorkshopLogin::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // After the first frame, so the bar finds the page in its window.
    QTimer::singleShot(0, this, &OutsideWorkshopLogin::firstShown);
}

void OutsideWorkshopLogin::firstShown()
{
    if (m_errorMessage)
        generateCustomFlushBar(this, *m_errorMessage, QStringLiteral("Fehler"), true)->show();
    m_jobNumber->focusInput(Qt::OtherFocusReason);
}

} // namespace outside_workshop
