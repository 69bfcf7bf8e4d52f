/*
 * Draws combo boxes as a flat background with a frame and two arrows, and supplies the two fonts
 * through static functions that other classes can call without an instance. The box's text uses
 * the font made in the constructor.
 */
#include "ComboboxFuturaFont.h"

#include "ArtworkData.h"

namespace
{
    struct LibrarianTypeface
    {
        juce::Typeface::Ptr typeface = juce::Typeface::createSystemTypefaceFor (ArtworkData::Futura_ttf, (size_t) ArtworkData::Futura_ttfSize);
    };

    void fillTriangle (juce::Graphics& g, juce::Point<float> a, juce::Point<float> b, juce::Point<float> c)
    {
        juce::Path triangle;
        triangle.addTriangle (a, b, c);
        g.fillPath (triangle);
    }
}

juce::Font ComboboxFuturaFont::librarianFont (float height)
{
    juce::SharedResourcePointer<LibrarianTypeface> shared;
    // If the embedded data gives no typeface, the default font is used, still at the height asked
    // for.
    auto result = shared->typeface != nullptr ? juce::Font (shared->typeface) : juce::Font();
    result.setHeight (height);
    return result;
}

// The installed typefaces are searched on the first call and the answer is kept, so a font
// installed later is not noticed until the process restarts.
juce::Font ComboboxFuturaFont::arialFont (float height, int styleFlags)
{
    // The stand-in has a true italic: the framework slants no upright face on this platform, and
    // a family without the style asked for is drawn upright.
    static const juce::String family = juce::Font::findAllTypefaceNames().contains ("Arial") ? "Arial" : "Liberation Sans";
    return juce::Font (family, height, styleFlags);
}

ComboboxFuturaFont::ComboboxFuturaFont()
    : font (librarianFont (13.0f))
{
}

void ComboboxFuturaFont::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                       int buttonW, int buttonH, juce::ComboBox& box)
{
    g.fillAll (box.findColour (juce::ComboBox::backgroundColourId));

    if (box.isEnabled() && box.hasKeyboardFocus (false))
    {
        g.setColour (box.findColour (juce::ComboBox::buttonColourId));
        g.drawRect (0, 0, width, height, 2);
    }
    else
    {
        g.setColour (box.findColour (juce::ComboBox::outlineColourId));
        g.drawRect (0, 0, width, height, 1);
    }

    // A disabled box ends here, with its background and thin frame but no arrows.
    if (! box.isEnabled())
        return;

    // Both map a proportion of the button's area to pixels. In a button 20 high at y = 0, the
    // upper arrow runs from 5 to 9 and the lower from 11 to 15.
    const auto x = [&] (float proportion) { return (float) buttonX + (float) buttonW * proportion; };
    const auto y = [&] (float proportion) { return (float) buttonY + (float) buttonH * proportion; };

    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    fillTriangle (g, { x (0.5f), y (0.24999999f) }, { x (0.7f), y (0.45f) }, { x (0.3f), y (0.45f) });
    fillTriangle (g, { x (0.5f), y (0.75f) }, { x (0.7f), y (0.55f) }, { x (0.3f), y (0.55f) });
}

juce::Font ComboboxFuturaFont::getComboBoxFont (juce::ComboBox&)
{
    return font;
}

void ComboboxFuturaFont::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // The room kept free at the right follows the box's height: a box of 100 by 20 gets a label 81
    // wide, leaving 19 pixels.
    label.setBounds (0, 2, box.getWidth() - box.getHeight() + 1, box.getHeight() - 2);
    label.setFont (getComboBoxFont (box));
}
