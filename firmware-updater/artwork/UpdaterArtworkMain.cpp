// Draws the updater's logo at build time: quor-updater-artwork <logo.png> <typeface file>.
#include <juce_gui_basics/juce_gui_basics.h>

#include "QuorTypefaceFile.h"

#include <iostream>

namespace
{
    // Twice the 131 × 38 at which the window draws it, so that it stays sharp on scaled displays.
    constexpr int width = 262, height = 76;

    juce::Image drawLogo (const juce::Font& font)
    {
        juce::Image logo (juce::Image::ARGB, width, height, true);
        juce::Graphics g (logo);
        const juce::Colour ink (0xff1c1c1c);

        // A ring with a tail: the Q of the maker's mark.
        g.setColour (ink);
        g.drawEllipse (8.0f, 8.0f, 60.0f, 60.0f, 10.0f);
        g.drawLine (50.0f, 50.0f, 72.0f, 72.0f, 10.0f);

        // The name as large as the room beside the mark allows.
        const juce::Rectangle<int> nameArea (84, 4, width - 88, height - 4);
        auto name = font.withHeight (72.0f);
        name.setHeight (juce::jmin (72.0f, 72.0f * (float) nameArea.getWidth() / name.getStringWidthFloat ("QUOR")));
        g.setFont (name);
        g.drawText ("QUOR", nameArea, juce::Justification::centredLeft, false);
        return logo;
    }
}

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: quor-updater-artwork <logo.png> <typeface file>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const auto font = loadTypefaceFile (juce::File (argv[2]));

    if (! font)
    {
        std::cerr << "cannot read " << argv[2] << "\n";
        return 1;
    }

    juce::File target (argv[1]);
    target.getParentDirectory().createDirectory();
    target.deleteFile();

    juce::FileOutputStream out (target);
    juce::PNGImageFormat png;

    if (out.failedToOpen() || ! png.writeImageToStream (drawLogo (*font), out))
    {
        std::cerr << "cannot write " << argv[1] << "\n";
        return 1;
    }

    return 0;
}
