#include "features/signature_station/dialogs/signature_pad_ui.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/signature_pad.h"
#include "components/style.h"
#include "features/signature_station/blocs/signature_bloc.h"
#include "features/signature_station/blocs/signature_declaration.h"
#include "features/store/blocs/store_bloc.h"

using namespace store;

namespace signature_station {

using namespace signature_station;

namespace {

QLabel *padUiText(const QString &text, QWidget *parent, double scale = 1.0, bool bold = false)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    if (scale != 1.0 || bold)
        label->setFont(scaledFont(label->font(), scale, bold ? QFont::Bold : -1));
    return label;
}

QScrollArea *padUiScroll(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea{background:black;} QScrollArea > QWidget > QWidget{background:black;}"));
    return scroll;
}

} // namespace

SignaturePadUi::SignaturePadUi(JobToSign request, SignatureBloc *bloc, std::optional<Shop> shop, QWidget *parent)
    : QWidget(parent)
    , m_request(std::move(request))
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("signaturePadUi"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#signaturePadUi{background:black;}"));
    const SignatureDeclaration declaration =
        signatureDeclaration(m_request, shop && shop->showImeiLabel, shop ? shop->notices : QList<ShopNotice>());

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_page = padUiScroll(this);
    m_page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    root->addWidget(m_page);
    auto *inner = new QWidget();
    m_columns = new QBoxLayout(QBoxLayout::LeftToRight, inner);
    m_columns->setContentsMargins(20, 20, 20, 20);
    m_page->setWidget(inner);

    buildDeclaration(declaration);
    m_textScroll = padUiScroll(inner);
    m_textScroll->setObjectName(QStringLiteral("declarationScroll"));
    m_textScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textScroll->setWidget(m_text);

    buildPadColumn(inner);

    m_columns->addWidget(m_textScroll);
    m_columns->addWidget(m_padColumn);

    arrange();
}

void SignaturePadUi::buildDeclaration(const SignatureDeclaration &declaration)
{
    // The declaration.
    m_text = new QWidget();
    m_text->setObjectName(QStringLiteral("signatureDeclaration"));
    auto *text = new QVBoxLayout(m_text);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    auto *header = new QHBoxLayout();
    auto *back = iconToolButton(kitIcon(IconKind::arrowBack, Qt::white), QStringLiteral("signatureBackButton"),
                                QString(), 24, m_text);
    // On the station its own back control lies here; the page offers no way out of its own.
    back->setVisible(!m_bloc);
    connect(back, &QToolButton::clicked, this, &SignaturePadUi::dismissed);
    header->addWidget(back);
    if (m_bloc)
        header->addSpacing(40);
    header->addWidget(padUiText(QStringLiteral("Unterschrift"), m_text, 1.3, true), 1);
    text->addLayout(header);
    text->addSpacing(20);
    QLabel *intro = padUiText(declaration.intro, m_text);
    intro->setObjectName(QStringLiteral("declarationIntroLabel"));
    text->addWidget(intro);
    QLabel *lines = padUiText(declaration.lines.join(u'\n'), m_text);
    lines->setObjectName(QStringLiteral("declarationLabel"));
    text->addWidget(lines);
    text->addWidget(padUiText(QString(u' '), m_text));
    if (declaration.showNotices) {
        QLabel *heading = padUiText(QStringLiteral("Hinweise:"), m_text);
        heading->setObjectName(QStringLiteral("noticesHeading"));
        QFont underlined = heading->font();
        underlined.setUnderline(true);
        heading->setFont(underlined);
        text->addWidget(heading);
        text->addWidget(padUiText(QString(u' '), m_text));
        for (const ShopNotice &notice : declaration.notices) {
            QLabel *line = padUiText(notice.message(), m_text);
            line->setObjectName(QStringLiteral("noticeLabel"));
            text->addWidget(line);
            text->addSpacing(5);
        }
    }
    text->addStretch(1);
}

