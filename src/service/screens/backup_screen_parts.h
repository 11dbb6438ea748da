#pragma once
// Pieces the service screens share: the door button that closes a screen.
#include <QPushButton>

namespace wz::service {

// The door picture with the tool tip "Kilépés"; Esc presses it.
QPushButton* doorButton(QWidget* owner);

} // namespace wz::service
