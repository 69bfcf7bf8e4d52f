/*
 * Checks how a control's value becomes a picture cut from a film strip, a tall image of frames
 * stacked one under another. The first tests call the FilmStripFrames functions directly and
 * compare the source row they return. Later ones measure the strips held by the look-and-feel
 * classes, then draw real sliders off screen and compare them pixel by pixel with the frame cut at
 * the expected row. The last test covers the combo box text, which uses a font instead of a strip.
 */
#include <gtest/gtest.h>

#include "Chickenhead_x3_LookAndFeel.h"
#include "Chickenhead_x4_LookAndFeel.h"
#include "Chickenhead_x6_LookAndFeel.h"
#include "ComboboxQuartzFont.h"
#include "FilmStripFrames.h"
#include "FilterPoles_LookAndFeel.h"
#include "Knob_big_LookAndFeel.h"
#include "Knob_small_270_LookAndFeel.h"
#include "Knob_small_280_LookAndFeel.h"
#include "Wheel_LookAndFeel.h"

namespace
{
    // srcY is the top pixel row of the expected frame within the strip, not a frame number.
    struct FrameCase { double input; int srcY; };

    /** Same pixels in both images (the control's picture and a frame cut from the strip). */
    bool samePixels (const juce::Image& a, const juce::Image& b)
    {
        // Sizes come first because the loops scan only the area of a: a larger b would otherwise
        // match on the shared part alone.
        if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                    return false;

        return true;
    }

