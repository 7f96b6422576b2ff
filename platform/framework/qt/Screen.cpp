// The emulated handheld's screen: bars, client area, modal layers and message boxes.
#include "platform/framework/qt/Screen.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <deque>
#include <functional>

#include "platform/framework/base/MessageBox.h"
#include "platform/framework/qt/AccessibleNames.h"
#include "platform/framework/qt/CommandBar.h"
#include "platform/framework/qt/DcImpl.h"
#include "platform/framework/qt/Dialog.h"
#include "platform/framework/qt/DocView.h"
#include "platform/framework/qt/ModalGuard.h"
#include "platform/framework/qt/Testing.h"
#include "platform/framework/qt/WidgetText.h"
#include "platform/framework/qt/WindowImpl.h"
#include "platform/framework/qt/WindowZoom.h"

namespace handheld {
namespace {

// The single screen. Instance sets it on first use, and the destructor clears it only when that
// screen is the one destroyed.
Screen* g_screen = nullptr;

// The test hook for message boxes. While answering is set, RunMessageBox shows nothing and returns
// queued answers; every box, shown or answered, is recorded in shown.
struct MessageBoxSeam {
    bool answering = false;
    std::deque<int> answers;
    std::vector<testing::ShownMessage> shown;
};

MessageBoxSeam& Seam() {
    static MessageBoxSeam seam;
    return seam;
}

// The low four bits of the style choose the buttons. This gives No for a Yes/No box and OK for any
// other, and is used when the test queue runs dry or the box's layer is gone after its loop.
int DefaultAnswer(unsigned style) { return (style & 0x0F) == MB_YESNO ? IDNO : IDOK; }

// The answer of Esc: No where there is one, else OK.
int EscapeAnswer(unsigned style) { return (style & 0x0F) == MB_YESNO ? IDNO : IDOK; }

// The body of a message box. Enter presses the button that has the focus (the default
// button until the person moves it), Esc gives the escape answer; Space presses the focused
// button as buttons do.
class MessageBoxFrame : public QFrame {
public:
    MessageBoxFrame(QWidget* parent, std::function<void(int)> answer, int escapeAnswer)
        : QFrame(parent), answer_(std::move(answer)), escapeAnswer_(escapeAnswer) {}

protected:
    // Enter first looks for the button that holds the window's focus, then for the default button.
    // If neither exists the key is swallowed and not passed on.
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The window's focus, which it keeps whether or not the desktop activated it.
            for (QPushButton* button : findChildren<QPushButton*>())
                if (window()->focusWidget() == button) {
                    button->click();
                    return;
                }
            for (QPushButton* button : findChildren<QPushButton*>())
                if (button->isDefault()) {
                    button->click();
                    return;
                }
            return;
        case Qt::Key_Escape:
            // Esc goes through AnswerTopMessageBox like a button click, so it answers whichever
            // message box is the top layer.
            answer_(escapeAnswer_);
            return;
        default:
            QFrame::keyPressEvent(event);
        }
    }

private:
    std::function<void(int)> answer_;
    int escapeAnswer_;
};


// A plain-coloured strip that draws with the given colours.
QWidget* Bar(QWidget* parent, const QColor& background) {
    auto* bar = new QWidget(parent);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, background);
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    return bar;
}

}  // namespace

// Creating the screen makes a QWidget, so a QApplication must already exist on the first call.
Screen& Screen::Instance() {
    if (!g_screen)
        g_screen = new Screen;
    return *g_screen;
}

Screen* Screen::Existing() { return g_screen; }

