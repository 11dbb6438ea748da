#include "masterdata/screens/screen_button.h"

#include "core/ui/button_pictures.h"

#include <QIcon>

namespace wz::masterdata {

QPushButton* screenButton(QWidget* owner, const char* name, const char* captionUtf8,
                          const char* themeIcon, QStyle::StandardPixmap fallback) {
    auto* b = new QPushButton(QString::fromUtf8(captionUtf8), owner);
    b->setObjectName(QString::fromLatin1(name));
    // The record buttons' own pictures where the name is one of theirs, so Print and Exit look
    // the same on every screen.
    const QIcon own = ui::recordButtonIcon(QString::fromLatin1(name));
    b->setIcon(own.isNull() ? QIcon::fromTheme(QString::fromLatin1(themeIcon),
                                               owner->style()->standardIcon(fallback))
                            : own);
    b->setAutoDefault(false);
    return b;
}

} // namespace wz::masterdata
