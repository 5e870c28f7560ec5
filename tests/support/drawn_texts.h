#pragma once

// Whether the texts a window shows are drawn whole, measured on a picture of it as the eye meets it: the
// ink in the place of each text against the same text drawn plainly, in the same font, without any
// style. A text cut by a padding, elided to "…" or not drawn at all leaves less ink than its plain
// drawing. Header-only: the test support library does not link the widgets.

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTabBar>
#include <QTextDocument>
#include <QToolButton>

#include "support/legibility.h"

// One text a window shows: where (in the window's coordinates), in which font, and how it is laid out.
struct ShownText {
    QString text;
    QRect area;
    QFont font;
    // 0: one line per line of the text; otherwise the width it wraps at.
    int wrapWidth = 0;
    // Names the text's place in a report: "cell 3,2 of datePickerCalendar".
    QString where;
};

// The size of the ink of `shown`'s text drawn plainly: black on white, in its font, without a style.
inline QSize plainInkSize(const ShownText &shown)
{
    const QFontMetrics metrics(shown.font);
    const int flags = Qt::AlignLeft | Qt::AlignTop | (shown.wrapWidth > 0 ? Qt::TextWordWrap : 0);
    const QRect needed =
        metrics.boundingRect(QRect(0, 0, shown.wrapWidth > 0 ? shown.wrapWidth : 100000, 100000), flags, shown.text);
    QImage plain(needed.size() + QSize(20, 20), QImage::Format_RGB32);
    plain.fill(Qt::white);
    QPainter painter(&plain);
    painter.setFont(shown.font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(10, 10), needed.size()), flags, shown.text);
    painter.end();
    return inkBounds(plain, plain.rect(), Qt::white, 1.5).size();
}

// What is wrong with `shown` on `picture`: none when its ink is as wide and as high as its plain drawing
// (less a little for antialiasing); otherwise a line naming the text, its place and both sizes.
inline std::optional<QString> cutText(const QImage &picture, const ShownText &shown)
{
    const QSize plain = plainInkSize(shown);
    if (plain.isEmpty())
        return std::nullopt;
    const QColor ground = groundColour(picture, shown.area);
    const QSize drawn = inkBounds(picture, shown.area, ground, 1.5).size();
    const auto enough = [](int drawnLength, int plainLength, double share) {
        return drawnLength >= plainLength - std::max(2, int(plainLength * share));
    };
    if (enough(drawn.width(), plain.width(), 0.1) && enough(drawn.height(), plain.height(), 0.15))
        return std::nullopt;
    return QStringLiteral("\"%1\" (%2) shows %3×%4 px of ink in %5×%6 px, drawn plainly it has %7×%8")
        .arg(shown.text, shown.where)
        .arg(drawn.width())
        .arg(drawn.height())
        .arg(shown.area.width())
        .arg(shown.area.height())
        .arg(plain.width())
        .arg(plain.height());
}

namespace drawn_texts {

inline QString nameOf(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

// `rect` of `widget` in the coordinates of `root`, the widget the picture is taken of.
inline QRect inRoot(const QWidget *root, const QWidget *widget, const QRect &rect)
{
    return widget == root ? rect : QRect(widget->mapTo(root, rect.topLeft()), rect.size());
}

// The text a label or a button shows: mnemonics' "&" removed, a rich text read as the eye reads it.
inline QString plainText(QString text, bool mnemonic)
{
    if (Qt::mightBeRichText(text)) {
        QTextDocument document;
        document.setHtml(text);
        return document.toPlainText();
    }
    if (mnemonic)
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
    return text;
}

// Each text of an item view's cells that lie whole in its viewport.
inline void addItemTexts(const QWidget *root, const QAbstractItemView *view, QList<ShownText> &texts)
{
    const QAbstractItemModel *model = view->model();
    if (!model)
        return;
    const QRect shown = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            // A row scrolled partly out of sight is skipped; a cell wider than the view is seen as far as
            // the view shows it.
            const QRect cell = view->visualRect(index);
            if (text.isEmpty() || cell.isEmpty() || cell.top() < shown.top() || cell.bottom() > shown.bottom() ||
                cell.left() < shown.left() || cell.left() >= shown.right())
                continue;
            const QVariant font = index.data(Qt::FontRole);
            texts << ShownText{.text = text,
                               .area = inRoot(root, view->viewport(), cell & shown),
                               .font = font.isValid() ? font.value<QFont>() : view->font(),
                               .wrapWidth = 0,
                               .where = QStringLiteral("cell %1,%2 of %3").arg(row).arg(column).arg(nameOf(view))};
        }
    }
}

