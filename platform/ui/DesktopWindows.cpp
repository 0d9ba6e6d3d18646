/*
 * Looks for an exact title first among this program's Qt top-level widgets, then among the windows
 * of the X screens through an xcb connection opened for the one search. The X part reads two
 * levels below each root and compares both WM_NAME and _NET_WM_NAME. The helpers free their
 * replies and answer an empty value when a request fails, so a window that vanishes during the
 * search is passed over.
 */
#include "ui/DesktopWindows.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    return a;
}

std::string Property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type)
{
    // 1024 counts 32-bit units, so up to 4096 bytes of a title are read and a longer one is
    // compared cut short.
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
    std::string s;
    if (r && r->format == 8)
        s.assign(static_cast<const char*>(xcb_get_property_value(r)), static_cast<size_t>(xcb_get_property_value_length(r)));
    std::free(r);
    return s;
}

std::vector<xcb_window_t> Children(xcb_connection_t* c, xcb_window_t w)
{
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    std::vector<xcb_window_t> out;
    if (r) {
        // The child list lies inside the reply, so it is copied before the reply is freed.
        const xcb_window_t* k = xcb_query_tree_children(r);
        out.assign(k, k + xcb_query_tree_children_length(r));
    }
    std::free(r);
    return out;
}

bool XWindowExists(const char* title)
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(display, &screenNumber);
    // A failed xcb_connect still returns an object to release, so the error path disconnects too.
    if (!c || xcb_connection_has_error(c)) {
        if (c)
            xcb_disconnect(c);
        return false;
    }
    const xcb_atom_t netName = Atom(c, "_NET_WM_NAME"), utf8 = Atom(c, "UTF8_STRING");
    bool found = false;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem && !found; xcb_screen_next(&it)) {
        // The top-level windows, and one level below them (a window manager's frames).
        for (xcb_window_t top : Children(c, it.data->root)) {
            std::vector<xcb_window_t> candidates{top};
            for (xcb_window_t k : Children(c, top))
                candidates.push_back(k);
            for (xcb_window_t w : candidates)
                if (Property(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) == title
                    || (netName != XCB_ATOM_NONE && Property(c, w, netName, utf8) == title)) {
                    found = true;
                    break;
                }
            if (found)
                break;
        }
    }
    xcb_disconnect(c);
    return found;
}

}  // namespace

bool DesktopWindowExists(const char* title)
{
    if (!title)
        return false;
    // Without a QApplication there are no widgets to ask, and the search goes straight to the X
    // server.
    if (qApp)
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == QString::fromUtf8(title))
                return true;
    return XWindowExists(title);
}
