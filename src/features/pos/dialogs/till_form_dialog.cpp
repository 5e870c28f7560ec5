#include "features/pos/dialogs/till_form_dialog.h"

#include <QTimer>

#include "components/field_table.h"
#include "features/pos/blocs/pos_bloc.h"

namespace pos {

TillFormDialog::TillFormDialog(PosBloc &bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
    , m_table(new FieldTable(this))
{
}

void TillFormDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstField)
        QTimer::singleShot(0, this, [this] { m_firstField->focusInput(); });
}

} // namespace pos
