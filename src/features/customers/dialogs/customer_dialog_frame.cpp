#include "features/customers/dialogs/customer_dialog_frame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"

namespace customers {

QVBoxLayout *customerDialogColumn(QWidget *body, QDialog *dialog, const QString &heading, const QString &explanation)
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
    auto *cancel = new QToolButton(body);
    cancel->setObjectName(QStringLiteral("cancelIconButton"));
    cancel->setAutoRaise(true);
    cancel->setIcon(kitIcon(IconKind::close, themeColors().onSurface));
    cancel->setIconSize(QSize(26, 26));
    cancel->setToolTip(QStringLiteral("Schließen"));
    QObject::connect(cancel, &QToolButton::clicked, dialog, &QDialog::reject);
    top->addWidget(cancel, 0, Qt::AlignTop);
    column->addLayout(top);
    auto *text = new QLabel(explanation, body);
    text->setObjectName(QStringLiteral("explanationLabel"));
    text->setWordWrap(true);
    text->setTextFormat(Qt::PlainText);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    column->addWidget(text);
    return column;
}

} // namespace customers
