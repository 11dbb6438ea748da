#pragma once
// Pieces the service screens share: the door button that closes a screen.
#include <QPushButton>

namespace wz::service {

// The door picture with the tool tip "Kilépés"; Esc presses it.
QPushButton* doorButton(QWidget* owner);
// A caption button with a character's room on either side of its text: the style's own margin
// leaves a long caption touching the frame, which reads as cut.
void roomForCaption(QPushButton* b);

} // namespace wz::service
