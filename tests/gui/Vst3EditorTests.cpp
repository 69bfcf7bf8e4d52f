/*
 * Loads the built VST3 bundles as a host would, puts their editors on a real X display and judges
 * them by what the screen shows. One test photographs the expanded, collapsed and inactive views;
 * the other drags a knob with simulated mouse events and follows the change to a test instrument
 * over MIDI and back. Drawing and messages happen while the host's loop runs, so the checks wait
 * on conditions with a time limit. Editors are closed before the instances they belong to.
 */
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include "EditorControlTable.h"
#include "EndToEndSupport.h"
#include "GuiTestSupport.h"
#include "Vst3Loading.h"

namespace
{
    struct Bundle { const char* path; const char* name; };

    // googletest finds this by argument-dependent lookup, so it must stay in the namespace of
    // Bundle. Failures then name the bundle instead of dumping its bytes.
    void PrintTo (const Bundle& b, std::ostream* os)    { *os << b.name; }

    juce::File screenshotFile (const juce::String& name)
    {
        return juce::File (TEMBREL_SCREENSHOT_DIR).getChildFile (name + ".png");
    }

    juce::File settingsFile()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                   .getChildFile ("Quor Inc./Tembrel/Tembrel Editor.prefs");
    }

    /** What the X server shows in `area` of the screen: the plug-in draws into a window of its own
        inside the host's, so only the server has the whole picture. */
    juce::Image grabScreen (juce::Rectangle<int> area)
    {
        // Starts out black, which is also what the caller gets if the display cannot be opened or
        // the grab fails. Waiting code sees a plain picture and tries again.
        juce::Image picture (juce::Image::RGB, area.getWidth(), area.getHeight(), true);
        auto* display = XOpenDisplay (nullptr);

        if (display == nullptr)
            return picture;

        if (auto* grabbed = XGetImage (display, DefaultRootWindow (display), area.getX(), area.getY(),
                                       (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap))
        {
            for (int y = 0; y < area.getHeight(); ++y)
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    // The pixel is read as 0xRRGGBB: 0x336699 gives red 0x33, green 0x66 and blue
                    // 0x99, the casts dropping the higher bits.
                    auto p = XGetPixel (grabbed, x, y);
                    picture.setPixelAt (x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p));
                }

            // Frees the pixel data along with the image; closing the display would not do that.
            XDestroyImage (grabbed);
        }

        XCloseDisplay (display);
        return picture;
    }

    /** The mouse as the X server sees a hand move it: events go to whichever window lies under the pointer. */
    struct ServerMouse
    {
        // A connection of its own, apart from the one JUCE uses, so the events reach the editor by
        // way of the server.
        Display* display = XOpenDisplay (nullptr);

        ~ServerMouse()    { if (display != nullptr) XCloseDisplay (display); }

        void moveTo (juce::Point<int> where)
        {
            // Screen -1 means the one the pointer is on. Xlib buffers requests, so without the
            // flush the move could wait in this process.
            XTestFakeMotionEvent (display, -1, where.x, where.y, CurrentTime);
            XFlush (display);
        }

        void press (bool down)
        {
            // Button 1 is the left one. The server holds it down until the matching release, so a
            // press must be followed by press (false).
            XTestFakeButtonEvent (display, 1, down ? True : False, CurrentTime);
            XFlush (display);
        }

        /** A left-button drag from `from` to `to` in small steps, the host's loop running between them. */
        void drag (juce::Point<int> from, juce::Point<int> to)
        {
            moveTo (from);
            testsupport::runMessageLoopFor (50);
            // The pointer has already arrived and the loop has run, so the press lands on the
            // control under it.
            press (true);

            for (int step = 1; step <= 10; ++step)
            {
                testsupport::runMessageLoopFor (20);
                // Multiplying before dividing keeps the integer steps even: over 60 px step 1
                // gives 60 * 1 / 10 = 6 and step 10 the full 60. Dividing step by 10 first would
                // give 0 until the last step.
                moveTo (from + (to - from) * step / 10);
            }

            // Lets the last move be handled before the button comes up.
            testsupport::runMessageLoopFor (50);
            press (false);
        }
    };

    class Vst3EditorTest : public testing::TestWithParam<Bundle>
    {
    protected:
        std::unique_ptr<juce::AudioPluginInstance> load()
        {
            return testsupport::loadVst3 (format, GetParam().path);
        }

        /** Shows the instance's editor on the screen and keeps a picture of it once it is drawn. */
        juce::Image showAndPhotograph (juce::AudioPluginInstance& instance, const juce::String& shot, int expectedHeight)
        {
            // The caller owns the editor that createEditorIfNeeded returns, hence the unique_ptr.
            std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
            EXPECT_NE (editor, nullptr);
            if (editor == nullptr)
                return {};

            // The top left corner of the screen keeps the whole editor inside the root window, as
            // XGetImage requires of the area it copies.
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
            editor->setVisible (true);

            // The height may settle only after the window is shown, so the loop gets up to 10 s to
            // reach it.
            EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return editor->getHeight() == expectedHeight; }, 10000))
                << editor->getWidth() << " x " << editor->getHeight();
            EXPECT_EQ (editor->getWidth(), 1024);

            juce::Image picture;
            // Grabs again until more than 50 colours appear. The result of the wait is not
            // checked: after 20 s the latest grab is kept, saved and returned, and the caller
            // decides whether it is good enough.
            testsupport::runMessageLoopUntil ([&]
            {
                picture = grabScreen (editor->getScreenBounds());
                return guitest::distinctColours (picture) > 50;
            }, 20000);

            EXPECT_TRUE (guitest::writePng (picture, screenshotFile (juce::String (GetParam().name) + "-" + shot)));

            // The editor must go before its instance. The loop then runs briefly so that messages
            // still under way are handled.
            editor.reset();
            testsupport::runMessageLoopFor (100);
            return picture;
        }

        // Held by the fixture, so it outlives the instances that the test bodies keep as locals.
        juce::VST3PluginFormat format;
    };
}

