/*
 * Builds the set-up web view through the entry point that BundleModule resolves from its module,
 * and returns null when that entry point is not found.
 */
#include "Client/Shell/SetupViewModule.h"

#include "Client/Video/BundleModule.h"

#include <QUrl>

namespace {

const char kModuleName[] = "VelmoraSetupView";
const char kEntryPoint[] = "VeskSetupViewCreate";

} // namespace

QWidget* SetupViewModule::Create(QWidget* parent, const QUrl& url, const QString& user, const QString& password) {
    const auto create = reinterpret_cast<CreateFunction>(BundleModule::Resolve(kModuleName, kEntryPoint));
    return create ? create(parent, &url, &user, &password) : nullptr;
}
