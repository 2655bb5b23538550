/*
 * Defines only the defaulted constructor; the class holds no state.
 */
#include "Client/Shell/TreeView.h"

TreeView::TreeView() = default;