inline void addHeaderTexts(const QWidget *root, const QHeaderView *header, QList<ShownText> &texts)
{
    const QAbstractItemModel *model = header->model();
    if (!model)
        return;
    for (int section = 0; section < header->count(); ++section) {
        if (header->isSectionHidden(section))
            continue;
        const QString text = model->headerData(section, header->orientation(), Qt::DisplayRole).toString();
        const int start = header->sectionViewportPosition(section);
        const QRect area = header->orientation() == Qt::Horizontal
                               ? QRect(start, 0, header->sectionSize(section), header->height())
                               : QRect(0, start, header->width(), header->sectionSize(section));
        if (text.isEmpty() || !header->viewport()->rect().contains(area))
            continue;
        texts << ShownText{.text = text,
                           .area = inRoot(root, header->viewport(), area),
                           .font = header->font(),
                           .wrapWidth = 0,
                           .where = QStringLiteral("section %1 of %2").arg(section).arg(nameOf(header))};
    }
}

} // namespace drawn_texts

// Every text `root` and its children show in labels, buttons, line edits, combo boxes, tabs, group titles,
// item views, headers and menu entries, each with its place in `root`.
inline QList<ShownText> shownTexts(QWidget *root)
{
    using namespace drawn_texts;
    QList<ShownText> texts;
    QList<QWidget *> widgets = root->findChildren<QWidget *>();
    widgets.prepend(root);
    for (QWidget *widget : std::as_const(widgets)) {
        if (!widget->isVisible() || widget->size().isEmpty())
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget)) {
            const QString text = plainText(label->text(), label->buddy() != nullptr);
            if (!text.trimmed().isEmpty())
                texts << ShownText{.text = text,
                                   .area = inRoot(root, label, label->contentsRect()),
                                   .font = label->font(),
                                   .wrapWidth = label->wordWrap() ? label->contentsRect().width() : 0,
                                   .where = QStringLiteral("label ") + nameOf(label)};
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            auto *tool = qobject_cast<QToolButton *>(button);
            if (tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
                continue;
            const QString text = plainText(button->text(), true);
            if (!text.trimmed().isEmpty())
                texts << ShownText{.text = text,
                                   .area = inRoot(root, button, button->rect()),
                                   .font = button->font(),
                                   .wrapWidth = 0,
                                   .where = QStringLiteral("button ") + nameOf(button)};
        } else if (auto *line = qobject_cast<QLineEdit *>(widget)) {
            if (line->echoMode() == QLineEdit::Normal && !line->displayText().isEmpty())
                texts << ShownText{.text = line->displayText(),
                                   .area = inRoot(root, line, line->rect()),
                                   .font = line->font(),
                                   .wrapWidth = 0,
                                   .where = QStringLiteral("line edit ") + nameOf(line)};
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            if (combo->isEditable() || combo->currentText().isEmpty())
                continue;
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            option.currentText = combo->currentText();
            const QRect field =
                combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
            texts << ShownText{.text = combo->currentText(),
                               .area = inRoot(root, combo, field),
                               .font = combo->font(),
                               .wrapWidth = 0,
                               .where = QStringLiteral("combo box ") + nameOf(combo)};
        } else if (auto *tabs = qobject_cast<QTabBar *>(widget)) {
            for (int tab = 0; tab < tabs->count(); ++tab) {
                const QString text = plainText(tabs->tabText(tab), true);
                if (tabs->isTabVisible(tab) && !text.isEmpty())
                    texts << ShownText{.text = text,
                                       .area = inRoot(root, tabs, tabs->tabRect(tab)),
                                       .font = tabs->font(),
                                       .wrapWidth = 0,
                                       .where = QStringLiteral("tab %1 of %2").arg(tab).arg(nameOf(tabs))};
            }
        } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
            QStyleOptionGroupBox option;
            option.initFrom(group);
            option.text = group->title();
            option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
            const QRect title =
                group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
            const QString text = plainText(group->title(), true);
            if (!text.isEmpty())
                texts << ShownText{.text = text,
                                   .area = inRoot(root, group, title),
                                   .font = group->font(),
                                   .wrapWidth = 0,
                                   .where = QStringLiteral("group ") + nameOf(group)};
        } else if (auto *header = qobject_cast<QHeaderView *>(widget)) {
            addHeaderTexts(root, header, texts);
        } else if (auto *view = qobject_cast<QAbstractItemView *>(widget)) {
            addItemTexts(root, view, texts);
        } else if (auto *menu = qobject_cast<QMenu *>(widget)) {
            for (QAction *action : menu->actions()) {
                // The shortcut after the tab is drawn apart from the text.
                const QString text = plainText(action->text().section(u'\t', 0, 0), true);
                if (!action->isVisible() || action->isSeparator() || text.isEmpty())
                    continue;
                texts << ShownText{.text = text,
                                   .area = inRoot(root, menu, menu->actionGeometry(action)),
                                   .font = action->font().resolve(menu->font()),
                                   .wrapWidth = 0,
                                   .where = QStringLiteral("menu entry of ") + nameOf(menu)};
            }
        }
    }
    return texts;
}

// A line for each text `root` shows cut or not at all; empty when every one is drawn whole.
inline QStringList cutTexts(QWidget *root)
{
    const QImage picture = root->grab().toImage();
    QStringList found;
    for (const ShownText &shown : shownTexts(root)) {
        if (const std::optional<QString> cut = cutText(picture, shown))
            found << *cut;
    }
    return found;
}
