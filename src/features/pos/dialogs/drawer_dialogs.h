#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "cash_register_repository/models/drawer_event_types.h"
#include "features/pos/dialogs/till_form_dialog.h"
#include "features/pos/screens/till_dialogs.h"

class CustomTextField;
class QComboBox;
class QLabel;

namespace pos {

class PosBloc;

// Asks for the cash the day starts with and opens the till's drawer session.
class CashDrawerOpeningDialog : public TillFormDialog {
    Q_OBJECT

public:
    CashDrawerOpeningDialog(PosBloc &bloc, double suggestedAmount, QWidget *parent = nullptr);
    void save();

private:
    CustomTextField *m_amount = nullptr;
};

// Opens the drawer by hand with a reason, a description and, for reasons that move cash, the amount.
class DrawerEventDialog : public TillFormDialog {
    Q_OBJECT

public:
    DrawerEventDialog(PosBloc &bloc, PosUser user, QWidget *parent = nullptr);
    void open();
    void chooseReason(int index);

private:
    void render();
    const DrawerEventType &reason() const;

    PosUser m_user;
    int m_reason = 0;
    QComboBox *m_reasons = nullptr;
    CustomTextField *m_description = nullptr;
    CustomTextField *m_amount = nullptr;
    QWidget *m_warning = nullptr;
    QLabel *m_warningText = nullptr;
};

// Counts the drawer by denomination for the day's closing and sends it.
class DailyClosingDialog : public QWidget {
    Q_OBJECT

public:
    DailyClosingDialog(PosBloc &bloc, double openingCash, double expectedCash, PosUser user, QWidget *parent = nullptr);
    void close();
    qint64 countedCents() const { return m_counted; }

Q_SIGNALS:
    void finished(std::optional<DailyClosingResult> result);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void recount();
    void placeCells();

    QPointer<PosBloc> m_bloc;
    double m_expected;
    PosUser m_user;
    qint64 m_counted = 0;
    int m_columns = 0;
    QList<CustomTextField *> m_counts;
    QList<QWidget *> m_cells;
    QWidget *m_grid = nullptr;
    QLabel *m_countedLabel = nullptr;
    QLabel *m_differenceLabel = nullptr;
    CustomTextField *m_reason = nullptr;
};

// A drawer reason as the user reads it.
QString drawerReasonText(const DrawerEventType &type);

// A drawn picture of a euro note or coin.
class DenominationPicture : public QWidget {
    Q_OBJECT

public:
    explicit DenominationPicture(qint64 cents, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_cents;
};

} // namespace pos
