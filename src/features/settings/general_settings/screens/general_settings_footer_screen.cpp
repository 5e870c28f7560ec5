#include "features/settings/general_settings/screens/general_settings_footer_screen.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "features/settings/general_settings/blocs/footer_bloc.h"
#include "features/settings/general_settings/dialogs/edit_groups_dialog.h"

namespace settings {

GeneralSettingsFooterScreen::GeneralSettingsFooterScreen(FooterBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                                         CurrentShopSource currentShop, bool mobileMode,
                                                         QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Fußzeilen"), parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_currentShop(std::move(currentShop))
    , m_mobileMode(mobileMode)
{
    setObjectName(QStringLiteral("generalSettingsFooterScreen"));
    form()->addWidget(formHeading(QStringLiteral("Adaptive Fußzeile:"), 1.1));
    form()->addWidget(formExplanation(
        QStringLiteral("Die adaptive Fußzeile bietet die Möglichkeit, abhängig von Geräten oder Fehlern bestimmte "
                       "Texte in der Fußzeile des Auftrags / des Kostenvoranschlags anzuzeigen.\nBeispiel: Bei Geräten "
                       "ab dem iPhone 11 steht in der Fußzeile \"es wird eine Meldung in den Einstellungen "
                       "angezeigt.\"")));
    auto *rows = new QWidget();
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 10, 0, 0);
    m_rows->setSpacing(12);
    form()->addWidget(rows);
    auto *add = new QToolButton();
    add->setObjectName(QStringLiteral("addNoticeButton"));
    add->setText(QStringLiteral("+"));
    add->setFont(scaledFont(add->font(), 1.2, QFont::Bold));
    add->setToolTip(QStringLiteral("Neuen Abschnitt\nhinzufügen"));
    add->setAutoRaise(true);
    add->setCursor(Qt::PointingHandCursor);
    connect(add, &QToolButton::clicked, this, [this] { m_bloc.add(FooterEvent::AddElement{}); });
    form()->addWidget(add, 0, Qt::AlignLeft);
    finishForm();
    followHolder(this, m_bloc, &GeneralSettingsFooterScreen::onState, &GeneralSettingsFooterScreen::save);
    render();
}

void GeneralSettingsFooterScreen::rebuildRows()
{
    for (QWidget *row : m_rowWidgets)
        row->deleteLater();
    m_rowWidgets.clear();
    m_fields.clear();
    m_ruleTiles.clear();
    const QList<ShopNotice> &notices = m_bloc.state().storeNotices;
    for (int index = 0; index < notices.size(); ++index) {
        auto *row = new QWidget();
        auto *line = new QBoxLayout(m_mobileMode ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(12);
        auto *rule = new QToolButton();
        rule->setObjectName(QStringLiteral("notice%1RuleButton").arg(index));
        rule->setIcon(kitIcon(IconKind::edit, themeColors().muted));
        rule->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        rule->setLayoutDirection(Qt::RightToLeft);
        QFont ruleFont = rule->font();
        ruleFont.setPixelSize(16);
        rule->setFont(ruleFont);
        rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        rule->setMinimumHeight(56);
        rule->setCursor(Qt::PointingHandCursor);
        rule->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 12px; padding: 10px; }")
                                .arg(panelColor().name()));
        connect(rule, &QToolButton::clicked, this, [this, index] { m_bloc.add(FooterEvent::LoadNoticeData{index}); });
        line->addWidget(rule, 1);

        CustomTextField::Options options;
        options.keyboardType = CustomKeyboardType::multiline;
        options.showLabel = false;
        options.maxLength = 2000;
        options.topSpacing = 0;
        options.minHeight = 80;
        options.maxHeight = 240;
        auto *field = new CustomTextField(options);
        field->setObjectName(QStringLiteral("notice%1MessageField").arg(index));
        connect(field, &CustomTextField::finished, this, [this, index, field] {
            m_bloc.add(FooterEvent::ChangeMessage{index, field->text()});
        });
        line->addWidget(field, 2);

        line->addWidget(removeRowButton({.objectName = QStringLiteral("removeNotice%1Button").arg(index),
                                         .colour = themeColors().error,
                                         .iconSize = 24,
                                         .pointingCursor = true},
                                        this, [this, index] { m_bloc.add(FooterEvent::RemoveElement{index}); }),
                        0, Qt::AlignTop);
        m_rows->addWidget(row);
        m_rowWidgets << row;
        m_fields << field;
        m_ruleTiles << rule;
    }
}

void GeneralSettingsFooterScreen::render()
{
    const FooterState &state = m_bloc.state();
    if (m_fields.size() != state.storeNotices.size())
        rebuildRows();
    for (int i = 0; i < m_fields.size(); ++i) {
        const ShopNotice &notice = state.storeNotices[i];
        m_ruleTiles[i]->setText(noticeRuleText(notice));
        if (!m_fields[i]->inputHasFocus())
            m_fields[i]->setText(notice.message());
    }
    setBusy(state.status == FooterStatus::loading);
}

void GeneralSettingsFooterScreen::onState()
{
    render();
    const FooterState &state = m_bloc.state();
    switch (state.status) {
    case FooterStatus::error:
        showErrorNotice(QStringLiteral("beim Speichern der Fußzeilen ist ein Fehler aufgetreten ") +
                        (state.message ? u'(' + *state.message + u')' : QString()));
        break;
    case FooterStatus::saved:
        showSavedNotice(QStringLiteral("die Fußzeilen wurden erfolgreich gespeichert"));
        break;
    case FooterStatus::showDialog:
        if (state.index && !m_dialogOpen && *state.index < state.storeNotices.size()) {
            m_dialogOpen = true;
            [](QPointer<GeneralSettingsFooterScreen> self, int index) -> QCoro::Task<void> {
                const FooterState &current = self->m_bloc.state();
                ShopNotice notice = current.storeNotices.at(index);
                NoticeTargets targets = current.data.value_or(NoticeTargets{});
                CurrentShopSource shop = self->m_currentShop;
                std::shared_ptr<DialogService> dialogs = self->m_dialogs;
                co_await showEditGroupsDialog(self, dialogs, self->m_bloc, index, notice, targets, shop);
                if (!self)
                    co_return;
                self->m_dialogOpen = false;
                self->m_bloc.add(FooterEvent::DialogClosed{});
            }(this, *state.index);
        }
        break;
    default:
        break;
    }
}

void GeneralSettingsFooterScreen::save()
{
    // Texts being edited are taken first, as a tap outside their field would.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->text() != m_bloc.state().storeNotices.value(i).message())
            m_bloc.add(FooterEvent::ChangeMessage{i, m_fields[i]->text()});
    }
    if (!validateForm(formWidget()))
        return;
    const QList<ShopNotice> notices = m_bloc.state().storeNotices;
    m_bloc.add(
        FooterEvent::EditFooter{newestShopOr(m_currentShop, m_bloc.state().shop).copyWith({.notices = notices})});
}

} // namespace settings
