#pragma once
// Inside the framework: the zoom of the handheld's window on the desktop. Ctrl+plus and
// Ctrl+minus change the scale of the running window a quarter at a time, Ctrl+0 goes back to
// the default (HANDHELD_SCALE, else 2), and resizing the window scales the whole 240x320
// screen, which keeps its aspect. The scale chosen is remembered in the person's settings
// ($XDG_CONFIG_HOME/heronway/window.conf) for the next start, where an explicit
// HANDHELD_SCALE still wins. On a real desktop a zoom never goes beyond the screen's free area.
//
// Qt fixes its scale factor when the application starts and offers no public call to change
// it for a running window; its per-screen factor (the one Qt's own tests set) does, and is
// looked up when the program runs. Without it a zoom is remembered and shown from the next
// start, and the window keeps its size.

#include <Qt>

class QSize;
class QWidget;

namespace handheld {

class WindowZoom {
public:
    // `window` is the 240x320 screen's top-level window, started at the scale Qt was given.
    explicit WindowZoom(QWidget* window);

    double Scale() const { return m_scale; }
    // Quarters up (positive) or down; Ctrl+0's scale. Each remembers the scale it leaves.
    void ZoomBy(int steps);
    void ZoomToDefault();
    // Ctrl+plus (also Ctrl+= and with Shift, or on the keypad), Ctrl+minus, Ctrl+0: true when
    // the key was one of them and has zoomed.
    bool TakeKey(int key, Qt::KeyboardModifiers modifiers);
    // The window was resized (by the person, through the desktop) to `size` in its current
    // logical pixels: the scale at which the screen fills it without changing its aspect.
    void Resized(const QSize& size);
    // True when the running window follows a zoom at once (else from the next start).
    static bool ZoomsLive();

private:
    void SetScale(double scale);
    void Restore();

    QWidget* m_window;
    double m_startScale;  // the factor Qt started with
    double m_scale;
    bool m_adjusting = false;
    // The desktop window's size in device pixels when the scale last changed.
    double m_leftWidth = 0, m_leftHeight = 0;
};

// The scale remembered from an earlier zoom; 0 when there is none (or it is not a scale).
double RememberedScale();
void RememberScale(double scale);

}  // namespace handheld
