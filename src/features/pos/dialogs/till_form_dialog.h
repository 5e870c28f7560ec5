#pragma once

#include <QPointer>
#include <QWidget>

class CustomTextField;
class FieldTable;

namespace pos {

class PosBloc;

// A till dialog that sends its form to the till: it knows the till's PosBloc, says when it is done and,
// once shown, puts the cursor into its first field. Its text fields are rows of its table.
class TillFormDialog : public QWidget {
    Q_OBJECT

public:
    explicit TillFormDialog(PosBloc &bloc, QWidget *parent = nullptr);

Q_SIGNALS:
    void finished();

protected:
    void showEvent(QShowEvent *event) override;
    // The field that takes the keyboard once the dialog is up; none: the focus stays where it is.
    void setFirstField(CustomTextField *field) { m_firstField = field; }

    QPointer<PosBloc> m_bloc;
    FieldTable *m_table;

private:
    CustomTextField *m_firstField = nullptr;
};

} // namespace pos
