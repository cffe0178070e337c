#pragma once

namespace korvex::buttonkeys {

// Across the application, Enter presses the push button that has the keyboard, as Space does: a
// keyboard user on "Refresh" or on a row's action expects Enter to act. Buttons that already take
// Enter themselves (a dialog's default buttons) are left to do so. Asking again does nothing.
void pressWithEnter();

} // namespace korvex::buttonkeys