void SignaturePadUi::buildPadColumn(QWidget *inner)
{
    // The pad and its buttons.
    m_padColumn = new QWidget(inner);
    auto *padLayout = new QVBoxLayout(m_padColumn);
    padLayout->setContentsMargins(0, 0, 0, 0);
    padLayout->setSpacing(0);
    m_pad = new SignaturePad(m_padColumn);
    m_pad->setObjectName(QStringLiteral("signaturePad"));
    m_pad->setFieldColor(QColor::fromRgba(0xFFFFC48C));
    padLayout->addWidget(m_pad);
    padLayout->addSpacing(30);
    m_buttonScroll = padUiScroll(m_padColumn);
    m_buttonScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *strip = new QWidget();
    m_buttons = new QBoxLayout(QBoxLayout::LeftToRight, strip);
    m_buttons->setContentsMargins(0, 0, 0, 0);
    m_buttons->setSpacing(10);
    // The button's own ink for its fill: white on the red and the green, dark on the amber of "Feld leeren".
    const auto button = [strip](const QString &label, IconKind icon, const QColor &fill, const QString &name) {
        auto *created = new ContainerIconButton({.text = label, .icon = icon, .background = fill}, strip);
        created->setObjectName(name);
        return created;
    };
    ContainerIconButton *cancelButton = button(QStringLiteral("Abbrechen"), IconKind::cancel, QColor(0xf4, 0x43, 0x36),
                                               QStringLiteral("signatureCancelButton"));
    ContainerIconButton *clearButton = button(QStringLiteral("Feld leeren"), IconKind::close, QColor(0xff, 0xc1, 0x07),
                                              QStringLiteral("signatureClearButton"));
    ContainerIconButton *confirmButton = button(QStringLiteral("Bestätigen"), IconKind::check, QColor(0x4c, 0xaf, 0x50),
                                                QStringLiteral("signatureConfirmButton"));
    m_buttons->addWidget(cancelButton);
    m_buttons->addWidget(clearButton);
    m_buttons->addWidget(confirmButton);
    m_buttons->addStretch(1);
    m_buttonScroll->setWidget(strip);
    padLayout->addWidget(m_buttonScroll);
    padLayout->addStretch(1);

    connect(cancelButton, &QAbstractButton::clicked, this, &SignaturePadUi::cancel);
    connect(clearButton, &QAbstractButton::clicked, m_pad, &SignaturePad::clear);
    connect(confirmButton, &QAbstractButton::clicked, this, &SignaturePadUi::confirm);
}

void SignaturePadUi::confirm()
{
    if (m_bloc) {
        const QPointer<SignaturePad> pad(m_pad);
        m_bloc->add(ProcessSignatureRequest{m_request, [pad] {
                                                return pad ? pad->toPng() : QByteArray();
                                            }});
        return;
    }
    if (!m_pad->isEmpty())
        Q_EMIT confirmed(m_pad->toPng());
}

void SignaturePadUi::cancel()
{
    if (m_bloc)
        m_bloc->add(CancelSignatureRequest{m_request});
    else
        Q_EMIT dismissed();
}

void SignaturePadUi::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void SignaturePadUi::arrange()
{
    const int w = width();
    const int h = height();
    const bool wide = w > 1000;
    const bool changed = !m_arranged || wide != m_wide;
    m_wide = wide;
    m_arranged = true;
    if (wide) {
        if (changed) {
            m_columns->setDirection(QBoxLayout::LeftToRight);
            m_columns->setSpacing(35);
            m_columns->setAlignment(m_textScroll, Qt::Alignment());
            m_page->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_textScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_buttons->setDirection(QBoxLayout::LeftToRight);
            m_textScroll->setMinimumHeight(0);
            m_textScroll->setMaximumHeight(QWIDGETSIZE_MAX);
        }
        m_textScroll->setFixedWidth(qMax(0, w / 3 - 20));
        m_padColumn->setFixedWidth(qMax(0, w * 2 / 3 - 55));
        m_pad->setFixedHeight(qMax(120, h - 150));
        m_buttonScroll->setFixedHeight(m_buttonScroll->widget()->sizeHint().height() + 2);
    } else {
        if (changed) {
            m_columns->setDirection(QBoxLayout::TopToBottom);
            m_columns->setSpacing(20);
            m_page->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            m_textScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            m_buttons->setDirection(QBoxLayout::TopToBottom);
        }
        const int columnWidth = qMax(0, w - 40);
        m_textScroll->setFixedWidth(columnWidth);
        // As high as the declaration, so that the page scrolls as a whole.
        QLayout *textLayout = m_text->layout();
        const int textHeight = textLayout->hasHeightForWidth() ? textLayout->totalHeightForWidth(columnWidth)
                                                               : m_text->sizeHint().height();
        m_textScroll->setFixedHeight(textHeight);
        m_padColumn->setFixedWidth(columnWidth);
        m_pad->setFixedHeight(250);
        m_buttonScroll->setFixedHeight(m_buttonScroll->widget()->sizeHint().height() + 2);
    }
}

QCoro::Task<std::optional<QByteArray>> showSignatureUiDialog(QWidget *context, JobToSign request, StoreBloc *store)
{
    const std::optional<Shop> shop = store ? store->state().store : std::nullopt;
    auto *body = new SignaturePadUi(std::move(request), nullptr, shop);
    const QWidget *window = context ? context->window() : nullptr;
    const QSize area = window ? window->size() : QSize(1200, 800);
    body->setFixedSize(qMax(360, area.width() - 80), qMax(420, area.height() - 80));
    auto *dialog = new CustomDialog(body, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName(QStringLiteral("signatureDialog"));
    auto signature = std::make_shared<std::optional<QByteArray>>();
    QObject::connect(body, &SignaturePadUi::confirmed, dialog, [dialog, signature](const QByteArray &png) {
        *signature = png;
        dialog->accept();
    });
    QObject::connect(body, &SignaturePadUi::dismissed, dialog, &QDialog::reject);
    dialog->open();
    co_await dialogFinished(dialog);
    co_return *signature;
}

} // namespace signature_station
