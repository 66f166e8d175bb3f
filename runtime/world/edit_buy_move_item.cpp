/*
 * Registers the item's three sprite loaders and their setters by name; `SetBackground` drives
 * `rareIcon`, and a setter whose loader is null does nothing.
 */
#include "runtime/world/edit_buy_move_item.h"

void EditBuyMoveItem::Describe(Engine::Class<EditBuyMoveItem, Engine::Component>& type) {
  type.Name("", "EditBuyMoveItem");
  type.Field<&EditBuyMoveItem::rareIcon>("rareIcon");
  type.Field<&EditBuyMoveItem::itemIcon>("itemIcon");
  type.Field<&EditBuyMoveItem::starIcon>("starIcon");
  type.Method<&EditBuyMoveItem::SetBackground>("SetBackground");
  type.Method<&EditBuyMoveItem::SetItemIcon>("SetItemIcon");
  type.Method<&EditBuyMoveItem::SetStarIcon>("SetStarIcon");
}
