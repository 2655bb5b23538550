#pragma once

class QGridLayout;
class QLayout;
class QWidget;

// The 4-pixel skin frame around a window's content: left and right edges in row 0, columns 0 and 2, and the bottom
// corners and edge in row 1, columns 0 to 2; the caller puts the content at row 0, column 1. GUI thread.
class SkinFrame {
public:
    // Puts the five frame pieces into `grid`, as children of `parent` (none while the grid is not installed).
    static void Place(QGridLayout* grid, QWidget* parent);
    // Deletes a layout that was never installed on a widget together with the widgets it holds, which nothing
    // else owns then.
    static void DeleteUnplaced(QLayout* layout);
};
