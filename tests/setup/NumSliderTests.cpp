/*
 * Drives a NumSlider with hand-made mouse events, wheel moves and typed text, and compares its
 * value, its label and the number of change broadcasts. The fixture listens to the field and
 * flushes pending broadcasts after each simulated event, because several unflushed ones would
 * merge into a single callback. Whether the field notifies while dragging decides if a gesture
 * reports once on release or at each of its steps.
 */
#include <gtest/gtest.h>

#include "NumSlider.h"

namespace
{
    struct BroadcastCounter final : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override    { ++count; }
    };

    struct NumSliderTest : testing::Test
    {
        NumSlider field { "PressureScale" };
        BroadcastCounter broadcasts;

        NumSliderTest()
        {
            field.setRange (0.0f, 127.0f);
            field.setBounds (0, 0, 37, 17);
            field.addChangeListener (&broadcasts);
        }

        // Members are destroyed in reverse order, so the counter goes before the field and has to
        // be unregistered while both still exist.
        ~NumSliderTest() override    { field.removeChangeListener (&broadcasts); }

        juce::MouseEvent at (float y, juce::ModifierKeys mods = {})
        {
            auto now = juce::Time::getCurrentTime();
            // The press position is fixed at y 100, so the drag distance is y minus 100: y 20
            // means 80 px up. The last argument marks the event as dragged whenever it has left
            // that point.
            return { juce::Desktop::getInstance().getMainMouseSource(), { 10.0f, y }, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                     &field, &field, now, { 10.0f, 100.0f }, now, 1, y != 100.0f };
        }

        /** A press at y 100, drag events to each of `ys`, then the release; the broadcasts it made. */
        int drag (std::initializer_list<float> ys)
        {
            field.mouseDown (at (100.0f));
            auto count = delivered();

            for (auto y : ys)
            {
                field.mouseDrag (at (y));
                count += delivered();
            }

            // The release happens where the last drag event ended, or at the press position when
            // there was none, so it adds no movement.
            field.mouseUp (at (ys.size() > 0 ? *(ys.end() - 1) : 100.0f));
            return count + delivered();
        }

        /** Broadcasts are coalesced until delivered: deliver them, and count them, after each event. */
        int delivered()
        {
            field.dispatchPendingMessages();
            // Reading also resets the counter, so each call reports just the broadcasts since the
            // previous one.
            return std::exchange (broadcasts.count, 0);
        }

        // The synchronous notification makes the field handle the text before this returns, as if
        // a user had committed it.
        void type (const juce::String& text)    { field.getValueLabel().setText (text, juce::sendNotificationSync); }
    };
}

TEST_F (NumSliderTest, StartsWithEveryFieldSet)
{
    NumSlider fresh ("x");
    EXPECT_EQ (fresh.getName(), "x");
    EXPECT_EQ (fresh.getValue(), 0.0f);
    EXPECT_EQ (fresh.getValueLabel().getText(), "0");
    EXPECT_GT (fresh.pixelsPerStep, 0);
    EXPECT_FALSE (fresh.notifiesWhileDragging());
    EXPECT_EQ (fresh.getChangeListener(), nullptr);
    EXPECT_EQ (fresh.getDragGesture().lastDistance, 0);
    EXPECT_EQ (fresh.getDragGesture().accumulated, 0.0f);
    EXPECT_EQ (fresh.getBounds(), juce::Rectangle<int> (0, 0, 40, 40));
    // Both start as true, so a false can only have been written by the call below.
    bool labelTakesClicks = true, labelChildrenTakeClicks = true;
    fresh.getValueLabel().getInterceptsMouseClicks (labelTakesClicks, labelChildrenTakeClicks);
    EXPECT_FALSE (labelTakesClicks) << "all mouse input reaches the field";
    EXPECT_TRUE (fresh.getValueLabel().isEditableOnDoubleClick());
    EXPECT_FALSE (fresh.getValueLabel().isEditableOnSingleClick());
}

TEST_F (NumSliderTest, SetValueLimitsAndShowsTheTruncatedValueWithoutBroadcasting)
{
    // The range is 0 to 127 and the label drops the fraction without rounding: 64.7 shows as "64
    // ", with a trailing space.
    const std::pair<float, juce::String> cases[] = { { 64.7f, "64 " }, { 200.0f, "127 " }, { -3.0f, "0 " }, { 12.0f, "12 " } };

    for (const auto& [set, shown] : cases)
    {
        field.setValue (set);
        EXPECT_EQ (field.getValueLabel().getText(), shown) << set;
    }

    EXPECT_EQ (delivered(), 0);
}

