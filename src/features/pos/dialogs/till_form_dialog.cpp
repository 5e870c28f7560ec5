#include "features/pos/dialogs/till_form_dialog.h"

#include <QTimer>

#include "components/custom_text_field.h"
#include "features/pos/blocs/pos_bloc.h"

namespace pos {

TillFormDialog::TillFormDialog(PosBloc &bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(&bloc)
{
}

void TillFormDialog::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_firstField)
        QTimer::singleShot(0, this, [this] { m_firstField->focusInput(); });
}

} // namespace pos
