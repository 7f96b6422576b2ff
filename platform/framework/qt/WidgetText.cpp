// The text of any window, whatever widget shows it.
#include "platform/framework/qt/WidgetText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>

#include "platform/framework/qt/ControlWidgets.h"
#include "platform/framework/qt/WindowImpl.h"

namespace handheld {

// Copies the UTF-16 units unchanged. The length is passed explicitly, so embedded null units are
// kept.
QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

// Reads QString's 16-bit units as char16_t, with the length taken from size().
std::u16string FromQString(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), std::size_t(text.size()));
}

// --- text of any window ----------------------------------------------------------------

std::u16string GetWidgetText(HWND hwnd) {
    if (!hwnd)
        return {};
    QWidget* w = hwnd->widget;
    if (auto* label = qobject_cast<QLabel*>(w))
        return FromQString(label->text());
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return FromQString(button->text());
    // The framework's edit widgets are checked before the plain QLineEdit case. While the shown
    // text still matches what SetWidgetText set, they return the text exactly as it was given.
    // Once it differs, they return the shown text.
    if (auto* line = dynamic_cast<LineEditWidget*>(w)) {
        const QString shown = line->text();
        const std::u16string* given = line->given.Unchanged(shown);
        return given ? *given : FromQString(shown);
    }
    if (auto* notes = dynamic_cast<TextEditWidget*>(w)) {
        const QString shown = notes->toPlainText();
        const std::u16string* given = notes->given.Unchanged(shown);
        return given ? *given : TextEditWidget::Stored(shown);
    }
    if (auto* line = qobject_cast<QLineEdit*>(w))
        return FromQString(line->text());
    // A non-editable combo with nothing chosen reads as empty.
    if (auto* combo = qobject_cast<QComboBox*>(w))
        return FromQString(combo->isEditable() ? combo->currentText()
                                               : (combo->currentIndex() >= 0 ? combo->currentText() : QString()));
    if (auto* date = qobject_cast<QDateTimeEdit*>(w))
        return FromQString(date->text());
    // Any other widget reads its window title.
    return FromQString(w->windowTitle());
}

void SetWidgetText(HWND hwnd, const char16_t* text) {
    if (!hwnd)
        return;
    // A null text sets an empty one.
    const std::u16string given(text ? text : u"");
    QString value = ToQString(given);
    QWidget* w = hwnd->widget;
    if (auto* label = qobject_cast<QLabel*>(w)) {
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        button->setText(value);
    } else if (auto* line = dynamic_cast<LineEditWidget*>(w)) {
        line->setText(value);
        // The beginning of the text shows, as after the platform's own text change.
        line->setCursorPosition(0);
        line->given.Remember(given, line->text());
    } else if (auto* notes = dynamic_cast<TextEditWidget*>(w)) {
        notes->setPlainText(TextEditWidget::Shown(given));
        notes->given.Remember(given, notes->toPlainText());
    } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
        line->setText(value);
        line->setCursorPosition(0);
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // A non-editable combo ignores the text.
        if (combo->isEditable())
            combo->setEditText(value);
    } else {
        w->setWindowTitle(value);
    }
    // A child of kind Other is scheduled for a repaint, so whatever paints it sees the new title.
    if (HWND parent = GetParent(hwnd); parent && hwnd->kind == WindowKind::Other)
        w->update();
}

}  // namespace handheld
