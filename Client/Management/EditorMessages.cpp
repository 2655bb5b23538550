/*
 * Shows the pages' two kinds of modal box. Each box lives on the stack and runs through exec(), so
 * the call returns only after the user has answered.
 */
#include "Client/Management/EditorMessages.h"

QMessageBox::StandardButton EditorMessages::askToSave() {
    QMessageBox box;
    box.setText(QStringLiteral("The document has been modified."));
    box.setInformativeText(QStringLiteral("Do you want to save your changes?"));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    // With standard buttons, exec() returns the StandardButton chosen, so the cast gives back the
    // button pressed.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void EditorMessages::inform(const QString& text, const QString& informative, bool defaultOk) {
    QMessageBox box;
    box.setIcon(QMessageBox::Information);
    box.setText(text);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    box.setStandardButtons(QMessageBox::Ok);
    if (defaultOk)
        box.setDefaultButton(QMessageBox::Ok);
    box.exec();
}
