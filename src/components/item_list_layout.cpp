/*
 * Keeps a layout's items, which belong to it until takeAt hands them out.
 */
#include "components/item_list_layout.h"

ItemListLayout::ItemListLayout(QWidget *parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ItemListLayout::~ItemListLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void ItemListLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *ItemListLayout::takeAt(int index)
{
    // The null for an empty list ends the destructor's loop.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}
