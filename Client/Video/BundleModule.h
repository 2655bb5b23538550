#pragma once

#include <QFunctionPointer>
#include <QString>

// A module beside the program (lib<name>.so in the bundle folder), loaded the first time one of its entry points is
// asked for, so that the program starts without the libraries the module links. A loaded module stays loaded for the
// rest of the program. Any thread.
class BundleModule {
public:
    // The entry point `entry` of the module `name`; null when the module cannot be loaded or lacks the entry point,
    // with the reason in `error` when given. A module that failed is tried again on the next call.
    static QFunctionPointer Resolve(const char* name, const char* entry, QString* error = nullptr);
    // The folder modules are loaded from; the program's own folder unless set (tests set the bundle's).
    static void SetFolder(const QString& folder);
};
