#pragma once

#include <QByteArray>
#include <QMessageBox>
#include <QString>

#include <algorithm>
#include <cstring>

// What the device and group editors share: their modal message boxes (no parent window, run to completion) and the
// pattern their name fields admit. GUI thread only.
class EditorHelper {
public:
    // Letters, digits, '.', '_' and '-', nothing else. The '-' stands last in the class, where no reader can take it
    // for a range.
    static const char* const NamePattern;

    // "The document has been modified." with Save, Discard and Cancel, default Save; answers the button chosen.
    static QMessageBox::StandardButton askToSave();
    // An information box with Ok; `informative` may be empty. `defaultOk` makes Ok the default button.
    static void inform(const QString& text, const QString& informative, bool defaultOk = false);

    // Puts a text into a record's zero-filled field as UTF-8; the fields' length limits keep it within the field, and
    // the last byte stays the terminator whatever comes.
    template <size_t N> static void copyText(char (&field)[N], const QString& text) {
        const QByteArray bytes = text.toUtf8();
        std::memcpy(field, bytes.constData(), std::min(static_cast<size_t>(bytes.size()), N - 1));
    }
};
