#pragma once
// The pictures of the program's buttons: line pictograms drawn with the painter, as the menu's
// faces and the clock are, so they need no image files and stay sharp at every size. The menu
// draws them white on its faces; the record buttons get them as icons in dark ink.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QStringView>

class QPainter;

namespace wz::ui {

enum class Pictogram {
    None,
    Package,    // an item: a box
    FundList,   // a list with the fund's cross
    PriceTag,   // a price tag with a turning arrow
    Shop,       // a shop front
    Switch,     // two arrows in opposite directions
    Gear,       // settings
    Prescribe,  // a sheet and a pen
    Calculator, // settlement
    Send,       // a paper plane
    CheckSheet, // a sheet with a tick
    Download,   // an arrow into a tray
    Withdraw,   // a sheet with a turning-back arrow
    Padlock,    // closing a period
    Calendar,   // closing a year
    Wrench,     // service
    Sort,       // reindex: lines in order
    Disk,       // saving
    Restore,    // an arrow turning back in time
    Book,       // documentation
    Info,       // about
    Cloud,      // download from the server
    Install,    // a box with an arrow into it
    Exit,       // a door with an arrow out
    First,
    Previous,
    Next,
    Last,
    Find,
    NewSheet,
    Pencil,
    Trash,
    Undo,
    Printer,
};

// Draws the pictogram inside `box` in `ink`.
void drawPictogram(QPainter& painter, Pictogram pictogram, const QRectF& box, const QColor& ink);
// The pictogram alone on a transparent square.
QPixmap pictogramPixmap(Pictogram pictogram, const QColor& ink, int size);

// The picture of the main menu's button of that name (None for an unknown name).
Pictogram menuPictogram(QStringView buttonName);
// The picture of a record button ("Gomb_Top" … "Gomb_Cancel"); None for an unknown name.
Pictogram recordPictogram(QStringView buttonName);
// The record button's icon, with a dimmed picture for the disabled state.
QIcon recordButtonIcon(QStringView buttonName);

} // namespace wz::ui
