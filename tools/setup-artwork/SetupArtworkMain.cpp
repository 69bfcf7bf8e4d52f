// Draws the Setup page's on/off switch, 37 x 20: tembrel-setup-artwork <off.png> <on.png>.
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

#include "QuorFileWriter.h"

namespace
{
    constexpr int width = 37, height = 20;

    // A rounded track with a round knob: left and grey when off, right on a lit track when on.
    juce::Image drawSwitch (bool on)
    {
        // The last argument clears the image, so the corners outside the track stay transparent.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        // Spans x 1 to 36 and y 2 to 18. The height of 16 gives a corner radius of 8, which makes
        // both ends half circles.
        auto track = juce::Rectangle<float> (1.0f, 2.0f, (float) width - 2.0f, (float) height - 4.0f);

        g.setColour (on ? juce::Colour (0xff3fa9f5) : juce::Colour (0xff2a2a2a));
        g.fillRoundedRectangle (track, track.getHeight() / 2.0f);
        g.setColour (juce::Colour (0xff8a8a8a));
        g.drawRoundedRectangle (track, track.getHeight() / 2.0f, 1.0f);

        // The knob's centre is that of the end's half circle: x is 9 when off and 28 when on, y is
        // 10. Its radius of 7 leaves one pixel of track around it.
        auto knob = juce::Rectangle<float> (14.0f, 14.0f).withCentre ({ on ? track.getRight() - 8.0f : track.getX() + 8.0f, track.getCentreY() });
        g.setColour (on ? juce::Colours::white : juce::Colour (0xffbdbdbd));
        g.fillEllipse (knob);
        return image;
    }

    bool writePng (const juce::Image& image, const char* path)
    {
        // Encoded in memory first, so a failed encoding never touches the file.
        juce::MemoryOutputStream png;
        return juce::PNGImageFormat().writeImageToStream (image, png)
            && QuorFileWriter::replaceWithData (juce::File (path), png.getData(), png.getDataSize());
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: tembrel-setup-artwork <off.png> <on.png>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;

    for (int i = 0; i < 2; ++i)
    {
        // The first round writes the off picture, the second the on picture; if the second fails,
        // the first file stays.
        if (! writePng (drawSwitch (i == 1), argv[i + 1]))
        {
            std::cerr << "cannot write " << argv[i + 1] << "\n";
            return 1;
        }
    }

    return 0;
}