    /** The control drawn by the framework with `look`, at `value`, into an image of its own size. */
    juce::Image drawSlider (juce::LookAndFeel& look, juce::Slider::SliderStyle style, juce::Rectangle<int> size,
                            double minimum, double maximum, double interval, double value)
    {
        juce::Slider slider (style, juce::Slider::NoTextBox);
        slider.setColour (juce::Slider::backgroundColourId, juce::Colours::transparentBlack);
        slider.setLookAndFeel (&look);
        // The range goes in before the value, since setValue limits and snaps to the range in
        // force at that moment.
        slider.setRange (minimum, maximum, interval);
        slider.setValue (value, juce::dontSendNotification);
        slider.setBounds (size);

        // Cleared to transparent, as in frameOf, so pixels neither side draws compare equal.
        juce::Image picture (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (picture);
        slider.paintEntireComponent (g, false);
        // The look belongs to the caller and outlives the slider, so it is detached before the
        // slider is destroyed.
        slider.setLookAndFeel (nullptr);
        return picture;
    }

    // Copies one frame unscaled, at its strip width. destY moves it down for a control taller than
    // its frame.
    juce::Image frameOf (const juce::Image& strip, int srcY, int frameHeight, juce::Rectangle<int> size, int destY = 0)
    {
        juce::Image frame (juce::Image::ARGB, size.getWidth(), size.getHeight(), true);
        juce::Graphics g (frame);
        g.drawImage (strip, 0, destY, strip.getWidth(), frameHeight, 0, srcY, strip.getWidth(), frameHeight);
        return frame;
    }
}

TEST (FilmStripFrames, KnobsRoundHalfAwayFromZeroAndStayInTheStrip)
{
    // The strip of 9984 rows holds 128 frames of 78. Position 0.5 / 128 scales to 0.5 and rounds
    // up to frame 1, row 78, while 0.49 / 128 stays on frame 0. Position 1.0 would give frame 128,
    // so it is held at 127, and -0.1 is held at 0.
    const FrameCase cases[] = {
        { 0.0, 0 }, { 0.5 / 128, 78 }, { 0.49 / 128, 0 }, { 0.5, 64 * 78 }, { 126.49 / 128, 126 * 78 },
        { 126.5 / 128, 127 * 78 }, { 1.0, 127 * 78 }, { 1.5, 127 * 78 }, { -0.1, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FilmStripFrames::forPosition (c.input, 9984), c.srcY) << c.input;
}

TEST (FilmStripFrames, WheelsFollowTheirValueAndSwitchesTruncate)
{
    // 21120 rows make 128 frames of 165: value 0.5 picks frame 64, row 10560, and 1.0 stops at the
    // last frame, 127.
    EXPECT_EQ (FilmStripFrames::forWheelValue (0.5, 21120), 10560);
    EXPECT_EQ (FilmStripFrames::forWheelValue (1.0, 21120), 21120 - 165);
    EXPECT_EQ (FilmStripFrames::forWheelValue (0.0, 21120), 0);

    // The frame height is stripHeight / frames, here 88 or 21. With clamp, 2.9 truncates to 2 and
    // gives row 176, and 3.0 of 3 frames is held there too. Without clamp the row is simply the
    // step times the height, so 6.0 gives 6 * 88 = 528.
    const struct { double value; int frames, stripHeight; bool clamp; int srcY; } cases[] = {
        { 2.0, 3, 264, true, 176 }, { 2.9, 3, 264, true, 176 }, { 3.0, 3, 264, true, 176 },
        { 3.0, 4, 352, false, 264 }, { 5.0, 6, 528, false, 440 }, { 6.0, 6, 528, false, 528 },
        { 3.0, 4, 84, true, 63 }, { 4.0, 4, 84, true, 63 }, { -1.0, 4, 84, true, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (FilmStripFrames::forStep (c.value, c.stripHeight, c.frames, c.clamp), c.srcY) << c.value << " of " << c.frames;
}

TEST (FilmStripLookAndFeels, StripsHaveTheSizesAndFrameCountsOfTheirControls)
{
    const struct { FilmStripLookAndFeel* look; int width, height; } strips[] = {
        { new Knob_big_LookAndFeel, 126, 16128 }, { new Knob_small_270_LookAndFeel, 72, 9984 },
        { new Knob_small_280_LookAndFeel, 72, 9984 }, { new Chickenhead_x3_LookAndFeel, 76, 264 },
        { new Chickenhead_x4_LookAndFeel, 76, 352 }, { new Chickenhead_x6_LookAndFeel, 76, 528 },
        { new FilterPoles_LookAndFeel, 154, 84 }, { new Wheel_LookAndFeel, 32, 21120 },
    };

    for (const auto& s : strips)
    {
        // Takes over the raw pointer from the table, so each look is deleted at the end of its own
        // pass.
        std::unique_ptr<FilmStripLookAndFeel> owner (s.look);
        EXPECT_EQ (s.look->getFilmStrip().getWidth(), s.width);
        EXPECT_EQ (s.look->getFilmStrip().getHeight(), s.height);
    }
}

TEST (FilmStripLookAndFeels, EachControlShowsTheFrameItsRulePicks)
{
    Knob_small_280_LookAndFeel knob;
    const juce::Rectangle<int> knobSize (72, 78);
    // Both ends and a value between frames: 0.3 * 128 = 38.4, so frame 38 is expected.
    for (double v : { 0.0, 0.3, 1.0 })
        EXPECT_TRUE (samePixels (drawSlider (knob, juce::Slider::RotaryVerticalDrag, knobSize, 0, 1, 0, v),
                                 frameOf (knob.getFilmStrip(), FilmStripFrames::forPosition (v, 9984), 78, knobSize))) << v;

    Chickenhead_x3_LookAndFeel threeWay;
    const juce::Rectangle<int> switchSize (76, 88);
    EXPECT_TRUE (samePixels (drawSlider (threeWay, juce::Slider::RotaryVerticalDrag, switchSize, 0, 2, 1, 2),
                             frameOf (threeWay.getFilmStrip(), 176, 88, switchSize)));

    FilterPoles_LookAndFeel poles;
    const juce::Rectangle<int> polesSize (154, 25);
    // The 21 px frame sits centred in the 25 px control, hence destY (25 - 21) / 2 = 2. Step 3
    // starts at row 3 * 21 = 63.
    EXPECT_TRUE (samePixels (drawSlider (poles, juce::Slider::LinearHorizontal, polesSize, 0, 3, 1, 3),
                             frameOf (poles.getFilmStrip(), 63, 21, polesSize, 2)));

    Wheel_LookAndFeel wheel;
    const juce::Rectangle<int> wheelSize (32, 165);
    EXPECT_TRUE (samePixels (drawSlider (wheel, juce::Slider::LinearVertical, wheelSize, 0, 1, 0, 0.5),
                             frameOf (wheel.getFilmStrip(), 10560, 165, wheelSize)));
}

TEST (ComboboxQuartzFont, PlacesTheTextInTheDisplayFace)
{
    ComboboxQuartzFont look;
    juce::ComboBox box;
    box.setSize (170, 15);
    juce::Label label;
    look.positionComboBoxText (box, label);

    EXPECT_EQ (label.getBounds(), juce::Rectangle<int> (20, 2, 156, 14));
    EXPECT_EQ (label.getJustificationType(), juce::Justification::left);
    EXPECT_EQ (label.getFont().getHeight(), 13.0f);
    // Only part of the typeface name is required, in upper or lower case, so a style suffix does
    // no harm.
    EXPECT_TRUE (label.getFont().getTypefaceName().containsIgnoreCase ("DSEG7")) << label.getFont().getTypefaceName();
}
