#include "features/kiosk/screens/kiosk_mode.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/gradient_background.h"
#include "components/icons.h"
#include "components/masonry_layout.h"
#include "components/page_stack.h"
#include "components/theme.h"
#include "features/kiosk/blocs/kiosk_bloc.h"
#include "features/kiosk/screens/kiosk_step_template.h"
#include "features/kiosk/screens/kiosk_steps.h"

namespace kiosk {

using namespace kiosk;

KioskMode::KioskMode(KioskContext context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_bloc(context.bloc)
{
    setObjectName(QStringLiteral("kioskModePage"));
    const ThemeColors &colors = Theme::instance().colors();
    auto *background = new GradientBackground(colors.primary, colors.secondary, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);
    auto *column = new QVBoxLayout(background);
    column->setContentsMargins(20, 20, 20, 20);

    m_stepArea = new QWidget(background);
    m_stepArea->setObjectName(QStringLiteral("kioskStepArea"));
    m_stepArea->setAttribute(Qt::WA_StyledBackground);
    m_stepArea->setStyleSheet(
        QStringLiteral("#kioskStepArea{background:%1;border-radius:12px;}").arg(colors.surface.name()));
    m_stepLayout = new QVBoxLayout(m_stepArea);
    m_stepLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stepArea, 1);

    auto *panel = new KioskTile(background);
    panel->setObjectName(QStringLiteral("kioskSummaryPanel"));
    panel->setFillColor(colors.surface);
    connect(panel, &KioskTile::tapped, this, &KioskMode::togglePanel);
    m_panel = panel;
    auto *panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(20, 15, 20, 15);
    auto *head = new QHBoxLayout();
    auto *titles = new QVBoxLayout();
    titles->addWidget(kioskLabel(QStringLiteral("Zusammenfassung:"), 1.2, true, m_panel));
    auto *sub =
        kioskHint(QStringLiteral("Lassen Sie sich hier eine Zusammenfassung über Ihren bisherigen Auftrag anzeigen"),
                  1.0, m_panel);
    sub->setObjectName(QStringLiteral("panelHintLabel"));
    titles->addWidget(sub);
    head->addLayout(titles, 1);
    m_arrow = new QLabel(m_panel);
    m_arrow->setObjectName(QStringLiteral("panelArrowLabel"));
    head->addWidget(m_arrow);
    panelLayout->addLayout(head);
    m_panelTiles = new QWidget(m_panel);
    m_panelTiles->setObjectName(QStringLiteral("panelTiles"));
    auto *grid = new MasonryLayout(350, m_panelTiles);
    grid->setSpacingBoth(10);
    grid->setMaxColumns(3);
    panelLayout->addWidget(m_panelTiles);
    column->addSpacing(20);
    column->addWidget(m_panel);

    connect(context.bloc, &BlocBase::stateChanged, this, &KioskMode::onState);
    onState();
}

KioskMode::~KioskMode()
{
    // A page that goes without "Fertig" or the group step's back arrow must not leave the last
    // customer's entries for the next one.
    if (!m_left && m_bloc)
        m_bloc->add(ResetKiosk{});
}

void KioskMode::leave()
{
    if (m_left)
        return;
    m_left = true;
    m_context.bloc->add(ResetKiosk{});
    Q_EMIT leaving();
    if (PageStack *stack = PageStack::of(this))
        stack->pop(this);
}

int KioskMode::panelColumns() const
{
    return MasonryLayout::columnsFor(window()->width(), 350, 3, 3);
}

void KioskMode::togglePanel()
{
    m_expanded = !m_expanded;
    rebuildPanel();
}

void KioskMode::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
}

void KioskMode::keyPressEvent(QKeyEvent *event)
{
    // Escape is the back arrow of the step on screen.
    if (event->key() == Qt::Key_Escape && m_step && m_step->frame()) {
        m_step->frame()->backButton()->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void KioskMode::onState()
{
    const KioskState &state = m_context.bloc->state();
    if (state.status != m_shownStatus)
        showStep();
    else if (m_step)
        m_step->refresh();
    if (m_errorBox)
        m_errorBox->setVisible(state.status == KioskStatus::error);
    m_panel->setVisible(state.status != KioskStatus::summary && state.status != KioskStatus::submitted);
    rebuildPanel();
    if (state.error)
        generateCustomFlushBar(this,
                               QStringLiteral("Es ist ein Fehler aufgetreten ") + state.message.value_or(QString()),
                               QStringLiteral("Fehler"), true)
            ->show();
}

void KioskMode::showStep()
{
    const KioskState &state = m_context.bloc->state();
    m_shownStatus = state.status;
    if (m_step) {
        m_step->hide();
        m_step->deleteLater();
        m_step = nullptr;
    }
    if (m_errorBox) {
        m_errorBox->deleteLater();
        m_errorBox = nullptr;
    }
    switch (state.status) {
    case KioskStatus::selectGroup:
        m_step = new SelectGroup(m_context, [this] { leave(); });
        break;
    case KioskStatus::selectManufacturer:
        m_step = new SelectManufacturer(m_context);
        break;
    case KioskStatus::selectTag:
        m_step = new SelectTag(m_context);
        break;
    case KioskStatus::selectModell:
        m_step = new SelectModell(m_context);
        break;
    case KioskStatus::selectErrors:
        m_step = new SelectErrors(m_context);
        break;
    case KioskStatus::enterDetails:
        m_step = new EnterDetails(m_context);
        break;
    case KioskStatus::enterCustomerData:
        m_step = new EnterCustomerDetails(m_context);
        break;
    case KioskStatus::summary:
        m_step = new Summary(m_context);
        break;
    case KioskStatus::submitted:
        m_step = new Submitted(m_context, [this] {
            m_left = true;
            Q_EMIT leaving();
            if (PageStack *stack = PageStack::of(this))
                stack->pop(this);
        });
        break;
    case KioskStatus::error: {
        // A catalogue that could not be loaded: its message and a way to try again, never an empty step.
        m_errorBox = new QWidget(m_stepArea);
        m_errorBox->setObjectName(QStringLiteral("kioskErrorBox"));
        QPushButton *retry = fillKioskRetryBox(m_errorBox, state.message.value_or(QString()),
                                               QStringLiteral("kioskErrorLabel"), QStringLiteral("retryButton"));
        KioskBloc *bloc = m_context.bloc;
        connect(retry, &QPushButton::clicked, bloc, [bloc] { bloc->add(RetryKioskLoad{}); });
        m_stepLayout->addWidget(m_errorBox);
        return;
    }
    case KioskStatus::route:
        return;
    }
    m_stepLayout->addWidget(m_step);
}

void KioskMode::rebuildPanel()
{
    m_arrow->setPixmap(
        kitPixmap(m_expanded ? IconKind::chevronRight : IconKind::chevronLeft, Theme::instance().colors().onSurface, 24)
            .transformed(QTransform().rotate(90)));
    auto *grid = static_cast<MasonryLayout *>(m_panelTiles->layout());
    grid->setWidthReference(window());
    clearLayout(grid);
    m_panelTiles->setVisible(m_expanded);
    if (!m_expanded)
        return;
    for (QWidget *tile : kioskSummaryTiles(m_context, true, false)) {
        tile->setParent(m_panelTiles);
        grid->addWidget(tile);
        tile->show();
    }
}

} // namespace kiosk
