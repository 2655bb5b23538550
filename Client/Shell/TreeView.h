#pragma once

// An empty layout class of the shell, kept for its place among the others; nothing uses it.
class TreeView {
public:
    TreeView();
};
