/*
 * Builds a push button whose looks come entirely from one Qt style sheet. The sheet is filled from
 * the two lists by index: entry 0 is normal, 1 hover, 2 pressed and 3 disabled.
 */
#include "Client/Widgets/CustomPushButton.h"

#include "Client/Widgets/SkinResources.h"

CustomPushButton::CustomPushButton(QStringList backgrounds, QStringList icons, QWidget* parent)
    : QPushButton(parent), backgrounds(std::move(backgrounds)), icons(std::move(icons)) {
    // Registers the compiled-in images before the style sheet names them, so resource paths in the
    // lists resolve.
    SkinResources::Load();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // value() keeps a short list from reading past its end: the missing state just shows no image.
    setStyleSheet(QString("*{background-image:url(%1) ; image:url(%2); background-repeat: repeat-n; border-width: 0px; "
                          "border-style: none;background-color:transparent}"
                          ":hover{background-image:url(%3) no-repeat; image:url(%4);}"
                          ":pressed{background-image:url(%5) no-repeat; image:url(%6);}"
                          ":disabled{background-image:url(%7) no-repeat; image:url(%8);}")
                      .arg(this->backgrounds.value(0), this->icons.value(0), this->backgrounds.value(1),
                           this->icons.value(1), this->backgrounds.value(2), this->icons.value(2),
                           this->backgrounds.value(3), this->icons.value(3)));
}
