#pragma once

// The style sheets that the search and PTZ panels share: the drop-down one (date edits, lists) and the spin-box one
// (time edits).
class PanelStyles {
public:
    static const char* const DropDown;
    static const char* const SpinBox;
};
