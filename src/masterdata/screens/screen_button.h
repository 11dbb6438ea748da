#pragma once
// A push button of the lists' own button rows (print, exit, take-over): named for tests and
// the tab order, with a theme icon or the style's, and never the dialog's default, so Enter
// stays with the list.
#include <QPushButton>
#include <QStyle>

namespace wz::masterdata {

QPushButton* screenButton(QWidget* owner, const char* name, const char* captionUtf8,
                          const char* themeIcon, QStyle::StandardPixmap fallback);

} // namespace wz::masterdata
