/*
 * Paints the librarian page's background and its small buttons. background() fixes the painting
 * order: the panel first, then the dark wells and their frames, then titles, search field, column
 * heads, captions and slot marks on top. The rectangles below are shared by these steps, so moving
 * one shifts the artwork that depends on it, and the control it stands for has to move with it.
 * captions() works out where the button texts go, apart from the drawing. The button methods stand
 * alone and return an image of their own.
 */
#include "LibrarianPainter.h"
#include "PanelLayout.h"

namespace
{
    constexpr int width = 1024, height = 686;
    // Rows 0 to 431 are solid, the shadow fades out over the 33 rows up to 465, and the rows below
    // that stay transparent.
    constexpr int opaqueHeight = 432, shadowEnd = 465;

    // Where the panel places its children (x, y, w, h): the artwork frames and labels them.
    const juce::Rectangle<int> browserArea { 24, 79, 342, 320 }, libraryArea { 367, 79, 340, 342 }, bankArea { 714, 79, 290, 322 };
    const juce::Rectangle<int> searchField { 75, 47, 222, 18 }, clearSearch { 299, 47, 17, 17 };
    const juce::Rectangle<int> categoryTab { 368, 65, 70, 12 }, nameTab { 531, 65, 70, 12 };
    const juce::Rectangle<int> searchSubfolders { 317, 403, 21, 18 }, autoSend { 966, 403, 21, 18 };
    constexpr int slotMarkWidth = 70, bankSlots = 16;

    struct Control
    {
        const char* caption;
        juce::Rectangle<int> bounds;
        bool frameOnly;   // a rectangle button, open in the middle: a caption that fits shows through it
    };

    // The two toggles reuse the rectangles above, so their captions follow them when they move.
    const Control captionedControls[] = {
        { "EXPORT", { 716, 36, 60, 30 }, true },
        { "IMPORT", { 789, 36, 60, 30 }, true },
        { "GET", { 862, 36, 60, 30 }, true },
        { "SEND", { 939, 36, 60, 30 }, true },
        { "EDIT CATEGORIES", { 453, 36, 60, 30 }, true },
        { "SHARE PRESETS", { 617, 36, 60, 30 }, true },
        { "SEARCH SUBFOLDERS", searchSubfolders, false },
        { "AUTO SEND", autoSend, false },
    };
}

// Returns text, text box and control bounds without drawing anything. The boxes are measured with
// the face passed in, so they are right only for text drawn in that same face and height, as
// paintCaptions does.
std::vector<LibrarianPainter::Caption> LibrarianPainter::captions (const juce::Font& face)
{
    std::vector<Caption> result;
    const auto font = face.withHeight (PanelLayout::captionHeight);

    for (const auto& control : captionedControls)
    {
        // Inside its button when it fits on one line there, else on one line left of it, as the toggles' are.
        const auto bounds = control.bounds.toFloat();
        // Starts with a box of exactly the text's size, centred on the control. Only its x may
        // change afterwards, so a caption moved to the left stays level with its control.
        auto box = juce::Rectangle<float> (font.getStringWidthFloat (control.caption), font.getHeight()).withCentre (bounds.getCentre());

        // A 60 px button reduced by 4 px on each side offers 52 px. A wider caption ends 6 px left
        // of the button instead, at x 447 for the one at 453. Toggles take this path whatever
        // their caption's width, so AUTO SEND ends at x 960.
        if (! (control.frameOnly && bounds.reduced (4.0f).getWidth() >= box.getWidth()))
            box.setX (bounds.getX() - 6.0f - box.getWidth());

        result.push_back ({ control.caption, box, control.bounds });
    }

    return result;
}

//==============================================================================
void LibrarianPainter::paintPanel (juce::Graphics& g) const
{
    g.setGradientFill (juce::ColourGradient (style.panelLight, 0.0f, 0.0f, style.panel, 0.0f, (float) opaqueHeight, false));
    g.fillRect (0, 0, width, opaqueHeight);
    g.setColour (style.frame);
    // Row 431 is the last solid one, so the line closes the panel just above the shadow.
    g.drawHorizontalLine (opaqueHeight - 1, 0.0f, (float) width);

    // The dimmed editor shows through below the shadow.
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (0.6f), 0.0f, (float) opaqueHeight,
                                             juce::Colours::transparentBlack, 0.0f, (float) shadowEnd, false));
    g.fillRect (0, opaqueHeight, width, shadowEnd - opaqueHeight);

    g.setColour (style.caption);
    g.setFont (style.font (15.0f));
    // This box runs on beneath the next title, which starts at x 178, so the text has to stay
    // narrower than 128 px to keep clear of it.
    g.drawText ("QUOR  TEMBREL", juce::Rectangle<int> (50, 14, 300, 24), juce::Justification::centredLeft, false);
    g.setColour (style.title);
    g.drawText ("LIBRARIAN", juce::Rectangle<int> (178, 14, 200, 24), juce::Justification::centredLeft, false);
}