Screen::Screen() {
    InstallAccessibleNames();
    resize(kWidth, kHeight);
    zoom_ = new WindowZoom(this);
    // The zoom keys are the window's whichever control has the focus, and whether or not
    // the desktop made the window the active one (a shortcut would need that).
    qApp->installEventFilter(this);

    navBar_ = Bar(this, QColor(0x10, 0x3C, 0x8C));
    navBar_->setGeometry(0, 0, kWidth, kBarHeight);
    titleLabel_ = new QLabel(navBar_);
    QFont titleFont = SystemFont();
    titleFont.setBold(true);
    titleLabel_->setFont(titleFont);
    titleLabel_->setStyleSheet(QStringLiteral("color: white;"));
    titleLabel_->setGeometry(6, 0, kWidth - 40, kBarHeight);
    okButton_ = new QToolButton(navBar_);
    okButton_->setText(QStringLiteral("ok"));
    okButton_->setGeometry(kWidth - 30, 3, 26, kBarHeight - 6);
    okButton_->setAutoRaise(true);
    okButton_->setStyleSheet(QStringLiteral("QToolButton { color: white; border: 1px solid white; border-radius: 9px; }"));
    okButton_->setFocusPolicy(Qt::NoFocus);
    connect(okButton_, &QToolButton::clicked, this, [this] { PressOk(); });

    // The client area fills the space between the two bars: kClientHeight is 320 - 2 * 26 = 268
    // pixels.
    client_ = Bar(this, ToQColor(GetSysColor(COLOR_BTNFACE)));
    client_->setGeometry(0, kBarHeight, kWidth, kClientHeight);

    guard_ = new ModalGuard(this, navBar_);

    auto* commandStrip = Bar(this, QColor(0xD6, 0xD3, 0xCE));
    commandStrip->setGeometry(0, kHeight - kBarHeight, kWidth, kBarHeight);
    // Both the enabled check and the command sender refuse while any modal layer is up, so menus
    // cannot act under a dialog or message box.
    commandBar_ = new CommandBar(
        commandStrip, [this](UINT command) { return frame_ && layers_.empty() && frame_->IsCommandEnabled(command); },
        [this](UINT command) {
            if (frameWindow_ && layers_.empty())
                SendMessage(frameWindow_, WM_COMMAND, command, 0);
        });
    commandBar_->setGeometry(0, 0, kWidth, kBarHeight);
    QPalette barPalette = commandBar_->palette();
    barPalette.setColor(QPalette::Window, QColor(0xD6, 0xD3, 0xCE));
    barPalette.setColor(QPalette::Button, QColor(0xD6, 0xD3, 0xCE));
    commandBar_->setPalette(barPalette);
    commandBar_->setAutoFillBackground(true);

    // All message boxes of the program now run through this screen. The destructor removes the
    // presenter again.
    SetMessageBoxPresenter([](const std::u16string& text, unsigned style) {
        return Screen::Instance().RunMessageBox(text, style);
    });
    RefreshBars();
}

Screen::~Screen() {
    // The guard and the zoom are deleted here explicitly. The presenter is reset only when this
    // screen is the registered one.
    delete guard_;
    delete zoom_;
    if (g_screen == this) {
        g_screen = nullptr;
        SetMessageBoxPresenter(nullptr);
    }
}

void Screen::closeEvent(QCloseEvent* event) {
    // Ignoring the close keeps the window open, and no exit command is sent, while a modal layer
    // is up.
    if (!layers_.empty()) {
        event->ignore();
        return;
    }
    if (frameWindow_)
        SendMessage(frameWindow_, WM_COMMAND, ID_APP_EXIT, 0);
    event->accept();
}

