#pragma once
// A record screen's list beside its record buttons: the list moves the record while browsing,
// and follows the record otherwise, never leaving the record being edited.
#include <functional>

namespace wz::ui {

class TableGrid;
class Unigomb;

// Moving in the list while browsing makes that record current: the buttons are set for it and
// `show` puts it into the form's fields.
void linkListToButtons(TableGrid& list, Unigomb& buttons, std::function<void()> show);
// After the form has shown the record: the list is re-read and stands on it; it takes the
// cursor only while browsing.
void followRecord(TableGrid& list, const Unigomb& buttons);

} // namespace wz::ui