TEST_P (Vst3EditorTest, ShowsThePanelInBothViewsAndTheInactiveOverlay)
{
    {
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        EXPECT_TRUE (instance->hasEditor());

        // The first start's defaults open the expanded view.
        auto expanded = showAndPhotograph (*instance, "expanded", 674);
        EXPECT_EQ (expanded.getHeight(), 674);
        EXPECT_GT (guitest::distinctColours (expanded), 50);
    }

    {
        juce::PropertiesFile::Options options;
        // The constructor reads the existing file, so save keeps the other settings and changes
        // only this one.
        juce::PropertiesFile settings (settingsFile(), options);
        settings.setValue ("expandView", false);
        ASSERT_TRUE (settings.save());
    }

    auto first = load();
    auto second = load();
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);

    auto collapsed = showAndPhotograph (*first, "collapsed", 414);
    EXPECT_GT (guitest::distinctColours (collapsed), 50);

    // The first editor took the active id: the second instance's editor shows the overlay.
    std::unique_ptr<juce::AudioProcessorEditor> keepOpen (first->createEditorIfNeeded());
    auto inactive = showAndPhotograph (*second, "overlay-inactive", 414);
    // The overlay may have far fewer colours than the panel, so 5 is enough here. With 50 or
    // fewer, the wait inside showAndPhotograph runs its full 20 s before the picture is returned.
    EXPECT_GT (guitest::distinctColours (inactive), 5);
    // The editor is released while its instance still exists.
    keepOpen.reset();
}

TEST_P (Vst3EditorTest, AKnobDraggedOnThePanelReachesTheInstrumentAndAKnobTurnedThereMovesOnThePanel)
{
    endtoend::Instrument instrument;
    // The instrument runs before the plug-in is loaded and stops only after the block below has
    // destroyed it.
    instrument.start();
    {
        auto instance = load();
        ASSERT_NE (instance, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->setTopLeftPosition (0, 0);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);

        // Opening the panel asks the instrument for its global settings and its sound.
        EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 06 04", 10000));
        EXPECT_TRUE (instrument.waitToReceive ("F0 04 06 06 00", 10000));

        // The table gives bounds within the editor; adding its screen position turns them into the
        // screen coordinates the mouse and the grab need.
        const auto knob = EditorControlTable::findName ("FilterCutoffFreq")->bounds() + editor->getScreenPosition();
        auto knobPicture = [&] { return grabScreen (knob); };
        auto differs = [] (const juce::Image& a, const juce::Image& b)
        {
            for (int y = 0; y < a.getHeight(); ++y)
                for (int x = 0; x < a.getWidth(); ++x)
                    if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                        return true;
            return false;
        };
        // The panel must be drawn before the drag, or the press could come before the knob is
        // ready for it.
        ASSERT_TRUE (testsupport::runMessageLoopUntil ([&] { return guitest::distinctColours (grabScreen (editor->getScreenBounds())) > 50; }, 20000));
        testsupport::runMessageLoopFor (500);   // the panel sound's answer shown

        // The cutoff knob (controller 19) pulled down on the screen.
        const auto sentBefore = instrument.received().size();
        ServerMouse mouse;
        mouse.drag (knob.getCentre(), knob.getCentre() + juce::Point<int> (0, 60));
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&]
        {
            auto all = instrument.received();
            for (int k = sentBefore; k < all.size(); ++k)
                if (all[k].startsWith ("B0 13 "))
                    return true;
            return false;
        }, 10000)) << instrument.received().joinIntoString ("\n");

        // The same knob turned on the instrument: the panel's knob follows.
        testsupport::runMessageLoopFor (300);
        // Taken after a pause that lets the drag's last repaint finish; otherwise that repaint
        // could be mistaken for the instrument's answer.
        const auto before = knobPicture();
        instrument.tell ("turn FilterCutoffFreq 1");
        EXPECT_TRUE (testsupport::runMessageLoopUntil ([&] { return differs (knobPicture(), before); }, 5000));
        guitest::writePng (grabScreen (editor->getScreenBounds()), screenshotFile (juce::String (GetParam().name) + "-knob-turned"));

        editor.reset();
        testsupport::runMessageLoopFor (100);
    }
    instrument.stop();
}

// Runs each test once per bundle, with the paths supplied by the build. The lambda makes the
// bundle's name the test's suffix, so names must be unique and hold only characters googletest
// accepts.
INSTANTIATE_TEST_SUITE_P (Bundles, Vst3EditorTest, testing::Values (Bundle { TEMBREL_EFFECT_VST3, "effect" },
                                                                    Bundle { TEMBREL_INSTRUMENT_VST3, "instrument" }),
                          [] (const auto& info) { return std::string (info.param.name); });
