// handheld-notify: raises the handheld's due notifications as desktop notifications.
//
//   handheld-notify run [--if-not-running]   stay running; raise each notification when due
//   handheld-notify raise-due                raise what is due now and exit
//   handheld-notify list                     print every notification as JSON

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cstdio>
#include <filesystem>

#include "platform/core/DeviceFiles.h"
#include "platform/core/StandardOptions.h"
#include "platform/notify/NotificationStore.h"
#include "platform/notify/raiser/DesktopNotifier.h"
#include "platform/notify/raiser/DueRaiser.h"
#include "platform/notify/raiser/InstanceLock.h"
#include "platform/notify/raiser/RaiserLoop.h"

using namespace handheld;

namespace {

// Printed to standard output for help and to standard error for bad arguments, which exit 2.
const char kUsage[] =
    "Usage: handheld-notify COMMAND\n"
    "Raises the handheld's scheduled notifications as desktop notifications.\n"
    "\n"
    "Commands:\n"
    "  run [--if-not-running]  stay running and raise each notification when it falls due;\n"
    "                          notifications missed while nothing ran are raised at once,\n"
    "                          and one due while no notification server runs is kept and\n"
    "                          shown as soon as a server appears.\n"
    "                          Only one runs per device root; with --if-not-running a second\n"
    "                          one exits quietly, without it it says so and exits.\n"
    "  raise-due               raise what is due now (HANDHELD_NOW fixes the clock) and exit\n"
    "  list                    print every notification as JSON\n"
    "\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "Environment: HANDHELD_ROOT (device root), HANDHELD_NOW (device clock),\n"
    "HANDHELD_NOTIFY_ICON (icon file for the notifications).\n"
    "Exit status: 0 on success, 1 on a failure (named on standard error), 2 for bad arguments.\n";

// Prints why the open failed and returns null; every caller turns null into exit status 1.
std::unique_ptr<NotificationStore> OpenStore() {
    std::string error;
    auto store = NotificationStore::Open(NotificationStore::DefaultPath(), &error);
    if (!store)
        std::fprintf(stderr, "handheld-notify: cannot open the notification store: %s\n",
                     error.c_str());
    return store;
}

QJsonValue JsonText(const std::optional<std::u16string>& text) {
    return text ? QJsonValue(QString::fromStdU16String(*text)) : QJsonValue();
}

int List() {
    // Reading creates nothing: a device folder that is not there is most likely a mistyped
    // HANDHELD_ROOT, and a device without a store has no notifications yet.
    std::error_code error;
    // The error_code form makes an unreadable path count as "no folder" instead of throwing.
    if (!std::filesystem::is_directory(DeviceRoot(), error)) {
        std::fprintf(stderr, "handheld-notify: no device folder %s (HANDHELD_ROOT)\n", DeviceRoot().c_str());
        return 1;
    }
    // An error while checking is treated like a missing store, so the empty array is printed.
    if (!std::filesystem::exists(NotificationStore::DefaultPath(), error)) {
        std::fputs("[\n]\n", stdout);  // the empty array as QJsonDocument writes it
        return 0;
    }
    auto store = OpenStore();
    if (!store)
        return 1;
    std::vector<StoredNotification> all;
    if (!store->All(all)) {
        std::fprintf(stderr, "handheld-notify: %s\n", store->LastError().c_str());
        return 1;
    }
    QJsonArray array;
    for (const auto& n : all) {
        QJsonObject object;
        // Handle, status and flags are widened to qint64 so that unsigned 32-bit values keep their
        // full range in JSON.
        object.insert("handle", qint64(n.handle));
        object.insert("application", QString::fromStdU16String(n.application));
        // An absent title or text becomes JSON null, which stays distinct from an empty string.
        object.insert("title", JsonText(n.title));
        object.insert("text", JsonText(n.text));
        object.insert("time", QString::fromStdString(n.time));
        object.insert("status", qint64(n.status));
        object.insert("flags", qint64(n.flags));
        array.append(object);
    }
    std::fputs(QJsonDocument(array).toJson(QJsonDocument::Indented).constData(), stdout);
    return 0;
}

// Any non-negative count, including zero, exits 0; only -1 from RaiseDue exits 1.
int RaiseDue() {
    auto store = OpenStore();
    if (!store)
        return 1;
    DesktopNotifier notifier;
    DueRaiser raiser(notifier);
    return raiser.RaiseDue(*store, CurrentLocalTimeText()) < 0 ? 1 : 0;
}

int Run(QCoreApplication& app, bool quietIfRunning) {
    // `lock` lives until Run returns, so it is held for the whole event loop below.
    InstanceLock lock(DeviceRoot() / ".handheld-notify.lock");
    if (!lock.TryAcquire()) {
        // Another instance already running is not a failure: exit 0, and the message is shown only
        // without --if-not-running.
        if (lock.HeldElsewhere()) {
            if (!quietIfRunning)
                std::fprintf(stderr, "handheld-notify: already running for %s\n",
                             DeviceRoot().c_str());
            return 0;
        }
        // An open or flock error other than contention, such as an unwritable device root, exits
        // 1.
        std::fprintf(stderr, "handheld-notify: cannot take the instance lock: %s\n",
                     lock.Error().c_str());
        return 1;
    }
    DesktopNotifier notifier;
    RaiserLoop loop(notifier);
    loop.Start();
    // The event loop drives the RaiserLoop's timer; Run returns only when the application quits.
    return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
    // A returned status means a standard option such as --help or --version was answered, and it
    // becomes the exit code.
    if (auto status = AnswerStandardOptions(argc, argv, "handheld-notify", kUsage))
        return *status;
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    // Drops the program name, so args[0] is the command.
    args.removeFirst();
    const QString command = args.value(0);
    const QStringList options = args.mid(1);
    // Only the three store commands are refused for a bad device root, so help and malformed
    // arguments still print usage.
    if (const std::string problem = DeviceRootProblem();
        !problem.empty() && (command == "run" || command == "raise-due" || command == "list")) {
        std::fprintf(stderr, "handheld-notify: %s\n", problem.c_str());
        return 1;
    }

    // Accepts either no option or exactly --if-not-running; for example, "run --if-not-running x"
    // falls through to usage and exit 2.
    if (command == "run" && (options.isEmpty() || options == QStringList{"--if-not-running"}))
        return Run(app, !options.isEmpty());
    if (command == "raise-due" && options.isEmpty())
        return RaiseDue();
    if (command == "list" && options.isEmpty())
        return List();
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Anything unrecognized, including extra options for raise-due or list, prints usage to
    // standard error.
    std::fputs(kUsage, stderr);
    return 2;
}
