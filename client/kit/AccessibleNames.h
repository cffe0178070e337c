#pragma once

class QWidget;

namespace korvex::accessibility {

// Names the controls that show no text of their own for a screen reader, across the application:
// a button that shows only an icon is named by its tooltip, a text field without a label by its
// placeholder, a field's clear button "Clear". A name a control was given on purpose is kept. Asking
// again does nothing.
void nameControlsByTheirHints();

// The name a screen reader reads for the widget now (its own, or the one worked out above).
void nameByHint(QWidget *widget);

} // namespace korvex::accessibility
