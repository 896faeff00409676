#pragma once

#include <functional>
#include <vector>

#include "engine/Rect.h"

namespace engine {

class Behaviour;
class GameObject;
class Selectable;

// Keyboard use of the interface, for every screen at once. The focus is the event
// system's selected object (a tap selects what it lands on, too). Tab and
// Shift+Tab step through the reachable controls in reading order; the arrow keys
// move to the nearest control in their direction (Left and Right move a focused
// slider instead); Return, the keypad's Enter and Space press the focused control
// (a button clicks, a toggle flips, a drop-down opens, a text field starts
// editing). While the keyboard drives the focus a ring is drawn round the focused
// control; a press of the pointer hides it again.
//
// A control is reachable when it is interactable and on screen, and a tap at its
// centre would reach it (so controls under a popup, or clipped out of a list, are
// passed over); a control inside a scrolling list is reachable while the list is,
// and the list scrolls to show it when it takes the focus.
//
// A screen that reads these keys itself (the battle's target cursor, a screen with
// its own rows) claims them: while any claim holds, the navigator leaves the keys
// alone and shows no ring. Main thread only.
class FocusNavigator {
  public:
    enum class Move { Next, Previous, Up, Down, Left, Right };

    // Reads this frame's keys; the event system calls it each frame after the
    // pointer events.
    static void ProcessKeys();
    // A press of the pointer: the ring goes until the keyboard is used again.
    static void PointerPressed();

    // The keys are the owner's while it is live, active and enabled and `active`
    // (when given) answers true.
    static void Claim(Behaviour* owner, std::function<bool()> active = {});
    static bool IsClaimed();

    // The reachable controls, in reading order (top row first, left to right).
    static std::vector<Selectable*> Reachable();
    // The focused control when it is reachable, else null.
    static Selectable* Focused();
    // Moves the focus; from no focus, Next and the arrows take the first control
    // and Previous the last. False when nothing could take it.
    static bool Navigate(Move move);
    // Presses the focused control; false when there is none.
    static bool Submit();
    // The ring is shown (the keyboard drove the focus last).
    static bool ShowsFocus();
    // The ring's object while it exists (a child of the focused control).
    static GameObject* Ring();

    // Canvas units between a control's edge and its ring, and the ring's width.
    static constexpr float kRingGap = 10.0f;
    static constexpr float kRingWidth = 7.0f;

  private:
    static void Focus(Selectable* selectable);
    static void UpdateRing();
};

}  // namespace engine
