/*
 * Creates an item with no list and the plain item type; the list takes it once it is added.
 */
#include "Client/Management/DeviceInfoItem.h"

DeviceInfoItem::DeviceInfoItem() : QListWidgetItem(nullptr, QListWidgetItem::Type) {}
