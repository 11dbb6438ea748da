/*
 * Ties a list to its record buttons both ways: list moves refresh buttons and form, and a changed
 * record repositions the list.
 */
#include "core/ui/record_list.h"

#include "core/ui/table_grid.h"
#include "core/ui/unigomb.h"

namespace wz::ui {

void linkListToButtons(TableGrid& list, Unigomb& buttons, std::function<void()> show) {
    // The buttons serve as context object, so destroying them ends the connection before the
    // captured reference can dangle.
    QObject::connect(&list, &TableGrid::currentRecordChanged, &buttons,
                     [&buttons, show = std::move(show)] {
                         if (buttons.state() != Unigomb::State::Browsing) return;
                         buttons.aaaa_checkmovebutton();
                         buttons.aaaa_checketcbutton();
                         show();
                     });
}

void followRecord(TableGrid& list, const Unigomb& buttons) {
    list.setEnabled(buttons.state() == Unigomb::State::Browsing);
    list.refresh();
    list.syncToTable();
}

} // namespace wz::ui