TEST_F (NumSliderTest, OneDragEventStepsByOneAtMostAndAGestureBroadcastsOnceOnRelease)
{
    field.setValue (64.0f);
    EXPECT_EQ (drag ({ 20.0f }), 1) << "80 px up in one event";
    EXPECT_EQ (field.getValue(), 65.0f);

    EXPECT_EQ (drag ({ 150.0f }), 1) << "50 px down in one event";
    EXPECT_EQ (field.getValue(), 64.0f);

    // Small moves collect until they pass the threshold.
    std::vector<float> pixelByPixel;
    // The threshold must be exceeded, not just reached: after pixelsPerStep moves of one pixel the
    // value is still 64, and one more makes it 65.
    for (int i = 1; i <= field.pixelsPerStep + 1; ++i)
        pixelByPixel.push_back (100.0f - (float) i);
    field.mouseDown (at (100.0f));
    for (auto y : pixelByPixel)
    {
        EXPECT_EQ (field.getValue(), 64.0f);
        field.mouseDrag (at (y));
    }
    EXPECT_EQ (field.getValue(), 65.0f);
    field.mouseDrag (at (pixelByPixel.back())) ;
    EXPECT_EQ (field.getValue(), 65.0f) << "an event without movement does nothing";
    field.mouseUp (at (pixelByPixel.back()));
    EXPECT_EQ (delivered(), 1);

    field.setValue (127.0f);
    // At the maximum the upward drag changes nothing, yet the release still broadcasts once.
    EXPECT_EQ (drag ({ 90.0f, 80.0f, 70.0f }), 1);
    EXPECT_EQ (field.getValue(), 127.0f);
    EXPECT_EQ (field.getValueLabel().getText(), "127 ");
}

TEST_F (NumSliderTest, TheWheelActsOnlyWhenTheFieldNotifiesWhileDragging)
{
    field.setValue (10.0f);
    juce::MouseWheelDetails up { 0.0f, 1.0f, false, false, false };
    field.mouseWheelMove (at (100.0f), up);
    EXPECT_EQ (field.getValue(), 10.0f);
    EXPECT_EQ (delivered(), 0);

    field.setNotifyWhileDragging (true);
    field.mouseWheelMove (at (100.0f), up);
    EXPECT_EQ (field.getValue(), 11.0f);
    EXPECT_EQ (delivered(), 1);

    field.setRange (5.0f, 127.0f);
    field.mouseWheelMove (at (100.0f, juce::ModifierKeys::altModifier), up);
    EXPECT_EQ (field.getValue(), 5.0f) << "alt sets the value to 0, which the range lifts to its minimum";

    // The range now starts at 5. Each of the four events is flushed separately, so they count as
    // four instead of merging into one.
    EXPECT_EQ (drag ({ 20.0f, 10.0f }), 4) << "the press, each drag step and the release";
}

TEST_F (NumSliderTest, TypedTextKeepsItsDigitsAndIsLimited)
{
    field.setValue (42.0f);

    type ("abc");
    EXPECT_EQ (field.getValue(), 42.0f);
    // After typing, the label holds the float's plain juce::String form, not the truncated number
    // with a trailing space that setValue shows.
    EXPECT_EQ (field.getValueLabel().getText(), juce::String (42.0f));
    EXPECT_EQ (delivered(), 0) << "text without digits restores the value silently";

    type ("200");
    EXPECT_EQ (field.getValue(), 127.0f);
    EXPECT_EQ (field.getValueLabel().getText(), juce::String (127.0f));
    EXPECT_EQ (delivered(), 1);

    // Characters other than digits are dropped and the rest is joined, so "v 3x5" reads as 35.
    type ("v 3x5");
    EXPECT_EQ (field.getValue(), 35.0f);
    EXPECT_EQ (delivered(), 1);
    type ("-");
    EXPECT_EQ (field.getValue(), 0.0f) << "a lone minus reads 0";
    EXPECT_EQ (delivered(), 1);
}