void LibrarianPainter::paintWell (juce::Graphics& g, juce::Rectangle<int> area) const
{
    g.setColour (juce::Colours::black.withAlpha (0.35f));
    g.fillRect (area);
}

void LibrarianPainter::paintFrame (juce::Graphics& g, juce::Rectangle<int> area) const
{
    g.setColour (style.frame);
    // The line runs 2.5 px outside the area, leaving the area itself to the component placed
    // there.
    g.drawRoundedRectangle (area.toFloat().expanded (2.5f), 6.0f, 1.2f);
}

void LibrarianPainter::paintTitles (juce::Graphics& g) const
{
    // On the top line, above the buttons of each section.
    g.setFont (style.font (12.0f));
    g.setColour (style.title);
    g.drawText ("PRESETS LIBRARY", juce::Rectangle<int> (libraryArea.getX() + 2, 16, 200, 16), juce::Justification::centredLeft, false);
    g.drawText ("HARDWARE BANK", juce::Rectangle<int> (bankArea.getX() + 2, 16, 200, 16), juce::Justification::centredLeft, false);
}

void LibrarianPainter::paintCaptions (juce::Graphics& g) const
{
    g.setColour (style.caption);
    // Must match the height captions() measures with, or the text would no longer fit its boxes.
    g.setFont (style.font (PanelLayout::captionHeight));

    for (const auto& caption : captions (style.labelFont))
        g.drawText (caption.text, caption.box, juce::Justification::centred, false);
}

void LibrarianPainter::paintSearchField (juce::Graphics& g) const
{
    // One field encloses both the text box and the clear button. Their union spans x 75 to 316 and
    // y 47 to 65; the 3 px margin makes it 72 to 319 and 44 to 68. The SEARCH label ends at x 68,
    // just left of it.
    auto field = searchField.getUnion (clearSearch).toFloat().expanded (3.0f, 3.0f);
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (field, 4.0f);
    g.setColour (style.frame);
    g.drawRoundedRectangle (field, 4.0f, 1.0f);

    g.setColour (style.caption);
    g.setFont (style.font (11.0f));
    g.drawText ("SEARCH", juce::Rectangle<int> (24, searchField.getY(), 44, searchField.getHeight()), juce::Justification::centredLeft, false);
}

void LibrarianPainter::paintSortTabs (juce::Graphics& g) const
{
    // The library's column titles, each ending where its sort arrow sits.
    g.setFont (style.font (10.0f));
    g.setColour (style.caption);

    // withRight keeps the left edge and moves the right one to 3 px before the arrow: CATEGORY
    // gets x 368 to 415 and PRESET 531 to 574. A title too long for that is squeezed to no less
    // than 0.8 of its width.
    for (auto [text, tab, arrowX] : { std::tuple ("CATEGORY", categoryTab, 418), std::tuple ("PRESET", nameTab, 577) })
        g.drawFittedText (text, tab.withRight (arrowX - 3), juce::Justification::centredLeft, 1, 0.8f);

    g.setColour (style.frame);
    g.drawHorizontalLine (libraryArea.getY() - 1, (float) libraryArea.getX(), (float) libraryArea.getRight());
}

void LibrarianPainter::paintSlotMarks (juce::Graphics& g) const
{
    // Whole-number division keeps the rows on pixel boundaries: 322 / 16 gives 20, so the sixteen
    // rows take 320 px and 2 px remain at the bottom.
    const float rowHeight = (float) (bankArea.getHeight() / bankSlots);
    const float left = (float) bankArea.getX();

    for (int slot = 0; slot < bankSlots; ++slot)
    {
        const float top = (float) bankArea.getY() + (float) slot * rowHeight;
        const float centreY = top + rowHeight * 0.5f;
        // Both count from 0. Slot 6 is group 1, position 2, which lights the second dot on the
        // left and the third on the right.
        const int group = slot / 4, position = slot % 4;

        // Every other group of four slots sits on a lighter band.
        if (group % 2 == 0)
        {
            g.setColour (juce::Colours::white.withAlpha (0.04f));
            g.fillRect (juce::Rectangle<float> (left, top, (float) bankArea.getWidth(), rowHeight));
        }

        // Four dots for the group, then four for the position; the lit one names the slot.
        for (int dot = 0; dot < 4; ++dot)
        {
            // Dot centres lie 7 px apart, at 9 to 30 px from the left edge for the group and 40 to
            // 61 for the position. The last dot ends at 63.5, short of the dividing line at 67.
            auto groupDot = juce::Rectangle<float> (5.0f, 5.0f).withCentre ({ left + 9.0f + (float) dot * 7.0f, centreY });
            auto positionDot = groupDot.translated (31.0f, 0.0f);
            g.setColour (dot == group ? style.amber : style.frame);
            g.fillEllipse (groupDot);
            g.setColour (dot == position ? style.caption : style.frame);
            g.fillEllipse (positionDot);
        }

        // Draws a line after slots 3, 7 and 11. The last slot is left out because the bank's own
        // frame closes the list there.
        if (position == 3 && slot < bankSlots - 1)
        {
            g.setColour (style.frame);
            g.drawHorizontalLine ((int) (top + rowHeight), left + 4.0f, left + (float) bankArea.getWidth() - 4.0f);
        }
    }

    g.setColour (style.frame);
    // Stands 3 px inside the width reserved for the marks, which separates the dots from the rest
    // of the row.
    g.drawVerticalLine (bankArea.getX() + slotMarkWidth - 3, (float) bankArea.getY() + 2.0f, (float) bankArea.getBottom() - 2.0f);
}

