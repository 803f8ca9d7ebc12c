// The Qt 6 Widgets back end of the kit: real windows for people.
//
// Every kit window gets a widget (a top-level window, or a QMdiSubWindow
// in the main window's area under the multiple-document setting), every
// item a widget or action, kept in step with the model through the kit's
// observers with their signals blocked.  User input reaches the model
// only through the driver's operations (kit_drive.h), so behaviour stays
// what the headless back end proves.
//
// The kit's loop stays in charge: each turn lets Qt handle what input is
// ready, then runs one due kit event; with nothing due it sleeps in Qt's
// event wait with one timer armed for the earliest pending kit event.
// Nested modal runs turn the same loop, so input keeps flowing.
#pragma once

#include <string>

#include "platform/kit/kit_loop.h"

class QAction;
class QWidget;
struct kit_backend;
struct kit_item;
struct kit_window;

// Starts the kit on Qt, creating the application object on first use.
// False with a reason when no display can be opened (nothing was shown).
bool kit_qt_start(const char *app_name, const kit_settings &settings, std::string *error);
const kit_backend *kit_qt_backend();

// The widget showing an item (nullptr for menu items, palette buttons
// and items not built yet), and a window's outer widget: the top-level
// window or the QMdiSubWindow around it.
QWidget *kit_qt_item_widget(const kit_item *item);
// The action of a menu item, menu or palette button (nullptr for others).
QAction *kit_qt_item_action(const kit_item *item);
QWidget *kit_qt_window_widget(const kit_window *w);
// Deletes the widgets of destroyed windows now, when no input handler of
// ours is running (the loop does it at every top-level turn).
void kit_qt_collect();
