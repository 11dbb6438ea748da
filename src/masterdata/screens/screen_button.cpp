#include "masterdata/screens/screen_button.h"

#include <QIcon>

namespace wz::masterdata {

QPushButton* screenButton(QWidget* owner, const char* name, const char* captionUtf8,
                          const char* themeIcon, QStyle::StandardPixmap fallback) {
    auto* b = new QPushButton(QString::fromUtf8(captionUtf8), owner);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(
        QIcon::fromTheme(QString::fromLatin1(themeIcon), owner->style()->standardIcon(fallback)));
    b->setAutoDefault(false);
    return b;
}

} // namespace wz::masterdata
