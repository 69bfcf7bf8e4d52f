#pragma once

#include <juce_core/juce_core.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <vector>

/** The top-level windows of the private X server, as another program sees them: the standalone
    runs in a process of its own, so only the server knows its windows. */
namespace screenwindows
{
    class Connection
    {
    public:
        /** Make it before the program starts: the framework uses the close-request atoms only
            when they exist, and on a bare server no window manager has made them. */
        Connection() : display (XOpenDisplay (nullptr))
        {
            if (display != nullptr)
            {
                protocols = XInternAtom (display, "WM_PROTOCOLS", False);
                deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
                nudgeType = XInternAtom (display, "TEMBREL_TEST_NUDGE", False);
                XSync (display, False);
            }
        }

        ~Connection()    { if (display != nullptr) XCloseDisplay (display); }

        /** Shown windows whose title is `title`. */
        std::vector<Window> shownWithTitle (const juce::String& title) const
        {
            std::vector<Window> found;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (display == nullptr || ! XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
                return found;

            for (unsigned int i = 0; i < count; ++i)
                if (isShown (children[i]) && titleOf (children[i]) == title)
                    found.push_back (children[i]);

            if (children != nullptr)
                XFree (children);

            return found;
        }

        /** Every shown top-level window, titled and placed, for a failure to say what was on screen. */
        std::string describeShown() const
        {
            juce::StringArray shown;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned int count = 0;

            if (display != nullptr && XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count))
            {
                for (unsigned int i = 0; i < count; ++i)
                    if (isShown (children[i]))
                        shown.add ("\"" + titleOf (children[i]) + "\" " + boundsOf (children[i]).toString());

                if (children != nullptr)
                    XFree (children);
            }

            return shown.joinIntoString ("; ").toStdString();
        }

        juce::Rectangle<int> boundsOf (Window window) const
        {
            XWindowAttributes attributes {};
            XGetWindowAttributes (display, window, &attributes);
            return { attributes.x, attributes.y, attributes.width, attributes.height };
        }

        /** A left click at a point of the window, as the user's mouse makes it. */
        void clickAt (Window window, juce::Point<int> point) const
        {
            auto bounds = boundsOf (window);
            XTestFakeMotionEvent (display, -1, bounds.getX() + point.x, bounds.getY() + point.y, CurrentTime);
            XTestFakeButtonEvent (display, 1, True, CurrentTime);
            XTestFakeButtonEvent (display, 1, False, CurrentTime);
            XFlush (display);
        }

        /** What a window manager sends when the user clicks a window's close button. */
        void askToClose (Window window) const
        {
            send (window, protocols, (long) deleteWindow);
        }

        /** A message the program ignores. An event that the client library has already read
            from the connection waits until more traffic arrives, which a desktop always has and
            a bare test server does not: a nudge brings it. */
        void nudge (Window window) const
        {
            send (window, nudgeType, 0);
        }

    private:
        void send (Window window, Atom type, long data) const
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = type;
            event.xclient.format = 32;
            event.xclient.data.l[0] = data;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, window, False, NoEventMask, &event);
            XFlush (display);
        }

        bool isShown (Window window) const
        {
            XWindowAttributes attributes {};
            return XGetWindowAttributes (display, window, &attributes) && attributes.map_state == IsViewable;
        }

        /** WM_NAME as the framework sets it, in UTF-8 (which XFetchName does not read). */
        juce::String titleOf (Window window) const
        {
            XTextProperty property {};

            if (! XGetWMName (display, window, &property) || property.value == nullptr)
                return {};

            const juce::String title { juce::CharPointer_UTF8 (reinterpret_cast<const char*> (property.value)) };
            XFree (property.value);
            return title;
        }

        Display* display;
        Atom protocols = None, deleteWindow = None, nudgeType = None;
    };
}