bool Screen::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses sent to widgets inside this window are offered to the zoom. A key the zoom
    // takes is consumed and reaches no control.
    if (event->type() == QEvent::KeyPress && zoom_ && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == this) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (zoom_->TakeKey(key->key(), key->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Screen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (zoom_)
        zoom_->Resized(event->size());
}

void Screen::AttachFrame(CFrameWnd* frame, HWND frameWindow) {
    frame_ = frame;
    frameWindow_ = frameWindow;
    RefreshBars();
}

// The view and the menu are cleared as well. SetMenu refreshes the bars, which then disable the
// command bar because no frame is attached.
void Screen::DetachFrame() {
    frame_ = nullptr;
    frameWindow_ = nullptr;
    view_ = nullptr;
    SetMenu(nullptr);
}

void Screen::SetMenu(const MenuTemplate* menu) {
    menu_ = menu;
    commandBar_->SetMenu(menu);
    RefreshBars();
}

void Screen::OpenMenu(int index) {
    if (frame_ && layers_.empty())
        commandBar_->OpenMenu(index);
}

void Screen::PushDialog(CDialog* dialog, HWND window) {
    Layer layer;
    layer.dialog = dialog;
    layer.window = window;
    layers_.push_back(layer);
    // A dialog without a widget still gets a layer, which blocks the command bar and closing, but
    // it is not handed to the guard.
    if (window && window->widget)
        guard_->Push(window->widget, nullptr);
    RefreshBars();
}

void Screen::PopDialog(CDialog* dialog) {
    // The first layer holding this dialog is removed, wherever it sits in the stack. An unknown
    // dialog leaves the layers as they are, and the bars are still refreshed.
    for (auto it = layers_.begin(); it != layers_.end(); ++it)
        if (it->dialog == dialog) {
            if (it->window && it->window->widget)
                guard_->Pop(it->window->widget);
            layers_.erase(it);
            break;
        }
    RefreshBars();
}

void Screen::RefreshBars() {
    // The title comes from the top dialog's window text, else from the title set with SetTitle,
    // else from the application title. A message box on top keeps the title below it, and "ok"
    // shows only for a dialog.
    const Layer* top = layers_.empty() ? nullptr : &layers_.back();
    std::u16string title = title_.empty() ? ApplicationTitle() : title_;
    if (top && top->dialog && top->window)
        title = GetWidgetText(top->window);
    titleLabel_->setText(ToQString(title));
    okButton_->setVisible(top && top->dialog);
    commandBar_->setEnabled(layers_.empty() && frame_);
    setWindowTitle(ToQString(ApplicationTitle()));
    // The window is named after the program, also before the program has given its title.
    setAccessibleName(windowTitle().isEmpty() ? QStringLiteral("Heronway") : windowTitle());
}

void Screen::PressOk() {
    // A message box on top, or no layer at all, ignores the navigation bar's "ok".
    if (layers_.empty() || !layers_.back().dialog)
        return;
    SendMessage(layers_.back().window, WM_COMMAND, IDOK, 0);
}

int Screen::RunMessageBox(const std::u16string& text, unsigned style) {
    MessageBoxSeam& seam = Seam();
    seam.shown.push_back({ApplicationTitle(), text, style});
    // In test mode the box is recorded but never built. Queued answers are returned in order, and
    // then the default answer.
    if (seam.answering) {
        if (seam.answers.empty())
            return DefaultAnswer(style);
        int answer = seam.answers.front();
        seam.answers.pop_front();
        return answer;
    }

    // A box over the client area: caption, icon, text, buttons.
    auto* cover = new QWidget(this);
    // The cover is a child of the screen laid over the client area only, so the bars stay visible
    // above and below it.
    cover->setGeometry(0, kBarHeight, kWidth, kClientHeight);
    auto* box = new MessageBoxFrame(
        cover, [this](int answer) { AnswerTopMessageBox(answer); }, EscapeAnswer(style));
    box->setFrameStyle(QFrame::Box | QFrame::Plain);
    box->setLineWidth(1);
    QPalette boxPalette = box->palette();
    boxPalette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_BTNFACE)));
    boxPalette.setColor(QPalette::WindowText, Qt::black);
    box->setPalette(boxPalette);
    box->setAutoFillBackground(true);
    box->setObjectName(QStringLiteral("messagebox"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(1, 1, 1, 6);
    auto* caption = Bar(box, QColor(0x10, 0x3C, 0x8C));
    auto* captionLayout = new QHBoxLayout(caption);
    captionLayout->setContentsMargins(6, 3, 6, 3);
    auto* captionText = new QLabel(ToQString(ApplicationTitle()), caption);
    captionText->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    captionLayout->addWidget(captionText);
    layout->addWidget(caption);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(8, 6, 8, 6);
    unsigned icon = style & 0xF0;
    if (icon == MB_ICONSTOP || icon == MB_ICONEXCLAMATION) {
        auto* iconLabel = new QLabel(box);
        QStyle::StandardPixmap which = icon == MB_ICONSTOP ? QStyle::SP_MessageBoxCritical : QStyle::SP_MessageBoxWarning;
        iconLabel->setPixmap(QWidget::style()->standardIcon(which).pixmap(24, 24));
        iconLabel->setAlignment(Qt::AlignTop);
        body->addWidget(iconLabel);
    }
    auto* textLabel = new QLabel(ToQString(text), box);
    textLabel->setWordWrap(true);
    textLabel->setObjectName(QStringLiteral("text"));
    body->addWidget(textLabel, 1);
    layout->addLayout(body);

    // A nested event loop keeps the program running while this call waits. The layer stores the
    // loop so that AnswerTopMessageBox can end it.
    QEventLoop loop;
    Layer layer;
    layer.box = cover;
    layer.text = text;
    layer.style = style;
    layer.loop = &loop;
    layers_.push_back(layer);
    // The depth remembers this box's place in the stack, because dialogs or boxes opened during
    // the nested loop sit after it.
    std::size_t depth = layers_.size();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    std::vector<QPushButton*> answers;
    auto addButton = [&](const QString& label, int answer) {
        auto* button = new QPushButton(label, box);
        button->setObjectName(QStringLiteral("answer%1").arg(answer));
        button->setFocusPolicy(Qt::StrongFocus);
        // Clicks go through AnswerTopMessageBox, which accepts them only while this box is the top
        // layer.
        connect(button, &QPushButton::clicked, &loop, [this, answer] { AnswerTopMessageBox(answer); });
        buttons->addWidget(button);
        answers.push_back(button);
    };
    if ((style & 0x0F) == MB_YESNO) {
        addButton(QStringLiteral("Yes"), IDYES);
        addButton(QStringLiteral("No"), IDNO);
    } else {
        addButton(QStringLiteral("OK"), IDOK);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // The first button is the default one unless the style names the second.
    QPushButton* defaultButton = answers[(style & MB_DEFBUTTON2) && answers.size() > 1 ? 1 : 0];
    defaultButton->setDefault(true);

    box->setFixedWidth(kWidth - 20);
    box->adjustSize();
    // The box is centred vertically in the client area. A box 100 pixels high is placed at y =
    // (268 - 100) / 2 = 84, and a box taller than the area is placed at 0.
    box->move(10, std::max(0, (kClientHeight - box->height()) / 2));
    cover->show();
    cover->raise();
    guard_->Push(cover, defaultButton);
    RefreshBars();
    loop.exec();
    guard_->Pop(cover);
    // If the layer at the remembered depth still exists, its answer is read and exactly that
    // position is erased; otherwise the default answer is returned.
    int answer = layers_.size() >= depth ? layers_[depth - 1].answer : DefaultAnswer(style);
    if (layers_.size() >= depth)
        layers_.erase(layers_.begin() + std::ptrdiff_t(depth - 1));
    // Deleting the cover also deletes the box, its labels and its buttons, which are all its
    // children.
    delete cover;
    RefreshBars();
    return answer;
}

bool Screen::AnswerTopMessageBox(int button) {
    // Only a message box on top can be answered. With a dialog on top, or a button the box lacks
    // (such as IDYES for an OK box), nothing changes and the loop keeps running.
    if (layers_.empty() || layers_.back().dialog)
        return false;
    Layer& top = layers_.back();
    bool question = (top.style & 0x0F) == MB_YESNO;
    if (question ? (button != IDYES && button != IDNO) : button != IDOK)
        return false;
    top.answer = button;
    // Exiting the loop makes loop.exec in RunMessageBox return, which then reads top.answer.
    top.loop->exit(0);
    return true;
}

std::u16string ApplicationTitle() {
    // The title is empty when there is no application object or its name is empty.
    CWinApp* app = AfxGetApp();
    if (app && !app->m_pszAppName.empty())
        return app->m_pszAppName;
    return {};
}

namespace testing {

void StartPlatformForTesting() {
    // The function does nothing once an application exists. Otherwise it picks the offscreen
    // platform unless the environment already names one.
    if (QApplication::instance())
        return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The arguments are static because QApplication requires argc and argv to remain valid for its
    // whole lifetime.
    static int argc = 1;
    static char name[] = "handheld-test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    Screen::Instance().show();
}

// The new answers replace any queue left over, and from then on boxes are answered rather than
// shown.
void AnswerMessageBoxes(std::vector<int> answers) {
    Seam().answering = true;
    Seam().answers.assign(answers.begin(), answers.end());
}

void ShowMessageBoxes() {
    // The queue is dropped, but the recorded boxes stay until ClearShownMessages.
    Seam().answering = false;
    Seam().answers.clear();
}

const std::vector<ShownMessage>& ShownMessages() { return Seam().shown; }
void ClearShownMessages() { Seam().shown.clear(); }

}  // namespace testing
}  // namespace handheld
