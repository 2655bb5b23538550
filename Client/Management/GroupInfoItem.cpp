/*
 * Makes a group item outside any list; the list adopts it when it is inserted.
 */
#include "Client/Management/GroupInfoItem.h"

GroupInfoItem::GroupInfoItem() : QListWidgetItem(nullptr, QListWidgetItem::Type) {}
