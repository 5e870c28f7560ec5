#pragma once

#include <QWidget>

class CustomTextField;
class QToolButton;
class QLabel;

// One option row of the cost-estimate editor: description, price and regular price, and at the end
// a delete button (editable) or whether the customer chose the option (read-only).
//
// The row owns its three fields; the editor reads their texts back when it saves.
class OptionComponent : public QWidget {
    Q_OBJECT

public:
    struct Option {
        QString description{};
        QString price{};
        QString regularPrice{};
        bool selected = false;
    };

    OptionComponent(const Option &option, bool editable, QWidget *parent = nullptr);

    CustomTextField *descriptionField() const { return m_description; }
    CustomTextField *priceField() const { return m_price; }
    CustomTextField *regularPriceField() const { return m_regularPrice; }
    Option option() const;

Q_SIGNALS:
    void deleteRequested();

protected:
    void changeEvent(QEvent *event) override;

private:
    void restyle();

    bool m_editable;
    bool m_selected;
    CustomTextField *m_description = nullptr;
    CustomTextField *m_price = nullptr;
    CustomTextField *m_regularPrice = nullptr;
    QToolButton *m_deleteButton = nullptr;
    QLabel *m_selectedIcon = nullptr;
};

// Rewrites a typed amount as "12,50"; text that is not a number stays as typed so that validation
// can refuse it instead of turning it into 0.
QString reformatAmountText(const QString &text);
