/*
 * Installs a Qt accessibility factory that gives the application object and every combo box their
 * own accessible interfaces. The program takes its accessible name from the application title. A
 * combo box reports its current text as its value, and also as its name when it has no accessible
 * name of its own. For any other object the factory returns null, which leaves Qt's default
 * interface in place. InstallAccessibleNames registers the factory only once, however often it is
 * called.
 */
#include "platform/framework/qt/AccessibleNames.h"

#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include "platform/framework/qt/Screen.h"
#include "platform/framework/qt/WindowImpl.h"

namespace handheld {
namespace {

class ProgramAccessible : public QAccessibleApplication {
public:
    QString text(QAccessible::Text t) const override {
        const QString title = ToQString(ApplicationTitle());
        // An empty title falls back to Qt's own name for the application.
        if (t == QAccessible::Name && !title.isEmpty())
            return title;
        return QAccessibleApplication::text(t);
    }
};

class ComboAccessible : public QAccessibleWidget {
public:
    explicit ComboAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        switch (t) {
        case QAccessible::Name:
            if (!Combo()->accessibleName().isEmpty())
                return Combo()->accessibleName();
            return Value();  // no label: the value is all there is to say
        case QAccessible::Value: return Value();
        default: return QAccessibleWidget::text(t);
        }
    }

    QStringList actionNames() const override {
        // Show-menu comes first in the list; the press action also opens the popup (see doAction).
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override {
        if (name == showMenuAction() || name == pressAction())
            Combo()->showPopup();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    QComboBox* Combo() const { return static_cast<QComboBox*>(widget()); }
    // An editable combo's typed text need not match an item, so the line edit is read instead of
    // currentText.
    QString Value() const { return Combo()->isEditable() ? Combo()->lineEdit()->text() : Combo()->currentText(); }
};

QAccessibleInterface* NamedAccessible(const QString&, QObject* object) {
    if (object && object == QCoreApplication::instance())
        return new ProgramAccessible;
    if (auto* combo = qobject_cast<QComboBox*>(object))
        return new ComboAccessible(combo);
    return nullptr;
}

}  // namespace

void InstallAccessibleNames() {
    static const bool installed = [] {
        QAccessible::installFactory(NamedAccessible);
        return true;
    }();
    (void)installed;
}

}  // namespace handheld
