// The automation channel: runs the lines of the file named by HANDHELD_SCRIPT.
#include "platform/framework/qt/Automation.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/Interaction.h"
#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/WindowImpl.h"

namespace handheld {
namespace {

std::u16string Text(const QString& text) { return FromQString(text); }

// Prints the 1-based line number, the line and the error to stderr, then flushes both streams by
// hand because std::_Exit skips stdio flushing; status 3 is also what an unreadable script ends
// with.
[[noreturn]] void Abort(int lineNumber, const QString& line, const std::string& error) {
    std::fprintf(stderr, "HANDHELD_SCRIPT line %d: %s\n  %s\n", lineNumber, line.toUtf8().constData(),
                 error.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(3);
}

// Qt's toInt leaves 0 in `value` when the text is not a number, so callers must check the result
// rather than the value.
bool ToInt(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

// Runs one line after another; each waits until the event loop has nothing left to do.
class ScriptRunner : public QObject {
public:
    // The dispatcher's aboutToBlock fires each time the event loop has run out of work and is
    // about to wait. Because waiting_ starts true, the first such moment runs the first line.
    explicit ScriptRunner(QStringList lines) : lines_(std::move(lines)) {
        connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { OnIdle(); });
    }

private:
    // Only a line that has called Done lets idleness run the next one. Clearing the flag first
    // keeps later idle signals from starting a second line. RunNext is queued rather than called,
    // so the line runs from the event loop and not from inside the dispatcher's signal.
    void OnIdle() {
        if (!waiting_)
            return;
        waiting_ = false;
        QTimer::singleShot(0, this, [this] { RunNext(); });
    }

    void Done() { waiting_ = true; }

    // Actions that may open a modal dialog or a message box run from the event loop, so that
    // the next line can run inside the modal loop they start. The runner waits for idleness
    // only from the moment the action runs: an idle moment before it (the action still queued)
    // would let the next line overtake it, and one that closes a dialog would have the next
    // line run inside the closing dialog's loop.
    void Post(int number, const QString& line, std::function<std::string()> action) {
        QTimer::singleShot(0, this, [this, number, line, action] {
            // Done comes before the action because an action that opens a modal dialog does not
            // return until it closes; marking the line finished first lets idleness inside that
            // dialog's loop run the next line.
            Done();
            if (std::string error = action(); !error.empty())
                Abort(number, line, error);
        });
    }

    void RunNext() {
        while (next_ < lines_.size()) {
            int number = int(next_) + 1;
            QString line = lines_[next_++];
            QString trimmed = line.trimmed();
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
                continue;
            Run(number, trimmed);
            return;
        }
    }

    // The verb is the text before the first space. Each verb either posts its action, does it at
    // once and calls Done, or (wait) schedules Done; fail never returns, so no branch goes on with
    // a bad value.
    void Run(int number, const QString& line) {
        int space = line.indexOf(QLatin1Char(' '));
        QString verb = space < 0 ? line : line.left(space);
        QString rest = space < 0 ? QString() : line.mid(space + 1);
        QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        auto fail = [&](const std::string& error) { Abort(number, line, error); };
        auto needId = [&](int& id) {
            if (words.isEmpty() || !ToInt(words[0], id))
                fail("expected a control id");
        };
        // The text after the control id, with \n for a new line.
        auto textAfterId = [&] {
            // Everything after the first space of the rest, inner spaces kept: "text 12 a  b\nc"
            // gives "a  b", a new line, then "c".
            int at = rest.indexOf(QLatin1Char(' '));
            QString text = at < 0 ? QString() : rest.mid(at + 1);
            return text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        };
        int id = 0;

        if (verb == QLatin1String("menu")) {
            // Only the first slash splits, and both halves are trimmed: "menu File / Exit" chooses
            // "Exit" in "File".
            int slash = rest.indexOf(QLatin1Char('/'));
            if (slash < 0)
                fail("expected menu <Menu>/<Item>");
            Post(number, line, [menu = rest.left(slash).trimmed(), item = rest.mid(slash + 1).trimmed()] {
                return ui::ChooseMenu(Text(menu), Text(item));
            });
        } else if (verb == QLatin1String("command")) {
            needId(id);
            Post(number, line, [id] { return ui::SendCommand(UINT(id)); });
        } else if (verb == QLatin1String("click")) {
            needId(id);
            Post(number, line, [id] { return ui::Click(UINT(id)); });
        } else if (verb == QLatin1String("tap")) {
            int x = 0, y = 0;
            if (words.size() != 2 || !ToInt(words[0], x) || !ToInt(words[1], y))
                fail("expected tap <x> <y>");
            Post(number, line, [x, y] { return ui::Tap(x, y); });
        } else if (verb == QLatin1String("text")) {
            needId(id);
            // Setting text runs at once rather than posted, then marks the line done.
            if (std::string error = ui::SetText(UINT(id), Text(textAfterId())); !error.empty())
                fail(error);
            Done();
        } else if (verb == QLatin1String("select")) {
            int index = 0;
            needId(id);
            if (words.size() != 2 || !ToInt(words[1], index))
                fail("expected select <control id> <index>");
            Post(number, line, [id, index] { return ui::Select(UINT(id), index); });
        } else if (verb == QLatin1String("select-text")) {
            needId(id);
            Post(number, line, [id, text = textAfterId()] { return ui::SelectText(UINT(id), Text(text)); });
        } else if (verb == QLatin1String("check")) {
            int value = 0;
            needId(id);
            if (words.size() != 2 || !ToInt(words[1], value) || (value != 0 && value != 1))
                fail("expected check <control id> 0|1");
            Post(number, line, [id, value] { return ui::Check(UINT(id), value); });
        } else if (verb == QLatin1String("date") || verb == QLatin1String("time")) {
            bool date = verb == QLatin1String("date");
            needId(id);
            static const QRegularExpression datePattern(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
            static const QRegularExpression timePattern(QStringLiteral("^(\\d{2}):(\\d{2}):(\\d{2})$"));
            // words.value(1) gives an empty string when the word is missing, so matching is
            // harmless before the count is checked. "time 7 09:30:00" gives a=9, b=30, c=0; ranges
            // are left to ui::SetTime, whose error aborts the script.
            auto match = (date ? datePattern : timePattern).match(words.value(1));
            if (words.size() != 2 || !match.hasMatch())
                fail(date ? "expected date <control id> <YYYY-MM-DD>" : "expected time <control id> <HH:MM:SS>");
            int a = match.captured(1).toInt(), b = match.captured(2).toInt(), c = match.captured(3).toInt();
            std::string error = date ? ui::SetDate(UINT(id), a, b, c) : ui::SetTime(UINT(id), a, b, c);
            if (!error.empty())
                fail(error);
            Done();
        } else if (verb == QLatin1String("key")) {
            if (rest.isEmpty())
                fail("expected key <keys>");
            Post(number, line, [keys = rest] { return ui::PressKeys(Text(keys)); });
        } else if (verb == QLatin1String("ok")) {
            Post(number, line, [] { return ui::PressOk(); });
        } else if (verb == QLatin1String("answer")) {
            QString which = words.value(0);
            // An unknown word maps to 0, which the check below rejects.
            int button = which == QLatin1String("ok") ? IDOK
                         : which == QLatin1String("yes") ? IDYES
                         : which == QLatin1String("no") ? IDNO : 0;
            if (words.size() != 1 || !button)
                fail("expected answer ok|yes|no");
            Post(number, line, [button] { return ui::AnswerMessageBox(button); });
        } else if (verb == QLatin1String("wait")) {
            int ms = 0;
            if (words.size() != 1 || !ToInt(words[0], ms) || ms < 0)
                fail("expected wait <ms>");
            // The line finishes only when the timer fires; idle moments during the wait find
            // waiting_ false and run nothing.
            QTimer::singleShot(ms, this, [this] { Done(); });
        } else if (verb == QLatin1String("shot")) {
            if (rest.isEmpty())
                fail("expected shot <file.png>");
            // The whole rest is the file name, so it may contain spaces.
            if (std::string error = ui::SaveScreenshot(rest.toStdString()); !error.empty())
                fail(error);
            Done();
        } else if (verb == QLatin1String("dump")) {
            if (rest.isEmpty())
                fail("expected dump <file.json>");
            if (std::string error = ui::DumpActiveWindow(rest.toStdString()); !error.empty())
                fail(error);
            Done();
        } else if (verb == QLatin1String("quit")) {
            // Quit never calls Done, so no later line runs.
            Quit();
        } else {
            fail("unknown line");
        }
    }

    // File, Exit: closes whatever is open on top of the main window first.
    void Quit() {
        // One layer is closed per pass, and Quit is queued again so the next layer is handled only
        // after the dialog or message box has finished closing.
        Screen* screen = Screen::Existing();
        while (screen && !screen->Layers().empty()) {
            const Screen::Layer& top = screen->Layers().back();
            if (top.dialog) {
                CDialog* dialog = top.dialog;
                dialog->EndDialog(IDCANCEL);
                QTimer::singleShot(0, this, [this] { Quit(); });
                return;
            }
            // The low four bits of a message box style select its buttons; a yes/no box is
            // answered No, any other OK.
            screen->AnswerTopMessageBox((top.style & 0x0F) == MB_YESNO ? IDNO : IDOK);
            QTimer::singleShot(0, this, [this] { Quit(); });
            return;
        }
        // When ID_APP_EXIT is handled without an error, the program's own exit path ends it; only
        // a failed command makes the runner leave the event loop itself.
        if (ui::SendCommand(ID_APP_EXIT).empty())
            return;
        QCoreApplication::exit(0);
    }

    QStringList lines_;
    // Index of the next line to read from lines_.
    qsizetype next_ = 0;
    // True once the current line has finished and the runner waits for the next idle moment.
    bool waiting_ = true;
};

}  // namespace

// With no variable set nothing happens; a file that cannot be read ends the process with status 3.
// Text mode turns CR LF into \n on read, and trimming drops any stray CR.
void StartAutomationFromEnvironment() {
    QString path = qEnvironmentVariable("HANDHELD_SCRIPT");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "HANDHELD_SCRIPT: cannot read %s\n", path.toUtf8().constData());
        std::fflush(stderr);
        std::_Exit(3);
    }
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // The runner has no parent and is never deleted.
    new ScriptRunner(std::move(lines));  // lives until the program ends
}

}  // namespace handheld