juce::Image LibrarianPainter::background() const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paintPanel (g);

    // The folder tree and the library table touch: one frame holds both, a line parts them, and
    // the strip under the tree carries the new-folder button and the subfolder toggle.
    const auto libraryWithTitles = libraryArea.withTop (categoryTab.getY());
    paintWell (g, browserArea);
    paintWell (g, libraryWithTitles);
    // The union covers x 24 to 707 and y 65 to 421, so it also takes in the strip below the
    // shorter folder tree.
    paintFrame (g, browserArea.getUnion (libraryWithTitles));
    g.setColour (style.frame);
    // The tree ends at x 366 and the library starts at 367, so the line fills the single column
    // between the two wells.
    g.drawVerticalLine (libraryArea.getX() - 1, (float) libraryWithTitles.getY(), (float) libraryArea.getBottom());
    g.drawHorizontalLine (browserArea.getBottom(), (float) browserArea.getX(), (float) browserArea.getRight());

    paintWell (g, bankArea);
    paintFrame (g, bankArea);
    paintTitles (g);
    // Has to follow paintFrame: the frame's top edge runs at y 62.5, across the search field's
    // lower part, and the black field covers that stretch.
    paintSearchField (g);
    paintSortTabs (g);
    paintCaptions (g);
    paintSlotMarks (g);
    return image;
}

//==============================================================================
juce::Image LibrarianPainter::miniSquare (bool on) const
{
    juce::Image image (juce::Image::ARGB, 21, 18, true);
    juce::Graphics g (image);
    // With its 1 px rim the key spans 1 to 20 by 1 to 17, leaving a clear pixel on every side of
    // the 21 x 18 image.
    const juce::Rectangle<float> key (2.0f, 2.0f, 17.0f, 14.0f);
    style.paintKey (g, key, 1.0f, 3.0f, 2.5f);

    auto lamp = juce::Rectangle<float> (9.0f, 5.0f).withCentre (key.getCentre());
    g.setColour (on ? style.amber : juce::Colours::black.withAlpha (0.7f));
    g.fillRoundedRectangle (lamp, 1.5f);
    return image;
}

juce::Image LibrarianPainter::close (bool on) const
{
    juce::Image image (juce::Image::ARGB, 17, 17, true);
    juce::Graphics g (image);
    auto disc = juce::Rectangle<float> (1.0f, 1.0f, 15.0f, 15.0f);
    g.setColour (on ? style.amber : style.knobBody);
    g.fillEllipse (disc);
    g.setColour (style.knobRim);
    g.drawEllipse (disc, 1.0f);

    g.setColour (on ? juce::Colours::black : style.caption);
    // Both strokes run between 5.5 and 11.5, so they cross at 8.5, the centre of the disc.
    g.drawLine (5.5f, 5.5f, 11.5f, 11.5f, 1.6f);
    g.drawLine (11.5f, 5.5f, 5.5f, 11.5f, 1.6f);
    return image;
}

juce::Image LibrarianPainter::folderCreate (bool on) const
{
    juce::Image image (juce::Image::ARGB, 35, 29, true);
    juce::Graphics g (image);
    // Tab and body both derive from this colour, so the on state brightens them together.
    const auto body = on ? style.amber.brighter (0.3f) : style.amber;
    g.setColour (body.darker (0.3f));
    g.fillRoundedRectangle (3.0f, 4.0f, 12.0f, 6.0f, 1.5f);
    g.setColour (body);
    g.fillRoundedRectangle (3.0f, 8.0f, 26.0f, 17.0f, 2.0f);

    // The plus of "new".
    g.setColour (juce::Colours::black.withAlpha (0.8f));
    // The two bars cross at (16, 16.5), the centre of the folder's body.
    g.fillRect (juce::Rectangle<float> (12.0f, 15.5f, 8.0f, 2.0f));
    g.fillRect (juce::Rectangle<float> (15.0f, 12.5f, 2.0f, 8.0f));

    if (on)
    {
        g.setColour (style.amber.withAlpha (0.4f));
        g.drawRoundedRectangle (1.5f, 2.5f, 29.0f, 24.0f, 3.0f, 1.5f);
    }

    return image;
}

juce::Image LibrarianPainter::sortArrow (bool up) const
{
    // The triangle fills the whole 8 x 6 image. Its colour follows the direction, not an on or off
    // state: amber for up, caption grey for down.
    return ArtworkStyle::arrowImage (8, 6, { 0.0f, 0.0f, 8.0f, 6.0f }, up, up ? style.amber : style.caption);
}
