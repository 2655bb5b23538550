#pragma once

#include <QMessageBox>
#include <QString>

// The modal message boxes of the device and group pages: no parent window, run to completion. GUI thread only.
class EditorMessages {
public:
    // "The document has been modified." with Save, Discard and Cancel, default Save; answers the button chosen.
    static QMessageBox::StandardButton askToSave();
    // An information box with Ok; `informative` may be empty. `defaultOk` makes Ok the default button.
    static void inform(const QString& text, const QString& informative, bool defaultOk = false);
};
