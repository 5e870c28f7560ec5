#pragma once

#include <QLayout>
#include <QList>

// The item storage a custom layout needs: the items in the order added, handed out by index and
// deleted with the layout. Subclasses place them.
class ItemListLayout : public QLayout {
public:
    explicit ItemListLayout(QWidget *parent = nullptr);
    ~ItemListLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem *itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem *takeAt(int index) override;

protected:
    const QList<QLayoutItem *> &items() const { return m_items; }

private:
    QList<QLayoutItem *> m_items;
};
