/*
 * Holds two shared Qt style sheets as string constants, one for widgets with a drop-down button
 * and one for widgets with up and down buttons. Both give the widget a one-pixel border and
 * gradient buttons twenty pixels wide, with arrow images from the program's resources that switch
 * to a pressed image over a different gradient.
 */
#include "Client/Panels/PanelStyles.h"

const char* const PanelStyles::DropDown =
    "*{border:1px solid #c4c4c4}:drop-down{border-left:1px solid #c4c4c4;width:20;height:18;background: "
    "qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,stop: 0 #D3D3D3, stop: 0.4 #D8D8D8,stop: 0.5 #DEDEDE, stop: 1.0 "
    "#E3E3E3);}:down-arrow{image:url(:/images/control/dropdown_n.png);width:20;height:18}:down-arrow:pressed{image:"
    "url(:/images/control/dropdown_p.png);background: qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,stop: 0 #469DB0, "
    "stop: 0.4 #4CA2B4,stop: 0.5 #52A7B9, stop: 1.0 #58ABBD);}";

// The up and down buttons are each ten pixels high, and a one-pixel border on each arrow keeps the
// two apart.
const char* const PanelStyles::SpinBox =
    "*{border:1px solid #c4c4c4}:up-button{border-left:1px solid #c4c4c4;width:20;height:10;background: "
    "qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,stop: 0 #D3D3D3, stop: 0.4 #D8D8D8,stop: 0.5 #DEDEDE, stop: 1.0 "
    "#E3E3E3);}:down-button{border-left:1px solid #c4c4c4;width:20;height:10;background: qlineargradient(x1: 0, y1: "
    "1, x2: 0, y2: 0,stop: 0 #D3D3D3, stop: 0.4 #D8D8D8,stop: 0.5 #DEDEDE, stop: 1.0 "
    "#E3E3E3);}:up-arrow{image:url(:/images/control/spin_up_n.png);border-bottom:1px solid "
    "#c4c4c4;width:20;height:10}:up-arrow:pressed{image:url(:/images/control/spin_up_p.png);background: "
    "qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,stop: 0 #469DB0, stop: 0.4 #4CA2B4,stop: 0.5 #52A7B9, stop: 1.0 "
    "#58ABBD);border-bottom:1px solid "
    "#c4c4c4;width:20;height:10}:down-arrow{image:url(:/images/control/spin_down_n.png);border-top:1px solid "
    "#c4c4c4;width:20;height:10}:down-arrow:pressed{image:url(:/images/control/spin_down_p.png);background: "
    "qlineargradient(x1: 0, y1: 1, x2: 0, y2: 0,stop: 0 #469DB0, stop: 0.4 #4CA2B4,stop: 0.5 #52A7B9, stop: 1.0 "
    "#58ABBD);border-top:1px solid #c4c4c4;width:20;height:10}";
