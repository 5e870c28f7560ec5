#include "components/form_dialog_column.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"

QVBoxLayout *formDialogColumn(QWidget *body, QDialog *dialog, const QString &heading, const QString &explanation,
                              const QString &closeName)
{
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(heading, body);
    title->setObjectName(QStringLiteral("headingLabel"));
    title->setFont(headingStyle.font(body->font()));
    title->setWordWrap(true);
    top->addWidget(title, 1, Qt::AlignTop);
    auto *close = new QToolButton(body);
    close->setObjectName(closeName);
    close->setAutoRaise(true);
    close->setIcon(kitIcon(IconKind::close, themeColors().onSurface));
    close->setIconSize(QSize(26, 26));
    close->setToolTip(QStringLiteral("Schließen"));
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    top->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(top);
    if (!explanation.isEmpty()) {
        auto *text = new QLabel(explanation, body);
        text->setObjectName(QStringLiteral("explanationLabel"));
        text->setWordWrap(true);
        text->setTextFormat(Qt::PlainText);
        text->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
        column->addWidget(text);
    }
    return column;
}
