#pragma once

namespace korvex::choicekeys {

// Across the application, a closed choice box changes nothing from the keyboard: the arrow, page,
// Home and End keys and typed letters open its list instead of stepping to the next choice (which
// would load a class, a term or a filter at once and may move the focus away). The list takes the
// keys from there; Enter or a click makes the choice, Escape leaves it as it was, and so does Tab,
// which goes on to the next control with the keys typed after it. Asking again does nothing.
void openListsInsteadOfStepping();

} // namespace korvex::choicekeys
